/*
 * Lets the user pick a customer from a list filtered by a group tree and writes the customer's ID
 * into the open quotation or order header. The opener sets target and position before building the
 * window. The group dataset is the master of the customer list, so it is opened first and stays
 * open even while the tree is hidden. A button switches the list between one group and all
 * customers by swapping its statement. Picking accepts the dialog, and done() clears the filter
 * and stores the grid layout on either way out.
 */
#include "masterdata/cari_sec.h"

#include "data/datamodul.h"
#include "masterdata/cari_kart.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GroupTree.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// musteriSec reads target at the moment of the pick, while position is applied once, at the end of
// the constructor.
int TFrm_Cari_Sec::target = TFrm_Cari_Sec::Quotation;
QPoint TFrm_Cari_Sec::position;

namespace {
// Settings key shared by showEvent and done(); a layout is found again because both use the same
// one.
const QString kLayout = u"CariSec"_s;

// The defaults give a visible column in the middle band, so the calls below spell out just the
// exceptions.
ui::DataGrid::Column column(const QString &field, const QString &caption, int width,
                            ui::GridBand band = ui::GridBand::Middle, bool visible = true)
{
    ui::DataGrid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.band = band;
    c.visible = visible;
    return c;
}
} // namespace

TFrm_Cari_Sec::TFrm_Cari_Sec(QWidget *parent)
    : QDialog(parent), m_grid(new ui::DataGrid(this)), m_tree(new ui::GroupTree(this))
{
    setObjectName(u"TFrm_Cari_Sec"_s);
    setWindowTitle(u"Müşteri Seçim"_s);
    setModal(true);
    ui::keepWindowSize(this, u"TFrm_Cari_Sec"_s, {1000, 560});

    m_grid->setObjectName(u"CariSec"_s);
    // The same list dataset that the customer commands and the card refresh, so their changes
    // appear in this grid.
    m_grid->setDataset(Frm_DataModule->Tbl_Cari_Liste);
    QList<ui::DataGrid::Column> cols = {
        column(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 260),
        column(u"YETKILI"_s, u"İlgili Kişi"_s, 140),
        column(u"ADRES_1"_s, u"Adres"_s, 180),
        column(u"ADRES_2"_s, u"Adres Devamı"_s, 140),
        column(u"IL"_s, u"İl"_s, 90),
        column(u"ILCE"_s, u"İlçe"_s, 90),
        column(u"EMAIL"_s, u"E-Posta"_s, 160),
        column(u"WEB"_s, u"Web Adresi"_s, 140),
        column(u"ULKE"_s, u"Ülke"_s, 90),
        column(u"TEL_NO_2"_s, u"Telefon 2"_s, 110),
        column(u"TEL_NO_1"_s, u"Telefon 1"_s, 110, ui::GridBand::Right),
        column(u"FAKS_NO"_s, u"Faks No"_s, 110, ui::GridBand::Right),
        column(u"GSM_NO"_s, u"Cep Telefonu"_s, 110, ui::GridBand::Right),
    };
    // These columns belong to the grid but start hidden.
    for (const auto &[field, caption] : QList<QPair<QString, QString>>{{u"KODU"_s, u"Kodu"_s},
                                                                       {u"OZEL_KOD"_s, u"Özel Kod"_s},
                                                                       {u"ADI"_s, u"Adı"_s},
                                                                       {u"SOYADI"_s, u"Soyadı"_s},
                                                                       {u"TC_NO"_s, u"T.C. Kimlik No"_s},
                                                                       {u"SEKTOR"_s, u"Sektör"_s},
                                                                       {u"HIZMETLER"_s, u"Hizmetleri"_s}})
        cols << column(field, caption, 100, ui::GridBand::Middle, false);
    m_grid->setColumns(cols);
    m_grid->setWheelMovesRow(true);

    m_tree->setDataset(Frm_DataModule->Tbl_Cari_Grup_Liste);
    // Choosing a group moves the group dataset, and the customer list follows it through :PR_ID.
    m_tree->setSyncDataset(true);
    m_tree->setHeaderLabel(u"Cari Gruplar"_s);

    auto *split = new QSplitter(this);
    split->setObjectName(u"cariSecSplit"_s);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    // Extra width goes to the grid, at index 1. The starting sizes 220 and 780 add up to the
    // default window width of 1000.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 780});

    auto *menu = new QMenu(this);
    QAction *grup = menu->addAction(u"Cari Grup"_s);
    QAction *ekle = menu->addAction(u"Müşteri Ekle"_s);
    QAction *guncelle = menu->addAction(u"Müşteri Güncelle"_s);
    QAction *sil = menu->addAction(u"Müşteri Sil"_s);
    // The commands get this window as parent and its own grid, so they act on the row focused
    // here.
    connect(grup, &QAction::triggered, this, [this] { cari::cariGruplar(this); });
    // Uses the default mode NewForList, so after saving, the card moves this list to the new
    // customer, ready to be picked.
    connect(ekle, &QAction::triggered, this, [this] { cari::musteriEkle(this); });
    connect(guncelle, &QAction::triggered, this, [this] { cari::musteriGuncelle(this, m_grid); });
    connect(sil, &QAction::triggered, this, [this] { cari::musteriSil(this, m_grid); });
    auto *islemler = new QToolButton(this);
    islemler->setText(u"İşlemler"_s);
    islemler->setPopupMode(QToolButton::InstantPopup);
    islemler->setMenu(menu);
    m_all = new QPushButton(u"Tümünü Göster"_s, this);
    auto *sec = new QPushButton(u"<< Müşteri Seç "_s, this);
    auto *kapat = new QPushButton(u"Kapat"_s, this);
    auto *ara = new QPushButton(u"Kayıt Ara"_s, this);
    // Keeps Enter in the filter row from pressing one of the buttons.
    for (QPushButton *b : {m_all, sec, kapat, ara})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(islemler);
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(sec);
    buttons->addWidget(kapat);
    buttons->addWidget(ara);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(sec, &QPushButton::clicked, this, &TFrm_Cari_Sec::musteriSec);
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(ara, &QPushButton::clicked, this, &TFrm_Cari_Sec::kayitAra);
    connect(m_all, &QPushButton::clicked, this, &TFrm_Cari_Sec::tumunuGoster);
    // Activating a row does the same as the select button.
    connect(m_grid, &ui::DataGrid::rowActivated, this, &TFrm_Cari_Sec::musteriSec);

    // Groups come first because the list takes :PR_ID from them. Datasets that are already active
    // keep their current state.
    Application::guarded([&] {
        if (!Frm_DataModule->Tbl_Cari_Grup_Liste->isActive())
            Frm_DataModule->Tbl_Cari_Grup_Liste->open();
        if (!Frm_DataModule->Tbl_Cari_Liste->isActive())
            Frm_DataModule->Tbl_Cari_Liste->open();
    });
    // The tree is filled after its dataset is open; before that there would be no groups to show.
    m_tree->reload();
    m_tree->expandAll();
    move(position);
}

TFrm_Cari_Sec::~TFrm_Cari_Sec() = default;

void TFrm_Cari_Sec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done on showing, when the columns set in the constructor are in place for the layout to
    // apply to.
    m_grid->restoreLayoutFromSettings(kLayout); // skipped while Shift is held
    kayitAra();
}

void TFrm_Cari_Sec::kayitAra()
{
    // The old filter goes first, so that the new search starts from the whole list and not from
    // earlier matches.
    m_grid->clearFilter();
    m_grid->focusFilter(u"UNVANI"_s);
}

// Swaps between the grouped and the full view. The filter is cleared because it was typed against
// the rows of the other view.
void TFrm_Cari_Sec::tumunuGoster()
{
    m_grid->clearFilter();
    Dataset *list = Frm_DataModule->Tbl_Cari_Liste;
    // The button's caption is the state: it names the view a click leads to. On the first click it
    // reads "Tümünü Göster", so grouped is true, the tree is hidden, the list loses its WHERE and
    // the caption becomes "Gruplandır"; the next click turns this around. Changing the caption
    // text means changing this comparison too.
    const bool grouped = m_all->text() == u"Tümünü Göster"_s;
    // The tree's dataset stays open while hidden: the list follows it as its master.
    m_tree->setVisible(!grouped);
    m_all->setText(grouped ? u"Gruplandır"_s : u"Tümünü Göster"_s);
    Application::guarded([&] {
        // Closed before its statement changes and reopened below, once the group dataset is sure
        // to be active.
        list->close();
        // The full statement has no :PR_ID, so moving between groups does not limit it.
        list->setSelectSql(grouped ? u"select  \nrehber.*\n from rehber \nORDER BY rehber.ID"_s
                                   : u"select  \nrehber.*\n from rehber \nWHERE rehber.CARI_GRUP_ID=:PR_ID\n"
                                     u"ORDER BY rehber.ID"_s);
        if (!Frm_DataModule->Tbl_Cari_Grup_Liste->isActive())
            Frm_DataModule->Tbl_Cari_Grup_Liste->open();
        list->open();
    });
}

void TFrm_Cari_Sec::musteriSec()
{
    Dataset *list = Frm_DataModule->Tbl_Cari_Liste;
    // A negative record means no row is focused, for example when the filter matches nothing; the
    // window then closes as cancelled and the header is untouched.
    const int row = m_grid->currentRecord();
    if (row >= 0) {
        const QVariant id = list->valueAt(row, list->fieldIndex(u"ID"_s));
        // Any target other than Order falls to the quotation header.
        Dataset *header = target == Order ? Frm_DataModule->Tbl_Siparis : Frm_DataModule->Tbl_Teklif;
        Application::guarded([&] {
            // A header the user is already editing keeps its pending values; calling edit() is
            // needed just when no edit is open.
            if (!header->isEditing())
                header->edit();
            header->setValue(u"CARI_KART_ID"_s, id); // the document editor saves the header
        });
        accept();
        return;
    }
    reject();
}

void TFrm_Cari_Sec::done(int r)
{
    // The filter is cleared before the layout is stored and before the window goes, on accept and
    // reject alike.
    m_grid->clearFilter();
    m_grid->storeLayoutToSettings(kLayout); // skipped while Shift is held
    QDialog::done(r);
}

} // namespace kv
