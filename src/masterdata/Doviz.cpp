/*
 * Edits the currency list in a grid bound directly to the shared dataset m_ds. Rows are added by
 * the button or by pressing Down on the last row, and both go through appendRow(). An update from
 * the rate feed overwrites the names of currencies already in the list. These changes are posted
 * to the dataset as they happen, and the closing buttons hand it to Application to be saved or
 * discarded.
 */
#include "masterdata/Doviz.h"

#include "data/datamodul.h"
#include "masterdata/Internet.h"
#include "masterdata/ListDeletion.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Commands.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Doviz::TFrm_Doviz(QWidget *parent)
    : QDialog(parent), m_ds(Frm_DataModule->Tbl_Doviz), m_net(new RateDownloader(this))
{
    setObjectName(u"TFrm_Doviz"_s);
    setWindowTitle(u"Döviz Tanımları"_s);
    setModal(true);
    ui::keepWindowSize(this, u"TFrm_Doviz"_s, {520, 420});

    QList<QPushButton *> commands;
    QHBoxLayout *top = ui::commandRow(this, {u"Kayıt &Ekle"_s, u"Kayıt &Sil"_s, u"İnternetten Güncelle"_s}, &commands);
    // The buttons come back in the order of the captions above, so a caption inserted there shifts
    // these indexes.
    QPushButton *add = commands[0], *remove = commands[1], *update = commands[2];

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"Doviz"_s);
    ui::DataGrid::Column kod;
    kod.field = u"KOD"_s;
    kod.caption = u"Kodu"_s;
    kod.width = 70;
    kod.editable = true;
    kod.footer = ui::GridFooter::Count;
    kod.footerFormat = u",0"_s;
    ui::DataGrid::Column tanim;
    tanim.field = u"TANIM"_s;
    tanim.caption = u"Döviz Tanım"_s;
    tanim.width = 220;
    tanim.editable = true;
    ui::DataGrid::Column simge;
    simge.field = u"DOVIZ_SIMGE"_s;
    simge.caption = u"Döviz Simge"_s;
    simge.width = 90;
    simge.editable = true;
    m_grid->setColumns({kod, tanim, simge});
    m_grid->setDataset(m_ds);
    // Key presses go to the inner table view rather than to the dialog, so Down can only be caught
    // by a filter on that view.
    m_grid->view()->installEventFilter(this);

    QHBoxLayout *bottom = ui::saveCancelRow(this, &TFrm_Doviz::kaydet, &TFrm_Doviz::vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &TFrm_Doviz::kayitEkle);
    connect(remove, &QPushButton::clicked, this, &TFrm_Doviz::kayitSil);
    connect(update, &QPushButton::clicked, this, &TFrm_Doviz::internettenGuncelle);

    Application::guarded([&] {
        // Another window may already have the dataset open; it is then used as it stands.
        if (!m_ds->isActive())
            m_ds->open();
    });
}

// The dataset stays open: the rate window that may have opened this one uses it.
TFrm_Doviz::~TFrm_Doviz() = default;

bool TFrm_Doviz::eventFilter(QObject *watched, QEvent *event)
{
    // Moving down past the last row appends a row, as in the list editors of old.
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // With 5 rows the last one has index 4, and Down there appends. Combinations such as
        // Shift+Down keep their usual meaning in the grid.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && m_ds->isActive() &&
            m_ds->currentRow() == m_ds->rowCount() - 1) {
            appendRow();
            // The key is consumed, so the view does not move the cursor a second time after the
            // append.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Doviz::appendRow()
{
    Application::guarded([&] {
        // Unfinished typing in the current row is posted first; if that throws, no row is
        // appended.
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->last();
        m_ds->append();
        m_ds->post();
        m_grid->setFocus();
    });
}

void TFrm_Doviz::kayitEkle()
{
    if (!ui::granted(this, Rights::canAdd()))
        return;
    appendRow();
}

void TFrm_Doviz::kayitSil()
{
    if (!ui::granted(this, Rights::canDelete()))
        return;
    deleteShownRow(this, m_ds);
}

void TFrm_Doviz::internettenGuncelle()
{
    if (!ui::granted(this, Rights::isAdministrator()))
        return;
    Application::guarded([&] {
        // The download comes before any change to the dataset, so an exception from it leaves the
        // list as it was.
        const QList<RateRow> rows = m_net->download(RateFeed::currentPath());
        if (m_ds->isEditing())
            m_ds->post();
        // If the feed has USD and EUR but the list has just USD, USD gets the feed's name and EUR
        // is passed over. An error part way leaves the rows already posted pending until the
        // window is saved or discarded.
        for (const RateRow &row : rows) {
            // Only defined currencies are renamed; the feed adds none.
            if (!m_ds->locate(u"KOD"_s, row.code))
                continue;
            m_ds->edit();
            m_ds->setValue(u"KOD"_s, row.code);
            m_ds->setValue(u"TANIM"_s, row.name);
            m_ds->post();
        }
    });
}

void TFrm_Doviz::kaydet() { Application::saveAndClose(this, m_ds); }

void TFrm_Doviz::vazgec() { Application::discardAndClose(this, m_ds); }

void TFrm_Doviz::reject()
{
    // Escape also arrives at reject(), so it discards in the same way as the button.
    vazgec();
}

} // namespace kv
