#include "documents/Teklif_Formu.h"

#include "app/Application.h"
#include "app/Rights.h"
#include "app/Tanimlar.h"
#include "app/WindowOpeners.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentPages.h"
#include "documents/Fiyat_Doviz.h"
#include "documents/Kolon_Ayarla.h"
#include "documents/OptionsPage.h"
#include "documents/PaymentPlanPage.h"
#include "documents/Teklif_Tipi.h"
#include "documents/teklif_revize.h"
#include "followup/Sablon.h"
#include "followup/Yazdir.h"
#include "fb/Error.h"
#include "masterdata/Notlar.h"
#include "masterdata/Stok_Kart.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GridProxyModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

TFrm_DataModule *dm() { return Frm_DataModule; }

const QStringList kStatuses = {u"BEKLEMEDE"_s,    u"ONAYLANDI"_s,    u"GÖNDERİLDİ"_s,
                               u"ERTELENDİ"_s,    u"KABUL EDİLDİ"_s, u"İPTAL EDİLDİ"_s};
const char *const kLayoutSales = "TeklifFormu";
const char *const kLayoutCost = "TeklifFormu2";
const char *const kLayoutOptions = "TeklifFormu1";

// Datasets whose modify right view mode takes away.
QList<Dataset *> viewLocked()
{
    return {dm()->Tbl_Teklif,   dm()->Tbl_Teklif_Satir, dm()->Tbl_Teklif_Opsiyon, dm()->Tbl_Odeme_Plani,
            dm()->Tbl_Dosyalar, dm()->Tbl_Teklif_Tipi,  dm()->Tbl_Tanimlar};
}

NumberStyle fixedStyle(const QString &pattern, int decimals)
{
    NumberStyle s;
    s.decimals = decimals;
    s.displayFormat = s.editFormat = pattern;
    return s;
}

const NumberStyle &rateStyle()
{
    static const NumberStyle s = fixedStyle(u",0.000000 ;-,0.000000 "_s, 6);
    return s;
}
const NumberStyle &percentStyle()
{
    static const NumberStyle s = fixedStyle(u",0.00 ;-,0.00 "_s, 2);
    return s;
}

std::function<QString(const QVariant &)> styled(const NumberStyle *style)
{
    return [style](const QVariant &v) { return style->display(v.toDouble()); };
}
std::function<QString(const QVariant &)> pattern(const QString &p)
{
    return [p](const QVariant &v) { return formatNumber(v.toDouble(), p); };
}

ui::GridColumn column(const QString &field, const QString &caption, int width, bool editable,
                      std::function<QString(const QVariant &)> format = {})
{
    ui::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.editable = editable;
    c.focusable = editable; // the database's values: the cursor passes over them
    c.format = std::move(format);
    return c;
}

ui::GridColumn sum(ui::GridColumn c, const QString &format = u",0.00"_s)
{
    c.footer = ui::GridFooter::Sum;
    c.footerFormat = format;
    return c;
}

QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

struct TFrm_Teklif::InfoBox
{
    bool sales = true;
    QLabel *name = nullptr;
    QLabel *prices[3] = {};
    QLabel *lastDate = nullptr;
    QLabel *lastQuantity = nullptr;
    QLabel *lastPrice = nullptr;
    QLabel *profit = nullptr;
};

TFrm_Teklif::TFrm_Teklif(Mode mode, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_ds(dm()->Tbl_Teklif),
      m_lines(std::make_unique<DocumentLines>(dm()->Tbl_Teklif, dm()->Tbl_Teklif_Satir, DocumentLines::quotation()))
{
    setObjectName(u"TFrm_Teklif"_s);
    setWindowTitle(u"Teklif Formu"_s);
    // No title-bar buttons: "&Kaydet" and "&Vazgeç" are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(829, 636);
    m_binder = new ui::FieldBinder(m_ds, this);
    m_lineBinder = new ui::FieldBinder(dm()->Tbl_Teklif_Satir, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildHeader());

    buildLineGrids();
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildSalesTab(), u"Teklif İçeriği"_s);
    m_tabs->addTab(buildCostTab(), u"Maliyet"_s);
    m_tabs->addTab(buildLabourTab(), u"İşçilik"_s);
    const DocumentParts parts = DocumentParts::quotation();
    m_options = new OptionsPage(parts.header, parts.options, this);
    m_plan = new PaymentPlanPage(parts, this);
    m_texts = new DocumentTextsPage(parts, this);
    m_progress = new ProgressPage(parts, m_binder, this);
    m_files = new FilesPage(parts, this);
    m_pictures = new PicturesPage(parts, this);
    m_tabs->addTab(m_options, u"Opsiyonel Ürünler"_s);
    m_tabs->addTab(buildDetailTab(), u"Teklif Detay"_s);
    m_tabs->addTab(m_plan, u"Ödeme Planı"_s);
    m_tabs->addTab(m_texts, u"Teklif Yazılar"_s);
    m_tabs->addTab(m_progress, u"Gelişmeler"_s);
    m_tabs->addTab(m_files, u"Dosyalar"_s);
    m_tabs->addTab(m_pictures, u"Teknik Resim"_s);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *page = m_tabs->currentWidget();
        if (page == m_plan)
            m_plan->prepare();
        else if (page == m_pictures)
            m_pictures->updateState();
    });
    layout->addWidget(m_tabs, 1);

    auto *bottom = new QHBoxLayout;
    const auto button = [&](const QString &caption, void (TFrm_Teklif::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bottom->addWidget(b);
        return b;
    };
    QPushButton *save = button(u"&Kaydet"_s, &TFrm_Teklif::kaydet);
    button(u"&Vazgeç"_s, &TFrm_Teklif::vazgec);
    button(u"Teklif &Yazdır"_s, &TFrm_Teklif::yazdir);
    m_revizyonlar = button(u"Teklife Ait Revizyonlar"_s, &TFrm_Teklif::revizyonlar);
    m_gecerli = button(u"Geçerli Teklife Git"_s, &TFrm_Teklif::gecerliTeklifeGit);
    QPushButton *settings = button(u"Ayarlar"_s, &TFrm_Teklif::ayarlar);
    m_revisionMarker = new QLabel(u"Revize Edildi !"_s, this);
    m_revisionMarker->setStyleSheet(u"color: red; font-weight: bold;"_s);
    m_revisionMarker->setVisible(false);
    m_revisionMarker->installEventFilter(this);
    bottom->addStretch();
    bottom->addWidget(m_revisionMarker);
    layout->addLayout(bottom);
    m_changeCommands << save << settings << m_revizyonlar << m_gecerli;
    m_revizyonlar->setEnabled(false);
    m_gecerli->setEnabled(false);

    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &TFrm_Teklif::kaydet);
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &TFrm_Teklif::vazgec);
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, &TFrm_Teklif::yazdir);

    connect(m_binder, &ui::FieldBinder::fieldEdited, this, &TFrm_Teklif::onFieldEdited);
    connect(dm()->Tbl_Teklif_Satir, &Dataset::currentRowChanged, this, &TFrm_Teklif::onLineChanged);
    connect(dm()->Tbl_Teklif_Satir, &Dataset::rowChanged, this, [this](int row) {
        if (row == dm()->Tbl_Teklif_Satir->currentRow())
            onLineChanged();
    });
    connect(m_ds, &Dataset::rowChanged, this, &TFrm_Teklif::updateProfit);

    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, &TFrm_Teklif::blink);
    for (QWidget *w : std::as_const(m_enterMoves))
        w->installEventFilter(this);
}

TFrm_Teklif::~TFrm_Teklif()
{
    qDeleteAll(m_infoBoxes);
}

QWidget *TFrm_Teklif::buildHeader()
{
    auto *panel = new QWidget(this);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(3);
    const auto label = [&](const QString &t, int row, int col) { g->addWidget(new QLabel(t, panel), row, col); };
    const auto named = [&](QWidget *w, const QString &field) {
        w->setObjectName(field);
        m_enterMoves << w;
        return w;
    };

    auto *tarih = new ui::DateEdit(panel);
    m_binder->bindDate(qobject_cast<ui::DateEdit *>(named(tarih, u"TARIH"_s)), u"TARIH"_s);
    auto *no = new QLineEdit(panel);
    m_binder->bindText(qobject_cast<QLineEdit *>(named(no, u"EVRAK_NO"_s)), u"EVRAK_NO"_s);
    label(u"Teklif Tarihi :"_s, 0, 0);
    g->addWidget(tarih, 0, 1);
    label(u"Teklif No :"_s, 0, 2);
    g->addWidget(no, 0, 3);

    auto *tip = new QComboBox(panel);
    named(tip, u"TEKLIF_TIPI"_s);
    m_binder->bindLookup(tip, u"TEKLIF_TIPI"_s, dm()->Tbl_Teklif_Tipi, u"TEKLIF_TIPI"_s, u"TEKLIF_TIPI"_s);
    auto *tipEkle = new QPushButton(u"Ekle"_s, panel);
    tipEkle->setObjectName(u"Ekle (Tip)"_s);
    connect(tipEkle, &QPushButton::clicked, this, &TFrm_Teklif::tipEkle);
    label(u"Teklif Tipi :"_s, 0, 4);
    auto *tipRow = new QHBoxLayout;
    tipRow->addWidget(tip, 1);
    tipRow->addWidget(tipEkle);
    g->addLayout(tipRow, 0, 5);

    m_customer = new QComboBox(panel);
    named(m_customer, u"CARI_KART_ID"_s);
    m_customer->setMinimumWidth(260);
    m_binder->bindLookup(m_customer, u"CARI_KART_ID"_s, dm()->Tbl_Lkp_Cari, u"ID"_s, u"UNVANI"_s);
    auto *sec = new QPushButton(u"Seç"_s, panel);
    auto *kart = new QPushButton(u"Kart"_s, panel);
    auto *ekle = new QPushButton(u"Ekle"_s, panel);
    sec->setObjectName(u"Seç"_s);
    kart->setObjectName(u"Kart"_s);
    ekle->setObjectName(u"Ekle (Müşteri)"_s);
    connect(sec, &QPushButton::clicked, this, &TFrm_Teklif::musteriSec);
    connect(kart, &QPushButton::clicked, this, &TFrm_Teklif::musteriKart);
    connect(ekle, &QPushButton::clicked, this, &TFrm_Teklif::musteriEkle);
    m_changeCommands << sec << kart << ekle << tipEkle;
    m_notesMarker = new QLabel(u"Notu Var !"_s, panel);
    m_notesMarker->setStyleSheet(u"color: red; font-weight: bold;"_s);
    m_notesMarker->setCursor(Qt::PointingHandCursor);
    m_notesMarker->setVisible(false);
    m_notesMarker->installEventFilter(this);
    label(u"Müşteri Adı/Ünvanı :"_s, 1, 0);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(m_customer, 1);
    customerRow->addWidget(sec);
    customerRow->addWidget(kart);
    customerRow->addWidget(ekle);
    customerRow->addWidget(m_notesMarker);
    g->addLayout(customerRow, 1, 1, 1, 5);

    auto *ilgili = new QLineEdit(panel);
    m_binder->bindText(qobject_cast<QLineEdit *>(named(ilgili, u"ONLARDAN_ILGILI"_s)), u"ONLARDAN_ILGILI"_s);
    label(u"Müşteri İlgili :"_s, 2, 0);
    g->addWidget(ilgili, 2, 1);

    QStringList names;
    Application::guarded([&] { names = Rights::userNames(); });
    auto *temsilci = new QComboBox(panel);
    m_binder->bindCombo(qobject_cast<QComboBox *>(named(temsilci, u"SATIS_TEMSILCISI"_s)), u"SATIS_TEMSILCISI"_s,
                        names);
    label(u"Satış Temsilcisi :"_s, 2, 2);
    g->addWidget(temsilci, 2, 3);
    m_adminOnly << temsilci;

    auto *durum = new QComboBox(panel);
    durum->setStyleSheet(u"QComboBox { color: blue; font-weight: bold; }"_s);
    m_binder->bindCombo(qobject_cast<QComboBox *>(named(durum, u"TEKLIF_SON_DURUM"_s)), u"TEKLIF_SON_DURUM"_s,
                        kStatuses);
    label(u"Teklif Durumu :"_s, 2, 4);
    g->addWidget(durum, 2, 5);
    m_adminOnly << durum;

    auto *konu = new QLineEdit(panel);
    m_binder->bindText(qobject_cast<QLineEdit *>(named(konu, u"TEKLIFIN_KONUSU"_s)), u"TEKLIFIN_KONUSU"_s);
    label(u"Teklifin Konusu :"_s, 3, 0);
    g->addWidget(konu, 3, 1, 1, 3);

    auto *para = new QComboBox(panel);
    m_binder->bindLookup(qobject_cast<QComboBox *>(named(para, u"PARA_BIRIMI"_s)), u"PARA_BIRIMI"_s,
                         dm()->Tbl_Doviz_Lkp, u"KOD"_s, QStringList{u"KOD"_s, u"TANIM"_s});
    auto *kur = new ui::NumberEdit(panel);
    m_binder->bindNumber(qobject_cast<ui::NumberEdit *>(named(kur, u"UYGULANAN_KUR"_s)), u"UYGULANAN_KUR"_s,
                         &rateStyle());
    auto *gunluk = new QPushButton(u"Günlük Kur"_s, panel);
    gunluk->setObjectName(u"Günlük Kur"_s);
    connect(gunluk, &QPushButton::clicked, this, &TFrm_Teklif::gunlukKur);
    label(u"Para Birimi :"_s, 3, 4);
    g->addWidget(para, 3, 5);
    label(u"Uygulanan Kur :"_s, 4, 4);
    auto *kurRow = new QHBoxLayout;
    kurRow->addWidget(kur, 1);
    kurRow->addWidget(gunluk);
    g->addLayout(kurRow, 4, 5);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    return panel;
}

void TFrm_Teklif::buildLineGrids()
{
    const NumberStyle *doc = &dm()->styles.documentCurrency;
    const NumberStyle *money = &dm()->styles.money;
    const NumberStyle *qty = &dm()->styles.quantity;
    const auto left = [](ui::GridColumn c) {
        c.band = ui::GridBand::Left;
        return c;
    };
    // The lines stay in SIRA order (the move commands rely on it); Enter walks the inputs.
    const auto lineGrid = [this](const QString &name) {
        auto *g = new ui::DataGrid(this);
        g->setObjectName(name);
        g->setSortingEnabled(false);
        g->setFilterRowEnabled(false);
        g->setGroupingEnabled(false);
        g->setEnterMovesToNextCell(true);
        g->setDataset(dm()->Tbl_Teklif_Satir);
        return g;
    };
    // "Kodu" and "Ürün / Hizmet Adı": their "…" adds a line from the product selector.
    const auto product = [this](const QString &field, const QString &caption, int width) {
        ui::GridColumn c = column(field, caption, width, true);
        c.ellipsis = [this] { urunSecici(); };
        if (field == u"STOK_KODU"_s) {
            c.footer = ui::GridFooter::Count;
            c.footerFormat = u"Satır: ,0"_s;
        }
        return c;
    };
    const auto productColumns = [&] {
        return QList<ui::GridColumn>{product(u"STOK_KODU"_s, u"Kodu"_s, 90),
                                     product(u"STOK_ADI"_s, u"Ürün / Hizmet Adı"_s, 200),
                                     column(u"MIKTAR"_s, u"Miktar"_s, 70, true, styled(qty)),
                                     column(u"BIRIM"_s, u"Birim"_s, 50, true)};
    };

    m_sales = lineGrid(QString::fromLatin1(kLayoutSales));
    ui::GridColumn kar = column(u"KAR_ORANI"_s, u"Kar Oranı%"_s, 70, true, pattern(u",0.00 ;-,0.00 "_s));
    kar.deleteEmpties = true;
    ui::GridColumn currency = column(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 60, true);
    currency.pickList = {dm()->Tbl_Doviz_Lkp, u"KOD"_s, {u"KOD"_s, u"TANIM"_s}};
    ui::GridColumn notes = column(u"NOTLAR"_s, u"Notlar"_s, 150, true);
    notes.popupHeight = 300;
    QList<ui::GridColumn> cols = productColumns();
    cols[0] = left(cols[0]);
    cols[1] = left(cols[1]);
    cols << column(u"BIRIM_FIYAT"_s, u"Birim Fiyat"_s, 95, true, styled(doc))
         << sum(column(u"TUTAR"_s, u"Tutar"_s, 100, false, styled(doc)))
         << column(u"KDV_ORANI"_s, u"K.D.V. %"_s, 55, true, pattern(u",0"_s))
         << column(u"ISK_1"_s, u"İsk.% 1"_s, 55, true, pattern(u",0.00"_s))
         << column(u"ISK_2"_s, u"İsk.%2"_s, 55, true, pattern(u",0.00"_s))
         << column(u"ISK_3"_s, u"İsk.%3"_s, 55, true, pattern(u",0.00"_s))
         << column(u"ISK_4"_s, u"Alt İsk.%"_s, 60, false, pattern(u",0.00"_s)) << kar
         << sum(column(u"KDV_MATRAH"_s, u"KDV Matrah"_s, 100, false, styled(doc)))
         << sum(column(u"SATIR_TOPLAM"_s, u"Satır Toplam"_s, 100, false, styled(doc))) << currency
         << column(u"STOK_FIYAT"_s, u"Ürün Fiyat"_s, 90, true, styled(money))
         << column(u"KUR"_s, u"Döviz Kuru"_s, 80, true, pattern(u",0.0000"_s));
    for (int n = 1; n <= 6; ++n) {
        ui::GridColumn c = column(u"OZEL_ALAN_%1"_s.arg(n), u"Özel Alan %1"_s.arg(n), 90, true);
        c.visible = false;
        cols << c;
    }
    cols << column(u"BIRIM_AGIRLIK"_s, u"Birim Ağırlık"_s, 80, true, pattern(u",0.0000;-,0.0000"_s))
         << sum(column(u"TOPLAM_AGIRLIK"_s, u"Toplam Ağırlık"_s, 90, false, pattern(u",0.0000;-,0.0000"_s)),
                u",0.0000"_s)
         << notes << column(u"BIRIM_KAR"_s, u"Birim Kar"_s, 90, true, styled(doc))
         << sum(column(u"TOPLAM_KAR"_s, u"Toplam Kar"_s, 100, false, styled(doc)))
         << column(u"SATIR_ISK"_s, u"İskonto Tutarı"_s, 90, true, styled(money))
         << column(u"ISK_TUTAR"_s, u"İskonto Toplam"_s, 90, false, styled(doc));
    m_sales->setColumns(cols);

    m_cost = lineGrid(QString::fromLatin1(kLayoutCost));
    m_cost->setColumns(productColumns()
                       << column(u"MALIYET_FIYAT"_s, u"Alış Fiyatı"_s, 90, true, styled(doc))
                       << sum(column(u"MALIYET_TUTAR"_s, u"Maliyet Tutarı"_s, 100, false, styled(doc)))
                       << column(u"MALIYET_ISK_ORAN"_s, u"İsk.%"_s, 55, true, pattern(u",0.00"_s))
                       << column(u"MALIYET_NET_FIYAT"_s, u"Net Fiyat"_s, 90, false, styled(doc)));

    m_labour = lineGrid(u"Iscilik"_s);
    m_labour->setColumns(productColumns()
                         << column(u"ISCILIK_BIRIM_FIYAT"_s, u"İşçilik Fiyat"_s, 90, true, styled(doc))
                         << sum(column(u"ISCILIK_TUTAR"_s, u"İşçilik Tutar"_s, 100, false, styled(doc))));
}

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
    const QStringList captions = {u"Alış Fiyatı   :"_s, u"Liste Fiyatı :"_s, u"Satış Fiyatı :"_s};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(captions[i], box));
        info->prices[i] = new QLabel(box);
        info->prices[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(info->prices[i], 1);
        v->addLayout(row);
    }
    auto *last = new QLabel(u"Ürüne ait firmaya  verilen son teklif bilgisi"_s, box);
    last->setWordWrap(true);
    last->setStyleSheet(u"color: #1f4e8c;"_s);
    v->addWidget(last);
    for (auto [caption, target] : {std::pair{u"Tarih   :"_s, &info->lastDate}, std::pair{u"Miktar :"_s, &info->lastQuantity},
                                   std::pair{u"Fiyat   :"_s, &info->lastPrice}}) {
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
        doviz->setMenu(menu);
        v->addWidget(doviz);
    }
    v->addStretch();
    return box;
}

QWidget *TFrm_Teklif::buildSalesTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    auto *commands = new QHBoxLayout;
    commands->setSpacing(2);
    // Eight commands in one row of the fixed-size window: compact buttons.
    const auto command = [&](const QString &caption, void (TFrm_Teklif::*slot)()) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        b->setFont(f);
        b->setStyleSheet(u"QPushButton { padding: 3px 4px; }"_s);
        b->setMinimumWidth(QFontMetrics(f).horizontalAdvance(caption) + 12);
        connect(b, &QPushButton::clicked, this, slot);
        commands->addWidget(b);
        m_changeCommands << b;
        return b;
    };
    command(u"Ürün/Hizmet Ekle"_s, &TFrm_Teklif::urunEkle);
    command(u"Boş Teklif Satırı Ekle"_s, &TFrm_Teklif::bosSatirEkle);
    command(u"Stok Paket Ekle"_s, &TFrm_Teklif::stokPaketEkle);
    command(u"Teklif Satırı Sil"_s, &TFrm_Teklif::satirSil);
    command(u"Satır Kopyala"_s, &TFrm_Teklif::satirKopyala);
    command(u"Satır Aşağı"_s, &TFrm_Teklif::satirAsagi);
    command(u"Satır Yukarı"_s, &TFrm_Teklif::satirYukari);
    command(u"Kolon Gizle/Göster"_s, &TFrm_Teklif::kolonGizleGoster);
    commands->addStretch();
    v->addLayout(commands);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_sales, 1);
    middle->addWidget(buildInfoBox(true));
    v->addLayout(middle, 1);

    // Totals: the four sums are the database's; discount and rounding are typed.
    auto *totals = new QGridLayout;
    const auto total = [&](const QString &caption, const QString &field, int row, int col, bool editable,
                           const NumberStyle *style) {
        auto *e = new ui::NumberEdit(page);
        e->setObjectName(field);
        m_binder->bindNumber(e, field, style);
        e->setReadOnly(!editable);
        if (!editable) {
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet(u"background: #f3f3f3; font-weight: bold;"_s);
        } else {
            m_enterMoves << e;
        }
        if (!caption.isEmpty())
            totals->addWidget(new QLabel(caption, page), row, col);
        totals->addWidget(e, row, col + 1);
        return e;
    };
    const NumberStyle *doc = &dm()->styles.documentCurrency;
    total(u"Toplam :"_s, u"TOPLAM"_s, 0, 4, false, doc);
    total(u"İskonto Toplam :"_s, u"ISKONTO_TOPLAM"_s, 1, 4, false, doc);
    total(u"KDV Toplam :"_s, u"KDV_TOPLAM"_s, 2, 4, false, doc);
    total(u"Genel Toplam :"_s, u"GENEL_TOPLAM"_s, 3, 4, false, doc);
    totals->addWidget(new QLabel(u"Alt İskonto :"_s, page), 0, 0);
    auto *discount = new QHBoxLayout;
    auto *rate = new ui::NumberEdit(page);
    rate->setObjectName(u"DIP_ISKONTO_ORANI"_s);
    m_binder->bindNumber(rate, u"DIP_ISKONTO_ORANI"_s, &percentStyle());
    auto *amount = new ui::NumberEdit(page);
    amount->setObjectName(u"DIP_ISKONTO"_s);
    m_binder->bindNumber(amount, u"DIP_ISKONTO"_s, doc);
    m_enterMoves << rate << amount;
    discount->addWidget(rate);
    discount->addWidget(amount);
    totals->addLayout(discount, 0, 1);
    total(u"Yuvarla :"_s, u"YUVARLA"_s, 1, 0, true, doc);
    totals->setColumnStretch(2, 1);
    v->addLayout(totals);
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
        if (!editable) {
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet(u"background: #f3f3f3; font-weight: bold;"_s);
        } else {
            m_enterMoves << e;
        }
        g->addWidget(new QLabel(caption, group), i / 3, (i % 3) * 2);
        g->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    left->addWidget(group);
    h->addLayout(left, 1);
    h->addWidget(buildInfoBox(false));
    return page;
}

QWidget *TFrm_Teklif::buildLabourTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(m_labour);
    return page;
}

QWidget *TFrm_Teklif::buildDetailTab()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    g->setVerticalSpacing(3);
    int row = 0;
    const auto add = [&](const QString &caption, QWidget *w, int col = 0, int span = 1) {
        g->addWidget(new QLabel(caption, page), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    const auto textField = [&](const QString &field) {
        auto *e = new QLineEdit(page);
        e->setObjectName(field);
        m_binder->bindText(e, field);
        m_enterMoves << e;
        return e;
    };
    const auto dateField = [&](const QString &field) {
        auto *e = new ui::DateEdit(page);
        e->setObjectName(field);
        m_binder->bindDate(e, field);
        m_enterMoves << e;
        return e;
    };
    const auto moneyField = [&](const QString &field) {
        auto *e = new ui::NumberEdit(page);
        e->setObjectName(field);
        m_binder->bindNumber(e, field, &dm()->styles.money);
        m_enterMoves << e;
        return e;
    };

    add(u"Ödeme Şekli:"_s, textField(u"ODEME"_s), 0, 3);
    add(u"Proje Adı :"_s, textField(u"PROJE_ADI"_s), 4);
    ++row;
    auto *teslim = new QHBoxLayout;
    teslim->addWidget(textField(u"TESLIM_SURESI"_s), 1);
    teslim->addWidget(dateField(u"TESLIM_TARIHI"_s));
    g->addWidget(new QLabel(u"Teslim Süresi :"_s, page), row, 0);
    g->addLayout(teslim, row, 1, 1, 3);
    auto *talep = new QComboBox(page);
    talep->setObjectName(u"GONDERIM_SEKLI"_s);
    m_binder->bindCombo(talep, u"GONDERIM_SEKLI"_s,
                        {u"BEKLEMEDE"_s, u"TELEFON"_s, u"FAKS"_s, u"E-POSTA"_s, u"ZİYARET"_s, u"KARGO"_s, u"DİĞER"_s});
    m_enterMoves << talep;
    add(u"Teklif Talep Şekli :"_s, talep, 4);
    ++row;
    add(u"Teslim Yeri :"_s, textField(u"TESLIM_YERI"_s), 0, 3);
    auto *oncelik = new QComboBox(page);
    oncelik->setObjectName(u"ONCELIK_DUZEYI"_s);
    m_binder->bindCombo(oncelik, u"ONCELIK_DUZEYI"_s,
                        {u"Çok Önemli"_s, u"Önemli"_s, u"Normal"_s, u"Az Önemli"_s, u"Önemsiz"_s});
    m_enterMoves << oncelik;
    add(u"Öncelik Düzeyi :"_s, oncelik, 4);
    ++row;
    add(u"Teslim Şekli :"_s, textField(u"TESLIM_SEKLI"_s), 0, 3);
    auto *olasilik = new QSpinBox(page);
    olasilik->setObjectName(u"GERCEKLESME_OLASILIK"_s);
    olasilik->setRange(0, 100);
    m_binder->bindSpin(olasilik, u"GERCEKLESME_OLASILIK"_s, true);
    m_enterMoves << olasilik;
    add(u"Teklif Olasılık % :"_s, olasilik, 4);
    ++row;
    add(u"Opsiyon Süresi:"_s, textField(u"OPSIYON"_s), 0, 3);
    ++row;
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
    static const NumberStyle passed = fixedStyle(u",0 Gün Geçti"_s, 0);
    m_binder->bindNumber(gecen, u"GECEN_GUN"_s, &passed);
    gecen->setReadOnly(true);
    gecen->setFocusPolicy(Qt::NoFocus);
    gecerlilik->addWidget(gecen);
    g->addWidget(new QLabel(u"Geçerlilik Süresi :"_s, page), row, 0);
    g->addLayout(gecerlilik, row, 1, 1, 3);
    ++row;
    m_remind = new QCheckBox(u"Teklifi Hatırlat"_s, page);
    m_remind->setObjectName(u"ANIMSAT"_s);
    m_binder->bindCheck(m_remind, u"ANIMSAT"_s);
    m_enterMoves << m_remind;
    m_reminderDate = dateField(u"HATIRLATMA"_s);
    g->addWidget(m_remind, row, 0);
    g->addWidget(m_reminderDate, row, 1);
    ++row;

    auto *kabul = new QGroupBox(u" Teklif Kabul Bilgisi "_s, page);
    auto *kg = new QGridLayout(kabul);
    kg->addWidget(new QLabel(u"Kabul Tarihi :"_s, kabul), 0, 0);
    kg->addWidget(dateField(u"KABUL_TARIHI"_s), 0, 1);
    kg->addWidget(new QLabel(u"Kabul Eden :"_s, kabul), 1, 0);
    kg->addWidget(textField(u"KABUL_EDEN"_s), 1, 1);
    g->addWidget(kabul, row, 0, 1, 2);

    auto *onay = new QGroupBox(u" Teklif Onay Bilgisi "_s, page);
    onay->setObjectName(u"Teklif Onay Bilgisi"_s);
    auto *og = new QGridLayout(onay);
    og->addWidget(new QLabel(u"Onay Tarihi :"_s, onay), 0, 0);
    og->addWidget(dateField(u"ONAY_TARIHI"_s), 0, 1);
    og->addWidget(new QLabel(u"Onaylayan :"_s, onay), 1, 0);
    auto *onaylayan = new QComboBox(onay);
    onaylayan->setObjectName(u"ONAYLAYAN"_s);
    QStringList names{QString()};
    if (auto *temsilci = findChild<QComboBox *>(u"SATIS_TEMSILCISI"_s))
        for (int i = 1; i < temsilci->count(); ++i)
            names << temsilci->itemText(i);
    m_binder->bindCombo(onaylayan, u"ONAYLAYAN"_s, names);
    m_enterMoves << onaylayan;
    og->addWidget(onaylayan, 1, 1);
    g->addWidget(onay, row, 2, 1, 2);
    m_adminOnly << onay;

    auto *sozlesme = new QGroupBox(u"Sözleşme "_s, page);
    auto *sg = new QGridLayout(sozlesme);
    sg->addWidget(new QLabel(u"Sözleşme No :"_s, sozlesme), 0, 0);
    sg->addWidget(textField(u"SOZLESME_NO"_s), 0, 1);
    sg->addWidget(new QLabel(u"Sözleşme Tarihi :"_s, sozlesme), 1, 0);
    sg->addWidget(dateField(u"SOZLESME_TARIHI"_s), 1, 1);
    auto *yazdir = new QPushButton(u"Sözleşme Yazdır"_s, sozlesme);
    yazdir->setObjectName(u"Sözleşme Yazdır"_s);
    auto *tasarla = new QPushButton(u"Sözleşme Tasarla"_s, sozlesme);
    tasarla->setObjectName(u"Sözleşme Tasarla"_s);
    connect(yazdir, &QPushButton::clicked, this, [this] { this->sozlesme(false); });
    connect(tasarla, &QPushButton::clicked, this, [this] { this->sozlesme(true); });
    sg->addWidget(yazdir, 2, 0);
    sg->addWidget(tasarla, 2, 1);
    g->addWidget(sozlesme, row, 4, 1, 2);
    ++row;

    auto *masraf = new QGroupBox(u"Yurt Dışı Teklif"_s, page);
    auto *mg = new QGridLayout(masraf);
    mg->addWidget(new QLabel(u"Nakliye Bedeli :"_s, masraf), 0, 0);
    mg->addWidget(moneyField(u"NAKLIYE"_s), 0, 1);
    mg->addWidget(new QLabel(u"Sigorta Bedeli :"_s, masraf), 0, 2);
    mg->addWidget(moneyField(u"SIGORTA"_s), 0, 3);
    mg->addWidget(new QLabel(u"Masraflar :"_s, masraf), 0, 4);
    mg->addWidget(moneyField(u"MASRAF"_s), 0, 5);
    g->addWidget(masraf, row, 0, 1, 6);
    ++row;
    auto *banka = new QPlainTextEdit(page);
    banka->setObjectName(u"BANKA_BILGILERI"_s);
    banka->setMaximumHeight(70);
    m_binder->bindMemo(banka, u"BANKA_BILGILERI"_s);
    m_enterMoves << banka;
    add(u"Banka Bilgileri :"_s, banka, 0, 5);
    g->setRowStretch(row + 1, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

QWidget *TFrm_Teklif::field(const QString &column) const { return findChild<QWidget *>(column); }

QStringList TFrm_Teklif::lastPriceTexts() const
{
    const InfoBox *b = m_infoBoxes.value(0);
    return b ? QStringList{b->lastDate->text(), b->lastQuantity->text(), b->lastPrice->text()} : QStringList{};
}

// ---- showing and closing ----

void TFrm_Teklif::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QWidget *p = parentWidget())
        move(p->window()->geometry().center() - rect().center());
    m_numberAtShowing = m_ds->currentRow() >= 0 ? text(m_ds->value(u"EVRAK_NO"_s)) : QString();
    m_tabs->setCurrentIndex(0);
    if (m_mode == View)
        applyViewMode();
    Application::guarded([&] {
        applyStyles();
        Dataset *notes = dm()->Tbl_Cari_Notlar;
        notes->close();
        notes->open();
        updateNotesMarker();
        applyCustomColumns();
        m_idAtShowing = m_ds->value(u"ID"_s);
        if (!m_ds->value(u"REVIZYON_ID"_s).isNull()) {
            m_revizyonlar->setEnabled(true);
            m_revisionMarker->setVisible(true);
        }
        Dataset *lines = dm()->Tbl_Teklif_Satir;
        if (lines->isActive() && !lines->isEmpty())
            lines->first();
    });
    m_options->applyCustomFields();
    if (!ui::Keyboard::shiftHeld()) {
        m_sales->restoreLayoutFromSettings(QString::fromLatin1(kLayoutSales));
        m_cost->restoreLayoutFromSettings(QString::fromLatin1(kLayoutCost));
        m_options->grid()->restoreLayoutFromSettings(QString::fromLatin1(kLayoutOptions));
    }
    updateReminderDate();
    applyRights();
    m_customerBefore = m_ds->value(u"CARI_KART_ID"_s);
    m_binder->refresh();
    onLineChanged();
    m_blink->start();
    focusCustomer();
}

void TFrm_Teklif::applyStyles()
{
    dm()->Para_Doviz_Ondalik();
    dm()->Para_Ondalik();
    m_binder->refresh();
    for (ui::DataGrid *g : {m_sales, m_cost, m_labour})
        g->refreshDisplay();
}

void TFrm_Teklif::applyViewMode()
{
    for (Dataset *d : viewLocked())
        d->setReadOnly(true);
    m_binder->setReadOnly(true);
    for (QWidget *w : std::as_const(m_changeCommands))
        w->setEnabled(false);
    m_options->setReadOnly(true);
    m_plan->setReadOnly(true);
    m_texts->setReadOnly(true);
    m_progress->setReadOnly(true);
    m_files->setReadOnly(true);
    m_pictures->setReadOnly(true);
    // The column chooser and the price information stay available.
    if (auto *chooser = findChild<QPushButton *>(u"Kolon Gizle/Göster"_s))
        chooser->setEnabled(false);
}

void TFrm_Teklif::applyRights()
{
    const bool admin = Rights::isAdministrator();
    for (QWidget *w : std::as_const(m_adminOnly))
        w->setEnabled(admin);
}

void TFrm_Teklif::applyCustomColumns()
{
    Dataset *t = dm()->Tbl_Tanimlar;
    if (!t->isActive())
        t->open();
    for (int n = 1; n <= 6; ++n) {
        const QString field = u"OZEL_ALAN_%1"_s.arg(n);
        const bool shown = !t->isEmpty() && t->value(u"OZEL_ALAN_VISIBLE_%1"_s.arg(n)).toString() == u"True"_s;
        m_sales->setColumnCaption(field, shown ? t->value(u"OZEL_ALAN_LABEL_%1"_s.arg(n)).toString()
                                               : u"Özel Alan %1"_s.arg(n));
        m_sales->setColumnVisible(field, shown);
    }
}

void TFrm_Teklif::reject()
{
    // Escape would lose or keep a whole quotation by accident: only the two commands close.
}

void TFrm_Teklif::close(int result)
{
    m_closing = true;
    done(result);
}

void TFrm_Teklif::done(int r)
{
    if (!m_closing)
        return;
    m_blink->stop();
    refreshQuotationList();
    Application::guarded([&] { dm()->Tbl_Cari_Notlar->close(); });
    m_sales->clearFilter();
    if (!ui::Keyboard::shiftHeld()) {
        m_sales->storeLayoutToSettings(QString::fromLatin1(kLayoutSales));
        m_cost->storeLayoutToSettings(QString::fromLatin1(kLayoutCost));
        m_options->grid()->storeLayoutToSettings(QString::fromLatin1(kLayoutOptions));
    }
    Application::guarded([&] {
        for (Dataset *d : {dm()->Tbl_Doviz_Lkp, dm()->Tbl_Lkp_Cari, dm()->Tbl_Teklif_Tipi, m_ds, dm()->Tbl_TResim,
                           dm()->Tbl_Teklif_Satir, dm()->Tbl_Teklif_Opsiyon, dm()->Tbl_Dosyalar, dm()->Tbl_Odeme_Plani,
                           dm()->Tbl_Teklif_Urun_Fiyat, dm()->Tbl_Tanimlar}) {
            if (d->isEditing())
                d->cancel();
            d->close();
        }
        if (Frm_DataModule_Firma && Frm_DataModule_Firma->isConnected())
            Frm_DataModule_Firma->Tbl_Kullanici->close();
    });
    if (m_mode == View)
        for (Dataset *d : viewLocked())
            d->setReadOnly(false);
    QDialog::done(r);
}

void TFrm_Teklif::refreshQuotationList()
{
    Application::guarded([&] {
        Dataset *list = dm()->Tbl_Teklif_Liste;
        if (list->isActive())
            list->requery();
    });
}

// ---- saving ----

void TFrm_Teklif::postPendingHeader()
{
    // A window that writes lines reads the header's values; they must be stored first.
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
    });
}

bool TFrm_Teklif::prepareAdd()
{
    if (!prepareCommand())
        return false;
    if (m_lines->requireCustomer(this))
        return true;
    focusCustomer();
    return false;
}

bool TFrm_Teklif::requireLines()
{
    if (m_lines->hasLines())
        return true;
    ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Kayıt bulunamadı !"_s, ui::Icon::Warning);
    return false;
}

bool TFrm_Teklif::prepareCommand()
{
    if (m_mode == View)
        return false;
    m_binder->commit();
    return true;
}

void TFrm_Teklif::kaydet()
{
    if (!prepareCommand())
        return;
    bool saved = false;
    m_texts->commit();
    Application::guarded([&] {
        m_ds->edit();
        m_ds->post();
        const QString number = text(m_ds->value(u"EVRAK_NO"_s));
        if (number != m_numberAtShowing) {
            // On the secondary transaction: this opening's own uncommitted rows are not seen.
            Dataset *tmp = dm()->Tbl_Temp;
            tmp->close();
            tmp->setSelectSql(u"select evrak_no from Teklif where evrak_no=:p1"_s);
            tmp->setParam(u"p1"_s, number);
            tmp->open();
            const bool taken = !tmp->isEmpty();
            tmp->close();
            if (taken) {
                ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Teklif No Daha Önce Kullanıldı !"_s,
                                                ui::Icon::Information);
                if (QWidget *no = field(u"EVRAK_NO"_s))
                    no->setFocus();
                return;
            }
        }
        if (m_mode == New && !number.isEmpty() && dm()->advanceTeklifNo(number))
            dm()->Tr_Tanim.commitRetaining();
        m_sales->setUpdatesEnabled(false);
        for (Dataset *d : {m_ds, dm()->Tbl_Teklif_Satir, dm()->Tbl_TResim, dm()->Tbl_Teklif_Opsiyon,
                           dm()->Tbl_Dosyalar, dm()->Tbl_Odeme_Plani})
            if (d->isActive() && d->isEditing())
                d->post();
        dm()->IBTransaction.commitRetaining();
        m_sales->setUpdatesEnabled(true);
        saved = true;
    });
    m_sales->setUpdatesEnabled(true);
    if (saved)
        close(QDialog::Accepted);
}

void TFrm_Teklif::vazgec()
{
    Application::guarded([&] {
        for (Dataset *d : {dm()->Tbl_Teklif_Satir, dm()->Tbl_Teklif_Opsiyon, dm()->Tbl_Odeme_Plani,
                           dm()->Tbl_TResim, dm()->Tbl_Dosyalar, m_ds})
            if (d->isActive() && d->isEditing())
                d->cancel();
    });
    // Undoes every row written since the last commit, the new header included.
    Application::guarded([&] { dm()->IBTransaction.rollbackRetaining(); });
    close(QDialog::Rejected);
}

// ---- header reactions ----

void TFrm_Teklif::onFieldEdited(const QString &f)
{
    Dataset *lines = dm()->Tbl_Teklif_Satir;
    if (!m_ds->isActive() || !lines->isActive())
        return;
    Application::guarded([&] {
        if (f == u"CARI_KART_ID"_s) {
            m_lines->customerChanged();
            m_customerBefore = m_ds->value(u"CARI_KART_ID"_s);
            updateNotesMarker();
        } else if (f == u"PARA_BIRIMI"_s) {
            m_lines->currencyChanged();
            applyStyles();
        } else if (f == u"UYGULANAN_KUR"_s) {
            m_lines->rateChanged();
        } else if (f == u"TARIH"_s) {
            m_lines->dateChanged();
        } else if (f == u"ANIMSAT"_s) {
            const bool on = m_ds->value(u"ANIMSAT"_s).toString() == u"True"_s;
            m_ds->setValue(u"HATIRLATMA"_s, on ? QVariant(QDate::currentDate()) : QVariant());
        } else if (f == u"DIP_ISKONTO_ORANI"_s || f == u"DIP_ISKONTO"_s) {
            m_lines->headerInputChanged(DocumentLines::HeaderInput::Discount);
        } else if (f == u"YUVARLA"_s) {
            m_lines->headerInputChanged(DocumentLines::HeaderInput::Rounding);
        } else if (f == u"M_NAKLIYE"_s || f == u"M_GENEL_GIDER"_s || f == u"M_ISCILIK"_s) {
            m_lines->headerInputChanged(DocumentLines::HeaderInput::CostExtras);
        }
    });
    if (m_ds->isEditing() && m_ds->isActive()) {
        // Every other edit is posted (and re-read, with what the database derives from it)
        // at once, so the totals that line posts bring back are never held up by an open
        // header edit.
        Application::guarded([&] { m_ds->post(); });
    }
    updateReminderDate();
    m_binder->refresh();
}

void TFrm_Teklif::updateReminderDate()
{
    const bool on = m_ds->isActive() && m_ds->currentRow() >= 0 &&
                    m_ds->value(u"ANIMSAT"_s).toString() == u"True"_s;
    m_reminderDate->setEnabled(on);
}

void TFrm_Teklif::updateNotesMarker()
{
    Dataset *notes = dm()->Tbl_Cari_Notlar;
    const QVariant customer = m_ds->isActive() && m_ds->currentRow() >= 0 ? m_ds->value(u"CARI_KART_ID"_s) : QVariant();
    m_customerHasNotes = false;
    if (notes->isActive() && !customer.isNull() && notes->locate(u"ID"_s, customer))
        m_customerHasNotes = !notes->value(u"NOTLAR"_s).isNull();
    m_notesMarker->setVisible(m_customerHasNotes);
}

void TFrm_Teklif::blink()
{
    if (m_customerHasNotes)
        m_notesMarker->setVisible(!m_notesMarker->isVisible());
    if (m_ds->isActive() && m_ds->currentRow() >= 0 && !m_ds->value(u"REVIZYON_ID"_s).isNull())
        m_revisionMarker->setVisible(!m_revisionMarker->isVisible());
}

void TFrm_Teklif::focusCustomer() { m_customer->setFocus(); }

void TFrm_Teklif::focusLineCode()
{
    m_tabs->setCurrentIndex(0);
    m_sales->setFocus();
    if (QTableView *v = m_sales->view(ui::GridBand::Left)) {
        const int c = m_sales->proxyModel()->columnOf(u"STOK_KODU"_s);
        const QModelIndex i = v->currentIndex();
        if (c >= 0 && i.isValid())
            v->setCurrentIndex(v->model()->index(i.row(), c));
        v->setFocus();
    }
}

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

void TFrm_Teklif::onLineChanged()
{
    updateProfit();
    Dataset *lines = dm()->Tbl_Teklif_Satir;
    const bool any = lines->isActive() && lines->currentRow() >= 0;
    const auto value = [&](const QString &f) { return any ? lines->value(f) : QVariant(); };
    const NumberStyle &money = dm()->styles.money;
    const QString fields[3] = {u"ALIS_FIYAT"_s, u"LISTE_FIYAT"_s, u"SATIS_FIYAT"_s};
    // The last price is asked again only when the focused line's product or customer
    // changes, not after every cell edit of the same line.
    const QString key = any ? u"%1/%2/%3"_s.arg(value(u"ID"_s).toString(), value(u"STOK_KART_ID"_s).toString(),
                                                  value(u"CARI_KART_ID"_s).toString())
                            : QString();
    if (any && !lines->isEditing() && key != m_lastPriceKey) {
        m_lastPriceKey = key;
        m_lastPrice = QStringList(3);
        Application::guarded([&] {
            dm()->Son_Fiyat(Rights::yonetici(), Rights::fullName());
            Dataset *p = dm()->Tbl_Teklif_Urun_Fiyat;
            if (p->isActive() && !p->isEmpty()) {
                p->first();
                m_lastPrice[0] = p->value(u"TARIH"_s).toDate().toString(u"dd.MM.yyyy"_s);
                m_lastPrice[1] = dm()->styles.quantity.display(p->value(u"MIKTAR"_s).toDouble()) + u' ' +
                                 text(p->value(u"BIRIM"_s));
                m_lastPrice[2] = money.display(p->value(u"BIRIM_FIYAT"_s).toDouble()) + u' ' +
                                 text(p->value(u"TEKLIF_PARA_BIRIMI"_s));
            }
        });
    } else if (!any) {
        m_lastPriceKey.clear();
        m_lastPrice = {};
    }
    const QStringList &last = m_lastPrice;
    for (InfoBox *b : std::as_const(m_infoBoxes)) {
        b->name->setText(text(value(u"STOK_ADI"_s)));
        for (int i = 0; i < 3; ++i) {
            const QVariant v = value(fields[i]);
            b->prices[i]->setText(v.isNull() ? QString()
                                             : money.display(v.toDouble()) + u' ' + text(value(fields[i] + u"_DOVIZ"_s)));
        }
        b->lastDate->setText(last.value(0));
        b->lastQuantity->setText(last.value(1).trimmed());
        b->lastPrice->setText(last.value(2).trimmed());
    }
}

bool TFrm_Teklif::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_notesMarker) {
            notuVar();
            return true;
        }
        if (watched == m_revisionMarker) {
            revizyonlar();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // A combo's open list takes Enter as a choice.
            auto *combo = qobject_cast<QComboBox *>(watched);
            if (!(combo && combo->view() && combo->view()->isVisible())) {
                focusNextChild();
                return true;
            }
        }
        if (watched == m_customer && key->key() == Qt::Key_Delete && m_mode != View) {
            Application::guarded([&] {
                m_ds->setValue(u"CARI_KART_ID"_s, QVariant());
                onFieldEdited(u"CARI_KART_ID"_s);
            });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- header commands ----

void TFrm_Teklif::musteriSec()
{
    if (!prepareCommand())
        return;
    TFrm_Cari_Sec::target = TFrm_Cari_Sec::Quotation;
    TFrm_Cari_Sec::position = mapToGlobal(QPoint(0, 0));
    const QVariant before = m_ds->value(u"CARI_KART_ID"_s);
    {
        TFrm_Cari_Sec selector(this);
        ui::ModalOpener::exec(&selector);
    }
    Application::guarded([&] { dm()->Tbl_Lkp_Cari->requery(); });
    if (m_ds->value(u"CARI_KART_ID"_s) != before)
        onFieldEdited(u"CARI_KART_ID"_s);
    m_binder->refresh();
}

void TFrm_Teklif::musteriKart()
{
    if (!prepareCommand())
        return;
    const QVariant id = m_ds->value(u"CARI_KART_ID"_s);
    if (id.isNull() || id.toLongLong() <= 0) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunumadı !"_s, ui::Icon::Information);
        return;
    }
    cari::musteriKarti(this, id);
    Application::guarded([&] {
        dm()->Tbl_Lkp_Cari->requery();
        dm()->Tbl_Cari_Notlar->requery();
    });
    updateNotesMarker();
    m_binder->refresh();
}

void TFrm_Teklif::musteriEkle()
{
    if (!prepareCommand())
        return;
    const QVariant before = m_ds->value(u"CARI_KART_ID"_s);
    cari::musteriEkle(this, TFrm_Cari_Kart::NewForQuotation);
    if (m_ds->value(u"CARI_KART_ID"_s) != before) {
        Application::guarded([&] { dm()->Tbl_Cari_Notlar->requery(); });
        onFieldEdited(u"CARI_KART_ID"_s);
    }
    m_binder->refresh();
    focusCustomer();
}

void TFrm_Teklif::tipEkle()
{
    if (!prepareCommand())
        return;
    TFrm_Teklif_Tipi types(this);
    ui::ModalOpener::exec(&types);
}

void TFrm_Teklif::gunlukKur()
{
    if (const WindowOpeners::Opener open = WindowOpeners::get(u"Kur"_s))
        open(this);
}

void TFrm_Teklif::notuVar()
{
    if (dm()->Tbl_Cari_Notlar->currentRow() < 0)
        return;
    TFrm_Notlar::mode = TFrm_Notlar::DocumentCustomer;
    {
        TFrm_Notlar notes(this);
        ui::ModalOpener::exec(&notes);
    }
    Application::guarded([&] { dm()->Tbl_Cari_Notlar->requery(); });
    updateNotesMarker();
}

void TFrm_Teklif::ayarlar()
{
    if (!prepareCommand())
        return;
    {
        TFrm_Tanimlar settings(this);
        ui::ModalOpener::exec(&settings);
    }
    Application::guarded([&] { applyStyles(); });
}

void TFrm_Teklif::yazdir()
{
    m_binder->commit();
    {
        TFrm_Sablon templates(yazdir::Teklif,
                              m_mode == New    ? TFrm_Sablon::NewDocument
                              : m_mode == View ? TFrm_Sablon::ViewDocument
                                               : TFrm_Sablon::EditDocument,
                              this);
        ui::ModalOpener::exec(&templates);
    }
    // A number check may have given the quotation a new number.
    m_binder->refresh();
}

void TFrm_Teklif::revizyonlar()
{
    if (!m_revizyonlar->isEnabled() || m_ds->currentRow() < 0)
        return;
    m_binder->commit();
    postPendingHeader();
    {
        TFrm_Teklif_Revize list(m_ds->value(u"REVIZYON_ID"_s), this);
        ui::ModalOpener::exec(&list);
    }
    m_gecerli->setEnabled(true);
    m_binder->refresh();
    onLineChanged();
}

void TFrm_Teklif::gecerliTeklifeGit()
{
    if (!m_gecerli->isEnabled())
        return;
    Application::guarded([&] { m_ds->locate(u"ID"_s, m_idAtShowing); });
    m_binder->refresh();
}

// ---- line commands ----

void TFrm_Teklif::urunEkle()
{
    if (!prepareAdd())
        return;
    urunSecici();
}

void TFrm_Teklif::urunSecici()
{
    if (!prepareCommand())
        return;
    postPendingHeader();
    TFrm_Stok_Sec::setTarget(TFrm_Stok_Sec::TeklifSatir, mapToGlobal(QPoint(0, 0)));
    {
        TFrm_Stok_Sec selector(this);
        ui::ModalOpener::exec(&selector);
    }
    focusLineCode();
}

void TFrm_Teklif::bosSatirEkle()
{
    if (!prepareAdd())
        return;
    Application::guarded([&] { m_lines->addEmptyLine(); });
    focusLineCode();
}

void TFrm_Teklif::stokPaketEkle()
{
    if (!prepareAdd())
        return;
    postPendingHeader();
    {
        TFrm_Stok_Paket packages(this, TFrm_Stok_Paket::QuotationLines);
        ui::ModalOpener::exec(&packages);
    }
    focusLineCode();
}

void TFrm_Teklif::satirSil()
{
    if (!prepareCommand())
        return;
    Application::guarded([&] { m_lines->deleteLine(this); });
    m_binder->refresh();
}

void TFrm_Teklif::satirKopyala()
{
    if (!prepareCommand())
        return;
    Application::guarded([&] { m_lines->copyLine(this); });
    focusLineCode();
}

void TFrm_Teklif::satirAsagi()
{
    if (prepareCommand())
        Application::guarded([&] { m_lines->moveLine(true); });
}

void TFrm_Teklif::satirYukari()
{
    if (prepareCommand())
        Application::guarded([&] { m_lines->moveLine(false); });
}

void TFrm_Teklif::kolonGizleGoster()
{
    if (!prepareCommand())
        return;
    TFrm_Kolon_Ayarla chooser(m_sales, this);
    ui::ModalOpener::exec(&chooser);
}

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

void TFrm_Teklif::urunFiyatAnalizi()
{
    if (!requireLines())
        return;
    // The price analysis sits with the report windows, above this library.
    if (const WindowOpeners::Opener open = WindowOpeners::get(u"Ürün Fiyat Analizi"_s))
        open(this);
    else
        ui::notYetAvailable(this, u"Ürün Fiyat Analizi"_s);
}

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

void TFrm_Teklif::sozlesme(bool designing)
{
    if (m_mode != View)
        m_texts->commit();
    yazdir::sozlesme(this, designing);
}

} // namespace kv
