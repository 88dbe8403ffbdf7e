#include "masterdata/Doviz.h"

#include "data/datamodul.h"
#include "masterdata/Internet.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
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

    auto *add = new QPushButton(u"Kayıt &Ekle"_s, this);
    auto *remove = new QPushButton(u"Kayıt &Sil"_s, this);
    auto *update = new QPushButton(u"İnternetten Güncelle"_s, this);
    auto *top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(remove);
    top->addWidget(update);
    top->addStretch();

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
    m_grid->view()->installEventFilter(this);

    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &TFrm_Doviz::kayitEkle);
    connect(remove, &QPushButton::clicked, this, &TFrm_Doviz::kayitSil);
    connect(update, &QPushButton::clicked, this, &TFrm_Doviz::internettenGuncelle);
    connect(save, &QPushButton::clicked, this, &TFrm_Doviz::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Doviz::vazgec);

    Application::guarded([&] {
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
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && m_ds->isActive() &&
            m_ds->currentRow() == m_ds->rowCount() - 1) {
            appendRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Doviz::appendRow()
{
    Application::guarded([&] {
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
    if (ui::nothingToDelete(this, m_ds) || !ui::confirmDelete(this))
        return;
    Application::guarded([&] {
        m_ds->remove();
        m_ds->requery();
    });
}

void TFrm_Doviz::internettenGuncelle()
{
    if (!ui::granted(this, Rights::isAdministrator()))
        return;
    Application::guarded([&] {
        const QList<RateRow> rows = m_net->download(RateFeed::currentPath());
        if (m_ds->isEditing())
            m_ds->post();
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

void TFrm_Doviz::kaydet()
{
    const bool ok = Application::guarded([&] {
        m_ds->saveAndReread();
    });
    if (ok)
        QDialog::accept();
}

void TFrm_Doviz::vazgec()
{
    Application::guarded([&] {
        m_ds->discardAndReread();
    });
    QDialog::reject();
}

void TFrm_Doviz::reject()
{
    vazgec();
}

} // namespace kv
