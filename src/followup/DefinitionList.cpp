/*
 * Lets the user edit one column of names in a dialog over a dataset that the caller supplies. The
 * constructor only builds the window; the rows are read when it is shown. Additions and deletions
 * are posted as they happen, and kaydet() or vazgec() then settles them all together. Both ways
 * out end in done(), which closes the dataset only if this window opened it.
 */
#include "followup/DefinitionList.h"

#include "app/Application.h"
#include "data/Dataset.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/GridEditing.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

DefinitionList::DefinitionList(const QString &name, const QString &caption, Dataset *rows, QWidget *parent)
    : QDialog(parent), m_rows(rows)
{
    setObjectName(name);
    setWindowTitle(caption);
    // No close box: "Kaydet" or "Vazgeç" end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(360, 420);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(name);
    m_grid->setDataset(rows);
    m_grid->setColumns({{.field = u"ACIKLAMA"_s, .caption = caption, .width = 300, .editable = true}});

    auto *commands = new QHBoxLayout;
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    // Auto-default is switched off so that Enter, pressed while a name is being typed, does not
    // click a button.
    const auto command = [this](QHBoxLayout *row, const QString &text, void (DefinitionList::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(text);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    command(commands, u"Kayıt Ekle"_s, &DefinitionList::kayitEkle);
    command(commands, u"Kayıt Sil"_s, &DefinitionList::kayitSil);
    commands->addStretch();
    command(bottom, u"Kaydet"_s, &DefinitionList::kaydet);
    command(bottom, u"Vazgeç"_s, &DefinitionList::vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
}

void DefinitionList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Application::guarded([this] {
        // Rows already open are only read again, and m_opened keeps its value, so a second show
        // does not change who has to close them.
        if (m_rows->isActive()) {
            m_rows->requery();
        } else {
            m_rows->open();
            m_opened = true;
        }
    });
}

void DefinitionList::kayitEkle()
{
    const bool ok = Application::guarded([this] {
        // A name still being edited is posted before the cursor leaves its row for the new one.
        if (m_rows->isEditing())
            m_rows->post();
        m_rows->last();
        m_rows->append();
        m_rows->post(); // stored at once, inside the window's own transaction
    });
    if (ok)
        ui::editCell(m_grid, u"ACIKLAMA"_s);
}

void DefinitionList::kayitSil()
{
    if (ui::nothingToDelete(this, m_rows) || !ui::confirmDelete(this))
        return;
    Application::guarded([this] {
        // An unfinished edit of the row is dropped, since the row itself goes next.
        if (m_rows->isEditing())
            m_rows->cancel();
        m_rows->remove();
        m_rows->requery();
    });
}

void DefinitionList::kaydet()
{
    // If saving fails the window stays open with its rows, so the user can try again or discard.
    if (Application::guarded([this] { m_rows->saveAndReread(); }))
        QDialog::accept();
}

void DefinitionList::vazgec()
{
    Application::guarded([this] { m_rows->discardAndReread(); });
    // The base version is called by name: this class's reject() leads back to vazgec() and would
    // recurse without end.
    QDialog::reject();
}

void DefinitionList::reject() { vazgec(); }

void DefinitionList::done(int result)
{
    m_grid->clearFilter();
    if (m_opened)
        Application::guarded([this] { m_rows->close(); });
    QDialog::done(result);
}

} // namespace kv
