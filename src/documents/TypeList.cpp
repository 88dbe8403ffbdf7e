/*
 * A modal list for editing one text column of a shared dataset, with Add, Delete, Save and Cancel
 * buttons. Showing the window reads the rows; adding and deleting then act on the dataset at once,
 * and nothing is settled until kaydet() or vazgec() ends the window. Both set m_leaving before
 * closing, which is what reject() checks.
 */
#include "documents/TypeList.h"

#include "data/Dataset.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// CustomizeWindowHint with just the title hint leaves the title bar without a close button. The
// dataset is used, not owned.
TypeListWindow::TypeListWindow(Dataset *types, const Kind &kind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ds(types), m_kind(kind)
{
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
    m_grid = new ui::DataGrid(this);
    m_grid->setDataset(types);
    m_grid->setColumns({{.field = kind.field, .caption = kind.caption, .width = 260, .editable = true,
                         .footer = ui::GridFooter::Count, .footerFormat = u",0"_s}});
    if (kind.deleteKey) {
        auto *del = new QShortcut(QKeySequence::Delete, m_grid);
        // Limits Delete to the time the focus is in the grid or one of its children.
        del->setContext(Qt::WidgetWithChildrenShortcut);
        connect(del, &QShortcut::activated, this, &TypeListWindow::kayitSil);
    }
    auto *buttons = new QHBoxLayout;
    const auto add = [&](const QString &caption, void (TypeListWindow::*slot)()) {
        ui::addCommand(this, buttons, caption, slot);
    };
    add(kind.addCaption, &TypeListWindow::kayitEkle);
    add(kind.deleteCaption, &TypeListWindow::kayitSil);
    buttons->addStretch(1);
    add(u"Kaydet"_s, &TypeListWindow::kaydet);
    add(u"Vazgeç"_s, &TypeListWindow::vazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Passes the title on, so setWindowTitle() must run earlier.
    ui::keepWindowSize(this, windowTitle(), {360, 420});
}

void TypeListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read when shown, also when an editor beneath already had the rows open.
    Application::guarded([&] { m_ds->isActive() ? m_ds->requery() : m_ds->open(); });
}

void TypeListWindow::kayitEkle()
{
    Application::guarded([&] {
        // The read in showEvent() may have failed and left the dataset closed.
        if (!m_ds->isActive())
            m_ds->open();
        m_ds->append();
        m_ds->post(); // a row with its ID and no name yet, named in the grid
    });
    m_grid->setFocus();
}

void TypeListWindow::kayitSil()
{
    // The empty case is tested first, so no confirmation is asked when there is no row.
    if (ui::nothingToDelete(this, m_ds) || !ui::confirmDelete(this))
        return;
    Application::guarded([&] {
        m_ds->remove();
        m_ds->requery();
    });
    m_grid->setFocus();
}

void TypeListWindow::kaydet()
{
    if (!Application::guarded([&] { m_ds->saveAndReread(); }))
        return; // the refusal was shown; the window stays
    m_leaving = true;
    accept();
}

void TypeListWindow::vazgec()
{
    // The window closes whether or not the undo succeeded.
    Application::guarded([&] { m_ds->discardAndReread(); });
    m_leaving = true;
    QDialog::reject();
}

void TypeListWindow::reject()
{
    // Escape arrives here and is ignored until m_leaving is set.
    if (m_leaving)
        QDialog::reject();
}

} // namespace kv
