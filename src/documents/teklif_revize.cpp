/*
 * Lists the earlier revisions of one quotation chain and moves the editor to the one chosen. The
 * constructor points the data module's Tbl_Teklif_Revize at the chain and binds the grid to it;
 * the button and a row activation both run revizyonTeklifiIncele(), which finds the same ID in
 * Tbl_Teklif. The dataset belongs to the data module, so the window closes it when destroyed but
 * does not delete it.
 */
#include "documents/teklif_revize.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/WindowSize.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Teklif_Revize::TFrm_Teklif_Revize(const QVariant &chain, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Teklif_Revize"_s);
    setWindowTitle(u"Teklif Revizyon Listesi"_s);
    ui::keepWindowSize(this, u"TFrm_Teklif_Revize"_s, {420, 320});
    Dataset *ds = Frm_DataModule->Tbl_Teklif_Revize;
    Application::guarded([&] {
        // The dataset may still be open from an earlier use, so it is closed before its SQL and
        // parameter are replaced. A null chain gives an empty list, since SQL equality with null
        // is never true.
        ds->close();
        ds->setSelectSql(u"select id,revizyon_id,revizyon,revizyon_tarihi,genel_toplam,PARA_BIRIMI"
                         " from teklif"
                         " where revizyon=1 and revizyon_id=:pr_revizyon"
                         " order by id"_s);
        ds->setParam(u"pr_revizyon"_s, chain);
        ds->open();
    });

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"Teklif_Revize"_s);
    m_grid->setDataset(ds);
    ui::GridColumn date;
    date.field = u"REVIZYON_TARIHI"_s;
    date.caption = u"Revizyon Tarihi"_s;
    date.width = 110;
    // A null date becomes an invalid QDate, whose text is empty.
    date.format = [](const QVariant &v) { return v.toDate().toString(u"dd.MM.yyyy"_s); };
    date.footer = ui::GridFooter::Count;
    date.footerFormat = u",0"_s;
    ui::GridColumn total;
    total.field = u"GENEL_TOPLAM"_s;
    total.caption = u"Teklif Tutarı"_s;
    total.width = 130;
    total.format = [](const QVariant &v) { return formatNumber(v.toDouble(), u",0.00 ;-,0.00 "_s); };
    ui::GridColumn currency;
    currency.field = u"PARA_BIRIMI"_s;
    currency.width = 50;
    m_grid->setColumns({date, total, currency});
    connect(m_grid, &ui::DataGrid::rowActivated, this, &TFrm_Teklif_Revize::revizyonTeklifiIncele);

    auto *incele = new QPushButton(u"Revizyon Teklifi İncele"_s, this);
    auto *kapat = new QPushButton(u"Kapat"_s, this);
    // Without this, QDialog would let Enter press one of the buttons while the user is in the
    // grid.
    incele->setAutoDefault(false);
    kapat->setAutoDefault(false);
    connect(incele, &QPushButton::clicked, this, &TFrm_Teklif_Revize::revizyonTeklifiIncele);
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(incele);
    buttons->addStretch();
    buttons->addWidget(kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

TFrm_Teklif_Revize::~TFrm_Teklif_Revize()
{
    // The data module may already be gone when the program shuts down.
    if (Frm_DataModule)
        Application::guarded([] { Frm_DataModule->Tbl_Teklif_Revize->close(); });
}

void TFrm_Teklif_Revize::revizyonTeklifiIncele()
{
    Dataset *ds = Frm_DataModule->Tbl_Teklif_Revize;
    // Without a selected row nothing happens and the window stays open.
    if (!ui::DataGrid::selectShownRow(ds))
        return;
    // The two datasets have their own row positions, so the row is carried over by its ID.
    const QVariant id = ds->value(u"ID"_s);
    Application::guarded([&] { Frm_DataModule->Tbl_Teklif->locate(u"ID"_s, id); });
    accept();
}

} // namespace kv
