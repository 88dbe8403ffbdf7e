#include "masterdata/stok_sec.h"

#include "data/FieldLabels.h"
#include "data/datamodul.h"
#include "masterdata/LineTarget.h"
#include "masterdata/Resim_Goster.h"
#include "masterdata/Stok_Grup.h"
#include "masterdata/Stok_Kart.h"
#include "masterdata/stokexcel.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GroupTree.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Static, so the choice outlives each dialog; the next one opened starts with the target set last.
int s_target = TFrm_Stok_Sec::TeklifSatir;
QPoint s_position;
// Turns true with the first call that gives a position and is not reset, so a later setTarget(int)
// leaves the earlier position in force.
bool s_hasPosition = false;

// Names the grid and also keys its saved layout; restoring and storing must use the same key or
// the user's column changes are not found again.
const QString kLayout = u"StokSec"_s;
// :PR_ID is supplied by the group dataset through setMaster, so this text belongs with a linked
// master and kAllSql with none.
const QString kGroupedSql = u"select * from stok_karti \nWHERE GRUP_ID=:PR_ID\nORDER BY ID"_s;
const QString kAllSql = u"select * from stok_karti \nORDER BY ID"_s;

ui::DataGrid::Column col(const QString &field, const QString &caption, int width,
                         std::function<QString(const QVariant &)> format = {})
{
    ui::DataGrid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = std::move(format);
    return c;
}

std::function<QString(const QVariant &)> money()
{
    // The style is looked up at each display, not when the column is built, so a changed money
    // style takes effect without new columns. Null gives a blank cell rather than a zero price.
    return [](const QVariant &v) {
        return v.isNull() || !Frm_DataModule ? QString() : Frm_DataModule->styles.money.display(v.toDouble());
    };
}

std::function<QString(const QVariant &)> pattern(const QString &p)
{
    // The pattern is captured by copy because the column keeps the function long after the
    // argument is gone.
    return [p](const QVariant &v) { return v.isNull() ? QString() : formatNumber(v.toDouble(), p); };
}
} // namespace

void TFrm_Stok_Sec::setTarget(int target, const QPoint &position)
{
    s_target = target;
    s_position = position;
    s_hasPosition = true;
}

void TFrm_Stok_Sec::setTarget(int target)
{
    s_target = target;
}
int TFrm_Stok_Sec::target()
{
    return s_target;
}
QPoint TFrm_Stok_Sec::position()
{
    return s_position;
}

namespace {
// The selector's targets come in the order of LineTarget's kinds.
LineTarget lineTarget(int target)
{
    // An unknown target yields an empty LineTarget instead of casting a number outside the enum;
    // urunSec tests for that before it appends.
    if (target < TFrm_Stok_Sec::TeklifSatir || target > TFrm_Stok_Sec::SiparisSatir)
        return {};
    // Target counts from 1 and Kind from 0: SiparisSatir, 4, becomes Kind(3). A new value in one
    // enum needs its partner at the same place in the other.
    return LineTarget::of(LineTarget::Kind(target - TFrm_Stok_Sec::TeklifSatir));
}
} // namespace

Dataset *TFrm_Stok_Sec::targetDataset(int target) { return lineTarget(target).lines; }

Dataset *TFrm_Stok_Sec::headerDataset(int target) { return lineTarget(target).header; }

TFrm_Stok_Sec::TFrm_Stok_Sec(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Stok_Sec"_s);
    setWindowTitle(u"Ürün/Hizmet Seçim"_s);
    ui::keepWindowSize(this, u"TFrm_Stok_Sec"_s, {1000, 600});
    if (s_hasPosition)
        move(s_position);

    m_tree = new ui::GroupTree(this);
    m_tree->setDataset(Frm_DataModule->Tbl_Stok_Grup_Liste);
    m_tree->setSyncDataset(true);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(kLayout);
    m_grid->setDataset(Frm_DataModule->Tbl_Stok_Liste);
    m_grid->setWheelMovesRow(true);
    applyColumns();
    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 780});

    m_menu = new QMenu(this);
    // The caption doubles as the action's object name, so rewording a menu entry also changes the
    // name by which the action can be found.
    auto menuItem = [this](const QString &text, std::function<void()> fn) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, std::move(fn));
    };
    menuItem(u"Stok Grupları"_s, [this] {
        TFrm_Stok_Grup w(this);
        ui::ModalOpener::exec(&w);
    });
    menuItem(u"Stok Ekle"_s, [this] { TFrm_Stok_Kart::stokEkle(this); });
    menuItem(u"Stok Güncelle"_s, [this] { TFrm_Stok_Kart::stokGuncelle(this); });
    menuItem(u"Stok Sil"_s, [this] { TFrm_Stok_Kart::stokSil(this); });
    menuItem(u"Excel'den Aktar"_s, [this] {
        TFrm_Stok_Excel w(this);
        ui::ModalOpener::exec(&w);
    });
    auto *islemler = new QPushButton(u"İşlemler"_s, this);
    islemler->setMenu(m_menu);

    m_grouping = new QPushButton(u"Tümünü Göster"_s, this);
    auto *sec = new QPushButton(u"<< Ürün / Hizmet Seç"_s, this);
    auto *kapat = new QPushButton(u"Kapat"_s, this);
    auto *ara = new QPushButton(u"Kayıt Ara"_s, this);
    auto *resim = new QPushButton(u"Ürün Resmini Göster"_s, this);
    m_quantity = new ui::NumberEdit(this);
    m_quantity->setObjectName(u"Miktar"_s);
    m_quantity->setNumberStyle(&Frm_DataModule->styles.quantity);
    m_quantity->setValue(1.0);
    m_quantity->setMaximumWidth(110);
    // Push buttons in a dialog are auto-default, so Enter could press them; these two opt out, so
    // that Enter in the quantity box neither picks nor closes through them.
    sec->setAutoDefault(false);
    kapat->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(islemler);
    bottom->addWidget(m_grouping);
    bottom->addWidget(sec);
    bottom->addWidget(kapat);
    bottom->addWidget(ara);
    bottom->addWidget(resim);
    bottom->addStretch();
    bottom->addWidget(new QLabel(u"Miktar :"_s, this));
    bottom->addWidget(m_quantity);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(sec, &QPushButton::clicked, this, &TFrm_Stok_Sec::urunSec);
    connect(m_grid, &ui::DataGrid::rowActivated, this, &TFrm_Stok_Sec::urunSec);
    // Closing goes through accept() and so through done(), where the grouping and the column
    // layout are dealt with.
    connect(kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(ara, &QPushButton::clicked, this, &TFrm_Stok_Sec::kayitAra);
    connect(resim, &QPushButton::clicked, this, &TFrm_Stok_Sec::urunResminiGoster);
    connect(m_grouping, &QPushButton::clicked, this, &TFrm_Stok_Sec::tumunuGoster);

    // Groups open before the list, since the grouped query takes its PR_ID from the current group.
    // Datasets that are already active are left as they stand, and the tree is filled only once
    // its rows exist.
    Application::guarded([&] {
        Dataset *groups = Frm_DataModule->Tbl_Stok_Grup_Liste;
        if (!groups->isActive())
            groups->open();
        Dataset *list = Frm_DataModule->Tbl_Stok_Liste;
        if (!list->isActive())
            list->open();
        m_tree->reload();
        m_tree->expandAll();
    });
}

TFrm_Stok_Sec::~TFrm_Stok_Sec() = default;

// Runs twice: from the constructor, when Tbl_Tanimlar may still be closed, and from showEvent
// after it was opened, which is when the user's own captions can appear.
void TFrm_Stok_Sec::applyColumns()
{
    Dataset *t = Frm_DataModule->Tbl_Tanimlar;
    QList<ui::DataGrid::Column> custom;
    for (int n = 1; n <= 3; ++n) {
        const QString field = u"OZEL_ALAN_%1"_s.arg(n);
        ui::DataGrid::Column c = col(field, FieldLabels::of(u"STOK_KARTI"_s, field), 100);
        // The flag decides only the caption; the column is added in either case. For n = 2,
        // OZEL_ALAN_VISIBLE_2 equal to "True" takes the text of OZEL_ALAN_LABEL_2, otherwise the
        // FieldLabels text stays.
        if (t->isActive() && !t->isEmpty() &&
            t->value(u"OZEL_ALAN_VISIBLE_%1"_s.arg(n)).toString() == u"True"_s)
            c.caption = t->value(u"OZEL_ALAN_LABEL_%1"_s.arg(n)).toString();
        custom << c;
    }
    ui::DataGrid::Column name = col(u"STOK_ADI"_s, u"Stok Adı"_s, 240);
    name.footer = ui::GridFooter::Count;
    name.footerFormat = u" ,0"_s;
    ui::DataGrid::Column weight = col(u"AGIRLIK"_s, u"Ağırlık"_s, 80, pattern(u",0.0000"_s));
    weight.visible = false;
    // The formatter returns an empty text for every value, so the picture's bytes are not written
    // into a cell if the user makes the column visible.
    ui::DataGrid::Column picture =
        col(u"RESIM"_s, u"Ürün Resimi"_s, 80, [](const QVariant &) { return QString(); });
    picture.visible = false;
    auto right = [](ui::DataGrid::Column c) {
        c.band = ui::GridBand::Right;
        return c;
    };
    QList<ui::DataGrid::Column> cols = {name, col(u"STOK_KODU"_s, u"Stok Kodu"_s, 100)};
    cols << custom;
    cols << col(u"BIRIM"_s, u"Birim"_s, 60) << col(u"KDV_ORANI"_s, u"Kdv Oranı"_s, 60, pattern(u",0"_s))
         << col(u"BIRIM_AGIRLIK"_s, u"Birim Ağırlık"_s, 80, pattern(u",0.0000"_s))
         << col(u"ALIS_FIYAT"_s, u"Alış Fiyatı"_s, 100, money()) << col(u"ALIS_FIYAT_DOVIZ"_s, u"Döviz"_s, 45)
         << col(u"MARKA"_s, u"Marka"_s, 100) << col(u"MODEL"_s, u"Model"_s, 100)
         << right(col(u"LISTE_FIYAT"_s, u"Liste Fiyatı"_s, 100, money()))
         << right(col(u"LISTE_FIYAT_DOVIZ"_s, u"Döviz"_s, 45))
         << right(col(u"SATIS_FIYAT"_s, u"Satış Fiyatı"_s, 100, money()))
         << right(col(u"SATIS_FIYAT_DOVIZ"_s, u"Döviz"_s, 45)) << weight << picture;
    m_grid->setColumns(cols);
}

void TFrm_Stok_Sec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Application::guarded([&] {
        if (!Frm_DataModule->Tbl_Tanimlar->isActive())
            Frm_DataModule->Tbl_Tanimlar->open();
    });
    // Columns are set again before the layout is restored, because setColumns brings the design
    // widths and order that the saved layout then overrides.
    applyColumns();
    m_grid->restoreLayoutFromSettings(kLayout); // Shift held keeps the design layout
    kayitAra();
}

void TFrm_Stok_Sec::done(int result)
{
    // The list is shared with the product page, which expects it grouped.
    if (!m_grouped)
        tumunuGoster();
    m_grid->clearFilter();
    m_grid->storeLayoutToSettings(kLayout);
    QDialog::done(result);
}

void TFrm_Stok_Sec::kayitAra()
{
    m_grid->clearFilter();
    m_grid->focusFilter(u"STOK_ADI"_s);
}

// Also called by done(), where the toggle is right only because m_grouped is tested first.
void TFrm_Stok_Sec::tumunuGoster()
{
    m_grid->clearFilter();
    Application::guarded([&] {
        Dataset *groups = Frm_DataModule->Tbl_Stok_Grup_Liste;
        Dataset *list = Frm_DataModule->Tbl_Stok_Liste;
        m_grouped = !m_grouped;
        // The flag is already flipped here, so this is the step out of grouping. The group must be
        // remembered now, as closing the dataset below loses its current row.
        if (!m_grouped && groups->isActive() && !groups->isEmpty())
            m_focusedGroup = groups->value(u"PR_ID"_s);
        // Both datasets are closed before the link and the SQL change, the dependent list first,
        // so that no query runs with a half-changed setup.
        list->close();
        groups->close();
        if (m_grouped) {
            m_tree->show();
            m_grouping->setText(u"Tümünü Göster"_s);
            list->setMaster(groups, u"PR_ID"_s, u"PR_ID"_s);
            list->setSelectSql(kGroupedSql);
            groups->open();
            // Back to the group that was focused before ungrouping.
            if (!m_focusedGroup.isNull())
                groups->locate(u"PR_ID"_s, m_focusedGroup);
            // Opened after locate, so the first query already fetches the products of the restored
            // group and not those of the first one.
            list->open();
            m_tree->reload();
        } else {
            m_tree->hide();
            m_grouping->setText(u"Gruplandır"_s);
            // kAllSql has no :PR_ID to fill, so the link goes. The groups dataset stays closed
            // while the list is ungrouped.
            list->setMaster(nullptr, {}, {});
            list->setSelectSql(kAllSql);
            list->open();
        }
    });
}

void TFrm_Stok_Sec::urunSec()
{
    Dataset *list = Frm_DataModule->Tbl_Stok_Liste;
    if (!ui::DataGrid::selectShownRow(list))
        return;
    Application::guarded([&] {
        const LineTarget target = lineTarget(s_target);
        Dataset *t = target.lines;
        // Checked before anything is written; the throw leaves the guarded block with the document
        // untouched.
        if (!t || !target.header)
            throw fb::Error(u"Ürün seçimi için hedef tanımlı değil."_s);
        // Takes over text still being typed, so a 5 entered just before the pick counts as 5. An
        // emptied box counts as 1.
        m_quantity->commit();
        target.appendProduct(list->value(u"ID"_s),
                             m_quantity->value().isNull() ? QVariant(1.0) : m_quantity->value());
        // The lines are read again to include the appended one, and only then put into edit mode,
        // so the edit starts on fresh data.
        t->requery();
        t->edit();
    });
}

void TFrm_Stok_Sec::urunResminiGoster()
{
    Dataset *list = Frm_DataModule->Tbl_Stok_Liste;
    if (!ui::DataGrid::selectShownRow(list))
        return;
    QByteArray picture;
    if (!Application::guarded([&] {
            // Reads the row again so that the picture comes from the database and not from an
            // older copy in the list. If that fails, the method ends without claiming that the
            // picture is missing.
            list->refreshRow();
            picture = list->value(u"RESIM"_s).toByteArray();
        }))
        return;
    if (picture.isEmpty()) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Resim dosyası bulunamadı !"_s,
                                        ui::Icon::Information);
        return;
    }
    TFrm_Resim_Goster w(this, picture);
    ui::ModalOpener::exec(&w);
}

} // namespace kv
