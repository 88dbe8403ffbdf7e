/*
 * Builds and runs the window that edits one quotation, adding cost and labour grids, option and
 * picture pages, two product info boxes and the revision commands to the shared document editor.
 * The constructor lays out header, grids, tabs and bottom bar, then calls finishBuilding(). Header
 * fields are bound by column name through m_binder to m_ds, while the info boxes follow the
 * current row of Tbl_Teklif_Satir. The overridden steps then react: showing() remembers the opened
 * row, headerEdited() passes cost inputs to the line calculation, and lineChanged() refills the
 * info boxes. The last price arrives later, through a deferred lookup guarded by a key, and is
 * kept in m_lastPrice.
 */
#include "documents/Teklif_Formu.h"

#include "data/datamodul.h"
#include "documents/DocumentPages.h"
#include "documents/Fiyat_Doviz.h"
#include "documents/OptionsPage.h"
#include "documents/PaymentPlanPage.h"
#include "documents/Teklif_Tipi.h"
#include "documents/teklif_revize.h"
#include "masterdata/Stok_Kart.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "printing/Yazdir.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/ColumnFormats.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {


// Offered for TEKLIF_SON_DURUM in this order. The quotation picker chooses its status icon from
// the text of the same column, so a changed spelling reaches further than this combo.
const QStringList kStatuses = {u"BEKLEMEDE"_s,    u"ONAYLANDI"_s,    u"GÖNDERİLDİ"_s,
                               u"ERTELENDİ"_s,    u"KABUL EDİLDİ"_s, u"İPTAL EDİLDİ"_s};
// Settings keys of the grid layouts. Under a renamed key the layout a user stored before is no
// longer found.
const QString kLayoutSales = u"TeklifFormu"_s;
const QString kLayoutCost = u"TeklifFormu2"_s;
const QString kLayoutOptions = u"TeklifFormu1"_s;

// One pattern serves both display and editing, so a field built with it does not change its look
// when it gets the focus.
NumberStyle fixedStyle(const QString &pattern, int decimals)
{
    NumberStyle s;
    s.decimals = decimals;
    s.displayFormat = s.editFormat = pattern;
    return s;
}

// Captures the pointer, not a copy: the style must outlive the grid, and a later change to it
// shows the next time a cell is formatted. A null value converts to 0 and is formatted as zero.
std::function<QString(const QVariant &)> styled(const NumberStyle *style)
{
    return [style](const QVariant &v) { return style->display(v.toDouble()); };
}
// Unlike styled(), this keeps its own copy of the pattern, so a temporary string may be passed.
std::function<QString(const QVariant &)> pattern(const QString &p)
{
    return [p](const QVariant &v) { return formatNumber(v.toDouble(), p); };
}

// Takes the column by value and returns the changed copy, which lets it wrap a column() call in
// the middle of a << chain.
ui::GridColumn sum(ui::GridColumn c)
{
    c.footer = ui::GridFooter::Sum;
    c.footerFormat = u",0.00"_s;
    return c;
}

// Used where a unit or currency is glued behind a number: a null one adds no text, just the
// separating space remains.
QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }


} // namespace

// The labels of one product info panel that change with the current line. Qt's parent chain owns
// the labels; the struct itself belongs to m_infoBoxes and is freed in the destructor.
struct TFrm_Teklif::InfoBox
{
    bool sales = true;
    QLabel *name = nullptr;
    // Purchase, list and sales price. The index is shared with captions in buildInfoBox() and
    // fields in lineChanged(), so the three lists must keep the same order.
    QLabel *prices[3] = {};
    QLabel *lastDate = nullptr;
    QLabel *lastQuantity = nullptr;
    QLabel *lastPrice = nullptr;
    // Stays null in the cost tab's box; test it before use, as updateProfit() does.
    QLabel *profit = nullptr;
};

// The order of construction matters. The line grids must exist before the tabs that place them,
// the representative combo before buildDetailTab() searches for it, and buildPages() must run
// before m_plan, m_texts, m_progress, m_files and m_history become tabs.
TFrm_Teklif::TFrm_Teklif(Mode mode, QWidget *parent) : DocumentEditor(DocumentKind::quotation(), mode, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // buildHeader() hands its grid back through this pointer, so that the two quotation fields
    // below can join row 2 of the common header.
    QGridLayout *header = nullptr;
    layout->addWidget(buildHeader(&header));
    // Representative and status sit in the header; only administrators change them.
    QWidget *panel = header->parentWidget();
    // Declared outside the guarded call, so the combo is built from a valid list even if reading
    // the users fails and leaves it empty.
    QStringList names;
    Application::guarded([&] { names = Rights::userNames(); });
    auto *temsilci = new QComboBox(panel);
    // buildDetailTab() finds this combo by exactly this object name to fill the approver list;
    // rename both together.
    temsilci->setObjectName(u"SATIS_TEMSILCISI"_s);
    m_binder->bindCombo(temsilci, u"SATIS_TEMSILCISI"_s, names);
    header->addWidget(new QLabel(u"Satış Temsilcisi :"_s, panel), 2, 2);
    header->addWidget(temsilci, 2, 3);
    auto *durum = new QComboBox(panel);
    durum->setObjectName(u"TEKLIF_SON_DURUM"_s);
    durum->setStyleSheet(u"QComboBox { color: blue; font-weight: bold; }"_s);
    m_binder->bindCombo(durum, u"TEKLIF_SON_DURUM"_s, kStatuses);
    header->addWidget(new QLabel(u"Teklif Durumu :"_s, panel), 2, 4);
    header->addWidget(durum, 2, 5);
    m_enterMoves << temsilci << durum;
    // Only collected here. applyRights() sets the enabled state once the window is being shown,
    // and buildDetailTab() still adds the approval group.
    m_adminOnly << temsilci << durum;

    buildLineGrids();
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildSalesTab(), u"Teklif İçeriği"_s);
    m_tabs->addTab(buildCostTab(), u"Maliyet"_s);
    auto *labour = new QWidget(this);
    auto *lv = new QVBoxLayout(labour);
    lv->setContentsMargins(4, 4, 4, 4);
    lv->addWidget(m_labour);
    m_tabs->addTab(labour, u"İşçilik"_s);
    buildPages();
    m_options = new OptionsPage(m_kind.parts.header, m_kind.parts.options, this);
    m_pictures = new PicturesPage(m_kind.parts, this);
    m_tabs->addTab(m_options, u"Opsiyonel Ürünler"_s);
    m_tabs->addTab(buildDetailTab(), u"Teklif Detay"_s);
    m_tabs->addTab(m_plan, u"Ödeme Planı"_s);
    m_tabs->addTab(m_texts, u"Teklif Yazılar"_s);
    m_tabs->addTab(m_progress, u"Gelişmeler"_s);
    m_tabs->addTab(m_files, u"Dosyalar"_s);
    m_tabs->addTab(m_pictures, u"Teknik Resim"_s);
    m_tabs->addTab(m_history, u"Geçmiş"_s);
    layout->addWidget(m_tabs, 1);

    // The caption doubles as the object name, so changing the visible text also changes what a
    // lookup by name must use. Auto-default is off because in a QDialog such a button can be
    // triggered by Enter pressed in an input field.
    const auto button = [&](const QString &caption, void (TFrm_Teklif::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_revizyonlar = button(u"Teklife Ait Revizyonlar"_s, &TFrm_Teklif::revizyonlar);
    m_gecerli = button(u"Geçerli Teklife Git"_s, &TFrm_Teklif::gecerliTeklifeGit);
    QHBoxLayout *bottom = buildBottomBar({m_revizyonlar, m_gecerli});
    m_revisionMarker = new QLabel(u"Revize Edildi !"_s, this);
    m_revisionMarker->setStyleSheet(u"color: red; font-weight: bold;"_s);
    // Hidden until showing() finds a REVIZYON_ID; from then on blinking() toggles it.
    m_revisionMarker->setVisible(false);
    // A QLabel has no clicked signal, so eventFilter() turns a mouse release on it into the
    // revisions command.
    m_revisionMarker->installEventFilter(this);
    bottom->addWidget(m_revisionMarker);
    layout->addLayout(bottom);
    m_changeCommands << m_revizyonlar << m_gecerli;
    // Both start disabled. showing() enables the revisions button for a quotation with a
    // REVIZYON_ID, and revizyonlar() enables the way back once the list has been visited.
    m_revizyonlar->setEnabled(false);
    m_gecerli->setEnabled(false);

    // The profit belongs to the header row, so it must follow m_ds itself and not just the line
    // cursor that drives lineChanged().
    connect(m_ds, &Dataset::rowChanged, this, &TFrm_Teklif::updateProfit);
    finishBuilding();
}

// InfoBox is no QObject, so no parent would delete it. The labels it points to are left to their
// group boxes.
TFrm_Teklif::~TFrm_Teklif() { qDeleteAll(m_infoBoxes); }

// Creates the three grids without placing them; the tabs do that later. Line totals are wrapped in
// sum() to get a footer total, while unit prices and percentages go without one, since adding them
// up means nothing.
void TFrm_Teklif::buildLineGrids()
{
    const NumberStyle *doc = &dm()->styles.documentCurrency;
    const NumberStyle *money = &dm()->styles.money;
    m_sales = lineGrid(kLayoutSales);
    m_sales->setColumns(salesColumns(true)
                        << column(u"BIRIM_KAR"_s, u"Birim Kar"_s, 90, true, styled(doc))
                        << sum(column(u"TOPLAM_KAR"_s, u"Toplam Kar"_s, 100, false, styled(doc)))
                        << column(u"SATIR_ISK"_s, u"İskonto Tutarı"_s, 90, true, styled(money))
                        << column(u"ISK_TUTAR"_s, u"İskonto Toplam"_s, 90, false, styled(doc)));

    m_cost = lineGrid(kLayoutCost);
    m_cost->setColumns(productColumns()
                       << column(u"MALIYET_FIYAT"_s, u"Alış Fiyatı"_s, 90, true, styled(doc))
                       << sum(column(u"MALIYET_TUTAR"_s, u"Maliyet Tutarı"_s, 100, false, styled(doc)))
                       << column(u"MALIYET_ISK_ORAN"_s, u"İsk.%"_s, 55, true, pattern(u",0.00"_s))
                       << column(u"MALIYET_NET_FIYAT"_s, u"Net Fiyat"_s, 90, false, styled(doc)));

    m_labour = lineGrid(u"Iscilik"_s);
    m_labour->setColumns(productColumns()
                         << column(u"ISCILIK_BIRIM_FIYAT"_s, u"İşçilik Fiyat"_s, 90, true,
                                   ui::unitPriceFormat(doc))
                         << sum(column(u"ISCILIK_TUTAR"_s, u"İşçilik Tutar"_s, 100, false, styled(doc))));
}

// The grid has stretch 1 and the info box a fixed width, so widening the window gives the room to
// the grid. This must run before buildCostTab(), because lastPriceTexts() takes the first
// registered info box as the one of the sales tab.
QWidget *TFrm_Teklif::buildSalesTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    QHBoxLayout *commands = buildLineCommands(page);
    commands->addStretch();
    v->addLayout(commands);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_sales, 1);
    middle->addWidget(buildInfoBox(true));
    v->addLayout(middle, 1);
    v->addLayout(buildTotals(page));
    return page;
}

QWidget *TFrm_Teklif::buildCostTab()
{
    auto *page = new QWidget(this);
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    left->addWidget(m_cost, 1);
    auto *group = new QGroupBox(u" Teklif Maliyet Toplamı "_s, page);
    auto *g = new QGridLayout(group);
    const NumberStyle *doc = &dm()->styles.documentCurrency;
    // The bool marks the amounts the user types; the others are shown as results. headerEdited()
    // names the same three editable fields, so a new editable cost field has to be added there too
    // or the costs are not recomputed.
    const QList<std::tuple<QString, QString, bool>> fields = {
        {u"Ürün/Hizmet :"_s, u"M_URUN_TOPLAM"_s, false}, {u"Nakliye :"_s, u"M_NAKLIYE"_s, true},
        {u"Genel Gider :"_s, u"M_GENEL_GIDER"_s, true},  {u"İşçilik :"_s, u"M_ISCILIK"_s, true},
        {u"Maliyet Toplam :"_s, u"M_TOPLAM"_s, false}};
    int i = 0;
    for (const auto &[caption, field, editable] : fields) {
        auto *e = new ui::NumberEdit(group);
        e->setObjectName(field);
        m_binder->bindNumber(e, field, doc);
        e->setMinimumWidth(135);
        e->setReadOnly(!editable);
        // Results are kept out of the focus chain and shaded, so that moving through the fields
        // stops at the inputs alone.
        if (!editable) {
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet(u"background: #f3f3f3; font-weight: bold;"_s);
        } else {
            m_enterMoves << e;
        }
        // Three caption and field pairs to a row. The fifth entry, i = 4, lands in row 4 / 3 = 1
        // with its label in column (4 % 3) * 2 = 2 and its field in column 3.
        g->addWidget(new QLabel(caption, group), i / 3, (i % 3) * 2);
        g->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    left->addWidget(group);
    h->addLayout(left, 1);
    h->addWidget(buildInfoBox(false));
    return page;
}

// Places the fields by hand on the grid that startDetailTab() began. d.row is the current row: a
// pair starting at column 0 and one at column 4 share it until it is advanced, so a forgotten
// ++d.row would put two widgets into the same cells.
QWidget *TFrm_Teklif::buildDetailTab()
{
    DetailGrid d = startDetailTab();
    QWidget *page = d.page;
    QGridLayout *g = d.grid;
    // These shorthands fix the parent page. The base class must be named inside them, because the
    // plain name would mean the lambda itself, which is still being initialised.
    const auto textField = [&](const QString &field) { return DocumentEditor::textField(page, field); };
    const auto dateField = [&](const QString &field) { return DocumentEditor::dateField(page, field); };
    auto *talep = new QComboBox(page);
    talep->setObjectName(u"GONDERIM_SEKLI"_s);
    m_binder->bindCombo(talep, u"GONDERIM_SEKLI"_s,
                        {u"BEKLEMEDE"_s, u"TELEFON"_s, u"FAKS"_s, u"E-POSTA"_s, u"ZİYARET"_s, u"KARGO"_s, u"DİĞER"_s});
    m_enterMoves << talep;
    d.add(u"Teklif Talep Şekli :"_s, talep, 4);
    ++d.row;
    d.add(u"Teslim Yeri :"_s, textField(u"TESLIM_YERI"_s), 0, 3);
    auto *oncelik = new QComboBox(page);
    oncelik->setObjectName(u"ONCELIK_DUZEYI"_s);
    m_binder->bindCombo(oncelik, u"ONCELIK_DUZEYI"_s,
                        {u"Çok Önemli"_s, u"Önemli"_s, u"Normal"_s, u"Az Önemli"_s, u"Önemsiz"_s});
    m_enterMoves << oncelik;
    d.add(u"Öncelik Düzeyi :"_s, oncelik, 4);
    ++d.row;
    d.add(u"Teslim Şekli :"_s, textField(u"TESLIM_SEKLI"_s), 0, 3);
    auto *olasilik = new QSpinBox(page);
    olasilik->setObjectName(u"GERCEKLESME_OLASILIK"_s);
    olasilik->setRange(0, 100);
    m_binder->bindSpin(olasilik, u"GERCEKLESME_OLASILIK"_s, true);
    m_enterMoves << olasilik;
    d.add(u"Teklif Olasılık % :"_s, olasilik, 4);
    ++d.row;
    d.add(u"Opsiyon Süresi:"_s, textField(u"OPSIYON"_s), 0, 3);
    ++d.row;
    auto *gecerlilik = new QHBoxLayout;
    auto *gun = new QSpinBox(page);
    gun->setObjectName(u"GECERLILIK_SURESI"_s);
    gun->setRange(0, 3650);
    m_binder->bindSpin(gun, u"GECERLILIK_SURESI"_s, true);
    m_enterMoves << gun;
    gecerlilik->addWidget(gun);
    gecerlilik->addWidget(dateField(u"GECERLILIK_TARIHI"_s));
    auto *gecen = new ui::NumberEdit(page);
    gecen->setObjectName(u"GECEN_GUN"_s);
    // Static because the binder is given its address: a local would be gone when this function
    // returns while the field lives on. All quotation windows share this one constant style.
    static const NumberStyle passed = fixedStyle(u",0 Gün Geçti"_s, 0);
    m_binder->bindNumber(gecen, u"GECEN_GUN"_s, &passed);
    gecen->setReadOnly(true);
    gecen->setFocusPolicy(Qt::NoFocus);
    gecerlilik->addWidget(gecen);
    g->addWidget(new QLabel(u"Geçerlilik Süresi :"_s, page), d.row, 0);
    g->addLayout(gecerlilik, d.row, 1, 1, 3);
    ++d.row;
    m_remind = new QCheckBox(u"Teklifi Hatırlat"_s, page);
    m_remind->setObjectName(u"ANIMSAT"_s);
    m_binder->bindCheck(m_remind, u"ANIMSAT"_s);
    m_enterMoves << m_remind;
    // Kept as a member because updateReminderDate() enables it only while the reminder box is
    // ticked.
    m_reminderDate = dateField(u"HATIRLATMA"_s);
    g->addWidget(m_remind, d.row, 0);
    g->addWidget(m_reminderDate, d.row, 1);
    ++d.row;

    auto *kabul = new QGroupBox(u" Teklif Kabul Bilgisi "_s, page);
    auto *kg = new QGridLayout(kabul);
    kg->addWidget(new QLabel(u"Kabul Tarihi :"_s, kabul), 0, 0);
    kg->addWidget(dateField(u"KABUL_TARIHI"_s), 0, 1);
    kg->addWidget(new QLabel(u"Kabul Eden :"_s, kabul), 1, 0);
    kg->addWidget(textField(u"KABUL_EDEN"_s), 1, 1);
    g->addWidget(kabul, d.row, 0, 1, 2);

    auto *onay = new QGroupBox(u" Teklif Onay Bilgisi "_s, page);
    onay->setObjectName(u"Teklif Onay Bilgisi"_s);
    auto *og = new QGridLayout(onay);
    og->addWidget(new QLabel(u"Onay Tarihi :"_s, onay), 0, 0);
    og->addWidget(dateField(u"ONAY_TARIHI"_s), 0, 1);
    og->addWidget(new QLabel(u"Onaylayan :"_s, onay), 1, 0);
    auto *onaylayan = new QComboBox(onay);
    onaylayan->setObjectName(u"ONAYLAYAN"_s);
    // Starts with a blank entry, so that a quotation not yet approved has a matching choice.
    QStringList names{QString()};
    // Reuses the names already in the representative combo instead of reading the users again.
    // Copying starts at index 1, because the blank entry above takes the place of item 0; a combo
    // with three items contributes items 1 and 2.
    if (auto *temsilci = findChild<QComboBox *>(u"SATIS_TEMSILCISI"_s))
        for (int i = 1; i < temsilci->count(); ++i)
            names << temsilci->itemText(i);
    m_binder->bindCombo(onaylayan, u"ONAYLAYAN"_s, names);
    m_enterMoves << onaylayan;
    og->addWidget(onaylayan, 1, 1);
    g->addWidget(onay, d.row, 2, 1, 2);
    // Registering the group box is enough, as disabling a widget in Qt also disables its children:
    // approval date and approver lock together.
    m_adminOnly << onay;

    g->addWidget(contractGroup(page), d.row, 4, 1, 2);
    ++d.row;

    return finishDetailTab(d);
}

// Builds one info panel and registers it in m_infoBoxes, after which lineChanged(), updateProfit()
// and showLastPrice() fill it along with the other one. The sales variant also gets the profit
// label and the currency menu.
QWidget *TFrm_Teklif::buildInfoBox(bool sales)
{
    auto *box = new QGroupBox(u"Ürün fiyat bilgisi"_s, this);
    box->setFixedWidth(210);
    auto *info = new InfoBox;
    info->sales = sales;
    m_infoBoxes << info;
    auto *v = new QVBoxLayout(box);
    v->setSpacing(2);
    info->name = new QLabel(box);
    info->name->setWordWrap(true);
    info->name->setStyleSheet(u"font-weight: bold;"_s);
    v->addWidget(info->name);
    const QStringList captions = {u"Alış Fiyatı :"_s, u"Liste Fiyatı :"_s, u"Satış Fiyatı :"_s};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(captions[i], box));
        info->prices[i] = new QLabel(box);
        info->prices[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(info->prices[i], 1);
        v->addLayout(row);
    }
    auto *last = new QLabel(u"Ürüne ait firmaya verilen son teklif bilgisi"_s, box);
    last->setWordWrap(true);
    last->setStyleSheet(u"color: #1f4e8c;"_s);
    v->addWidget(last);
    // Each caption is paired with the address of the InfoBox member that is to hold its label, so
    // the loop both creates the label and stores it for later updates.
    for (auto [caption, target] : {std::pair{u"Tarih :"_s, &info->lastDate}, std::pair{u"Miktar :"_s, &info->lastQuantity},
                                   std::pair{u"Fiyat :"_s, &info->lastPrice}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, box));
        *target = new QLabel(box);
        (*target)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(*target, 1);
        v->addLayout(row);
    }
    if (sales) {
        v->addWidget(new QLabel(u"Teklif Kar : "_s, box));
        info->profit = new QLabel(box);
        info->profit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        info->profit->setStyleSheet(u"font-weight: bold;"_s);
        v->addWidget(info->profit);
    }
    // Both info boxes carry the same captions, so the cost box adds a suffix to the object name;
    // otherwise a lookup by name from the window could not tell the two buttons apart.
    const auto command = [&](const QString &caption, void (TFrm_Teklif::*slot)()) {
        auto *b = new QPushButton(caption, box);
        b->setObjectName(caption + (sales ? QString() : u" (Maliyet)"_s));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        v->addWidget(b);
        return b;
    };
    command(u"Ürün/Hizmet Kart Bilgisi"_s, &TFrm_Teklif::urunKartBilgisi);
    command(u"Ürün Fiyat Analizi"_s, &TFrm_Teklif::urunFiyatAnalizi);
    if (sales) {
        auto *doviz = new QPushButton(u"Dövizli Fiyat"_s, box);
        doviz->setAutoDefault(false);
        auto *menu = new QMenu(doviz);
        menu->addAction(u"Diğer Döviz Cinsinden Ürün/Hizmet Fiyat Bilgisi"_s, this, &TFrm_Teklif::digerDovizUrun);
        menu->addAction(u"Diğer Döviz Cinsinden Teklif Toplam Fiyat Bilgisi"_s, this,
                        &TFrm_Teklif::digerDovizToplam);
        // With a menu set, pressing the button opens it, so no clicked connection is needed.
        doviz->setMenu(menu);
        v->addWidget(doviz);
    }
    v->addStretch();
    return box;
}

// value(0) yields a null pointer while no box has been built, and the result is then an empty list
// instead of three texts.
QStringList TFrm_Teklif::lastPriceTexts() const
{
    const InfoBox *b = m_infoBoxes.value(0);
    return b ? QStringList{b->lastDate->text(), b->lastQuantity->text(), b->lastPrice->text()} : QStringList{};
}

// ---- the quotation's steps ----

void TFrm_Teklif::showing()
{
    // gecerliTeklifeGit() returns to this ID after the revision list may have moved m_ds to
    // another row.
    m_idAtShowing = m_ds->value(u"ID"_s);
    if (!m_ds->value(u"REVIZYON_ID"_s).isNull()) {
        m_revizyonlar->setEnabled(true);
        m_revisionMarker->setVisible(true);
    }
    m_options->applyCustomFields();
    // No edit has happened yet when the window opens, so the date field's state has to be derived
    // from the stored tick here.
    updateReminderDate();
    applyRights();
}

// The options and pictures pages have their own read-only switch, which is set here.
void TFrm_Teklif::viewing()
{
    m_options->setReadOnly(true);
    m_pictures->setReadOnly(true);
}

// The base class goes first, then the cost and options grids are read under their own keys.
// storeLayouts() must use the same keys, or a saved layout would not come back.
void TFrm_Teklif::restoreLayouts()
{
    DocumentEditor::restoreLayouts();
    m_cost->restoreLayoutFromSettings(kLayoutCost);
    m_options->grid()->restoreLayoutFromSettings(kLayoutOptions);
}

void TFrm_Teklif::storeLayouts()
{
    DocumentEditor::storeLayouts();
    m_cost->storeLayoutToSettings(kLayoutCost);
    m_options->grid()->storeLayoutToSettings(kLayoutOptions);
}

// Disables and does not hide, so other users still see representative, status and approval. It
// needs the complete m_adminOnly list, which is why it runs when showing and not during
// construction.
void TFrm_Teklif::applyRights()
{
    const bool admin = Rights::isAdministrator();
    for (QWidget *w : std::as_const(m_adminOnly))
        w->setEnabled(admin);
}

// Handles the header fields that have consequences elsewhere; edits of other fields pass without
// effect here.
void TFrm_Teklif::headerEdited(const QString &f)
{
    if (f == u"ANIMSAT"_s) {
        // The tick is stored as text and compared exactly, capital letter included. Ticking
        // proposes today as the reminder date; clearing it sets the date to null, so no old
        // reminder is left behind.
        const bool on = m_ds->value(u"ANIMSAT"_s).toString() == u"True"_s;
        m_ds->setValue(u"HATIRLATMA"_s, on ? QVariant(QDate::currentDate()) : QVariant());
    } else if (f == u"M_NAKLIYE"_s || f == u"M_GENEL_GIDER"_s || f == u"M_ISCILIK"_s) {
        // Freight, overhead and labour are part of the quotation's cost, so the line calculation
        // has to hear of a change to them.
        m_lines->headerInputChanged(DocumentLines::HeaderInput::CostExtras);
    }
}

// A re-read header can carry another tick than the one last shown, so the date field's state is
// derived again.
void TFrm_Teklif::headerRefreshed() { updateReminderDate(); }

// Each call flips the marker's visibility. The conditions are ordered so that the field is read
// only when the dataset is open and stands on a row.
void TFrm_Teklif::blinking()
{
    if (m_ds->isActive() && m_ds->currentRow() >= 0 && !m_ds->value(u"REVIZYON_ID"_s).isNull())
        m_revisionMarker->setVisible(!m_revisionMarker->isVisible());
}

void TFrm_Teklif::tabShown(QWidget *page)
{
    if (page == m_pictures)
        m_pictures->updateState();
}

// Consumes the release on the marker and leaves the rest to the base class, which may watch
// widgets of its own.
bool TFrm_Teklif::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == m_revisionMarker) {
        revizyonlar();
        return true;
    }
    return DocumentEditor::eventFilter(watched, event);
}

// With the dataset closed or without a current row the tick counts as off, so the date field is
// disabled.
void TFrm_Teklif::updateReminderDate()
{
    const bool on = m_ds->isActive() && m_ds->currentRow() >= 0 &&
                    m_ds->value(u"ANIMSAT"_s).toString() == u"True"_s;
    m_reminderDate->setEnabled(on);
}

// Writes the profit rate, two spaces and the amount in the document currency's format, or nothing
// when there is no header row. The cost box is skipped, as it has no profit label.
void TFrm_Teklif::updateProfit()
{
    const bool any = m_ds->isActive() && m_ds->currentRow() >= 0;
    for (InfoBox *b : std::as_const(m_infoBoxes))
        if (b->profit)
            b->profit->setText(any ? formatNumber(m_ds->value(u"TEKLIF_KAR_ORANI"_s).toDouble(), u",0.00 %"_s) +
                                         u"  "_s +
                                         dm()->styles.documentCurrency.display(m_ds->value(u"TEKLIF_KAR"_s).toDouble())
                                   : QString());
}

// Refreshes both info boxes for the current line. Name and prices come straight from the row; the
// last price needs a query, so its old text is cleared now and the new one follows from
// readLastPrice().
void TFrm_Teklif::lineChanged()
{
    updateProfit();
    Dataset *lines = dm()->Tbl_Teklif_Satir;
    const bool any = lines->isActive() && lines->currentRow() >= 0;
    // Gives a null value when there is no current line, so the code below can ask for fields
    // without testing first.
    const auto value = [&](const QString &f) { return any ? lines->value(f) : QVariant(); };
    const NumberStyle &money = dm()->styles.money;
    const QString fields[3] = {u"ALIS_FIYAT"_s, u"LISTE_FIYAT"_s, u"SATIS_FIYAT"_s};
    // The last price is asked again only when the focused line's product or customer
    // changes, not after every cell edit of the same line.
    const QString key = any ? u"%1/%2/%3"_s.arg(value(u"ID"_s).toString(), value(u"STOK_KART_ID"_s).toString(),
                                                  value(u"CARI_KART_ID"_s).toString())
                            : QString();
    if (any && !lines->isEditing() && key != m_lastPriceKey) {
        // Stored before the lookup runs, so further calls for the same line do not queue it again.
        // The three empty strings blank the previous line's price and give readLastPrice() the
        // entries it assigns by index.
        m_lastPriceKey = key;
        m_lastPrice = QStringList(3);
        // Asked once the current event is handled: going through the lines asks only for
        // the line the cursor stops on, and a post returns without waiting for it.
        QTimer::singleShot(0, this, [this, key] {
            if (key == m_lastPriceKey && dm()->Tbl_Teklif_Satir->isActive())
                readLastPrice();
        });
    } else if (!any) {
        // Clearing the key also cancels a queued lookup, since its own key no longer matches.
        m_lastPriceKey.clear();
        m_lastPrice = {};
    }
    for (InfoBox *b : std::as_const(m_infoBoxes)) {
        b->name->setText(text(value(u"STOK_ADI"_s)));
        for (int i = 0; i < 3; ++i) {
            // The currency is in a sibling column named after the price, such as ALIS_FIYAT_DOVIZ
            // for ALIS_FIYAT. A null price leaves the label empty instead of showing zero.
            const QVariant v = value(fields[i]);
            b->prices[i]->setText(v.isNull() ? QString()
                                             : money.display(v.toDouble()) + u' ' + text(value(fields[i] + u"_DOVIZ"_s)));
        }
    }
    showLastPrice();
}

// Son_Fiyat() provides the result in Tbl_Teklif_Urun_Fiyat, and its first row is used. Without a
// row the empty texts set by lineChanged() remain. Precondition: m_lastPrice holds three entries,
// which is so while the key checked by the timer is current.
void TFrm_Teklif::readLastPrice()
{
    Application::guarded([&] {
        dm()->Son_Fiyat(Rights::yonetici(), Rights::fullName());
        Dataset *p = dm()->Tbl_Teklif_Urun_Fiyat;
        if (p->isActive() && !p->isEmpty()) {
            p->first();
            m_lastPrice[0] = p->value(u"TARIH"_s).toDate().toString(u"dd.MM.yyyy"_s);
            m_lastPrice[1] = dm()->styles.quantity.display(p->value(u"MIKTAR"_s).toDouble()) + u' ' +
                             text(p->value(u"BIRIM"_s));
            m_lastPrice[2] = formatUnitPrice(p->value(u"BIRIM_FIYAT"_s).toDouble()) + u' ' +
                             text(p->value(u"TEKLIF_PARA_BIRIMI"_s));
        }
    });
    showLastPrice();
}

// value() returns an empty string for a missing entry, so this also works on the empty list left
// when there is no line. Trimming removes the space left over when unit or currency is missing.
void TFrm_Teklif::showLastPrice()
{
    for (InfoBox *b : std::as_const(m_infoBoxes)) {
        b->lastDate->setText(m_lastPrice.value(0));
        b->lastQuantity->setText(m_lastPrice.value(1).trimmed());
        b->lastPrice->setText(m_lastPrice.value(2).trimmed());
    }
}

// Opens the revision list and brings the window up to date with wherever it leaves m_ds. The
// enabled test is needed because a click on the marker arrives here without passing through the
// button.
void TFrm_Teklif::revizyonlar()
{
    if (!m_revizyonlar->isEnabled() || m_ds->currentRow() < 0)
        return;
    // First the field being typed in goes to the dataset, then the dataset is posted. In the
    // reverse order the last input would miss the post.
    m_binder->commit();
    postPendingHeader();
    {
        // The inner scope destroys the list window before the fields are refreshed below.
        TFrm_Teklif_Revize list(m_ds->value(u"REVIZYON_ID"_s), this);
        ui::ModalOpener::exec(&list);
    }
    // The list may have left m_ds on another revision, so the way back to the opened quotation
    // becomes available.
    m_gecerli->setEnabled(true);
    m_binder->refresh();
    lineChanged();
}

// Finds the row remembered in showing() and refills the bound fields from it.
void TFrm_Teklif::gecerliTeklifeGit()
{
    if (!m_gecerli->isEnabled())
        return;
    Application::guarded([&] { m_ds->locate(u"ID"_s, m_idAtShowing); });
    m_binder->refresh();
}

// A line without a product card has a null or non-positive STOK_KART_ID and gets a message instead
// of an empty card. Afterwards the line is read again to pick up changes made to its row
// meanwhile.
void TFrm_Teklif::urunKartBilgisi()
{
    Dataset *lines = dm()->Tbl_Teklif_Satir;
    const QVariant id = lines->isActive() && lines->currentRow() >= 0 ? lines->value(u"STOK_KART_ID"_s) : QVariant();
    if (id.isNull() || id.toLongLong() <= 0) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunumadı !"_s, ui::Icon::Information);
        return;
    }
    TFrm_Stok_Kart::stokKarti(this, id);
    Application::guarded([&] { lines->refreshRow(); });
}

// If no opener is registered under this name, the click has no effect.
void TFrm_Teklif::urunFiyatAnalizi()
{
    if (!requireLines())
        return;
    // The price analysis sits with the report windows, above this library.
    if (const WindowOpeners::Opener open = WindowOpeners::get(u"Ürün Fiyat Analizi"_s))
        open(this);
}

// Works on the current line and therefore requires one; digerDovizToplam() shows the totals and
// makes no such check.
void TFrm_Teklif::digerDovizUrun()
{
    if (!requireLines())
        return;
    TFrm_Fiyat_Doviz w(TFrm_Fiyat_Doviz::Line, this);
    ui::ModalOpener::exec(&w);
}

void TFrm_Teklif::digerDovizToplam()
{
    TFrm_Fiyat_Doviz w(TFrm_Fiyat_Doviz::Totals, this);
    ui::ModalOpener::exec(&w);
}

} // namespace kv
