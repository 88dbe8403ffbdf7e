/*
 * Main window: a toolbar above a stack of four list pages, each a grid fed by a dataset of
 * Frm_DataModule with a tree beside it that narrows the rows. The constructor builds the widgets;
 * the first show event opens the session, restores the layouts and enters the quotation page. From
 * then on showPage leaves one page and enters the next, and enterPage opens or re-reads the data.
 * Many commands carry a text key that openRegistered looks up in WindowOpeners. The stack index,
 * Page, m_grids, kSearchField and kLayoutName must agree in order.
 */
#include "app/Ana_Form.h"

#include "app/Firma_Tanimlari.h"
#include "app/Kullanici.h"
#include "app/Tanimlar.h"
#include "app/UyariAcilis.h"
#include "data/FieldLabels.h"
#include "data/OrderStatus.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "runtime/Application.h"
#include "runtime/IdleWork.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GroupTree.h"
#include "ui/Icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Set by the constructor and reset by the destructor, so it is null whenever no main window
// exists. The window does not own itself through it.
TFrm_Ana_Form *Frm_Ana_Form = nullptr;

namespace {

using Column = ui::DataGrid::Column;

// A null field gives an empty cell. Otherwise the text is day.month.year with leading zeros,
// independent of the system locale.
QString dateText(const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(u"dd.MM.yyyy"_s); }

// Returns a formatter that owns a copy of the pattern, so it stays valid after the column setup
// has finished. Null gives an empty cell, which keeps "no value" distinct from zero.
std::function<QString(const QVariant &)> numberText(const QString &pattern)
{
    return [pattern](const QVariant &v) { return v.isNull() ? QString() : formatNumber(v.toDouble(), pattern); };
}

std::function<QString(const QVariant &)> moneyText()
{
    // Unlike numberText, this captures no pattern: the money style is read from Frm_DataModule on
    // each call. That is why ayarlar only has to re-apply the styles and refresh the grids after
    // the decimals change. The condition groups as (null or no data module), and both cases give
    // an empty text.
    return [](const QVariant &v) {
        return v.isNull() || !Frm_DataModule ? QString() : Frm_DataModule->styles.money.display(v.toDouble());
    };
}

// Fills only the settings shared by nearly all lists. Footer, band, colours, icon and visibility
// keep the defaults of Column; callers that need them change the returned copy before adding it to
// the list.
Column col(const QString &field, const QString &caption, int width = 100,
           std::function<QString(const QVariant &)> format = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = std::move(format);
    c.alignment = align;
    return c;
}

// Horizontal and vertical flags are given together, because a value passed as alignment replaces
// the default of col completely, including its vertical centring.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCenter = Qt::AlignCenter;

// The product list: the three prices with their currencies stay at the right edge.
QList<Column> productColumns()
{
    Column name = col(u"STOK_ADI"_s, u"Stok Adı"_s, 260);
    name.footer = ui::GridFooter::Count;
    name.footerFormat = u" ,0"_s;
    Column weight = col(u"AGIRLIK"_s, u"Ağırlık"_s, 80, numberText(u",0.0000;-,0.0000"_s), kRight);
    weight.visible = false;
    QList<Column> cols = {name, col(u"STOK_KODU"_s, u"Stok Kodu"_s, 100), weight};
    // Gives OZEL_ALAN_1 to OZEL_ALAN_3 their first captions from FieldLabels.
    // applyCustomFieldCaptions may replace them later and finds the columns by these same field
    // names.
    for (int n = 1; n <= 3; ++n)
        cols << col(u"OZEL_ALAN_%1"_s.arg(n), FieldLabels::of(u"STOK_KARTI"_s, u"OZEL_ALAN_%1"_s.arg(n)), 100);
    cols << col(u"BIRIM"_s, u"Birim"_s, 60) << col(u"KDV_ORANI"_s, u"Kdv Oranı"_s, 65, numberText(u",0"_s), kRight)
         << col(u"BIRIM_AGIRLIK"_s, u"Birim Ağırlık"_s, 90, numberText(u",0.0000;-,0.0000"_s), kRight)
         << col(u"ISK_ORANI"_s, u"İsk.%"_s, 60, numberText(u",0.00 ;-,0.00 "_s), kRight)
         << col(u"MARKA"_s, u"Marka"_s, 100) << col(u"MODEL"_s, u"Model"_s, 100);
    const auto price = [&cols](const QString &field, const QString &caption, const QColor &fg, const QColor &bg) {
        // One call adds two columns: ALIS_FIYAT, for instance, brings the price and then
        // ALIS_FIYAT_DOVIZ with its currency. The loop variable is a copy because the elements of
        // the braced list are const and could not be given a band or colours.
        for (Column c : {col(field, caption, 100, moneyText(), kRight), col(field + u"_DOVIZ"_s, u"Döviz"_s, 45)}) {
            c.band = ui::GridBand::Right;
            c.foreground = fg;
            c.background = bg;
            cols << c;
        }
    };
    // An invalid QColor() stands for "no colour of its own", so the purchase and sales prices set
    // only the text colour and the list price only the background.
    price(u"ALIS_FIYAT"_s, u"Alış Fiyatı"_s, QColor(Qt::red), QColor());
    price(u"LISTE_FIYAT"_s, u"Liste Fiyatı"_s, QColor(), QColor(0xff, 0xff, 0xe1));
    price(u"SATIS_FIYAT"_s, u"Satış Fiyatı"_s, QColor(Qt::blue), QColor());
    return cols;
}

// Status tree of the quotation page: caption and the status it filters by.
const QList<QPair<QString, QString>> kStatusNodes = {
    {u"Beklemedeki"_s, u"BEKLEMEDE"_s},       {u"Onaylanan"_s, u"ONAYLANDI"_s},
    {u"Gönderilen"_s, u"GÖNDERİLDİ"_s},        {u"Ertelenen"_s, u"ERTELENDİ"_s},
    {u"Kabul Edilen"_s, u"KABUL EDİLDİ"_s},    {u"İptal Edilen"_s, u"İPTAL EDİLDİ"_s},
};

// Search column of "Kayıt Ara" per page.
const QString kSearchField[4] = {u"EVRAK_NO"_s, u"UNVANI"_s, u"STOK_ADI"_s, u"EVRAK_NO"_s};
// Indexed by Page, like the search fields above. restoreLayouts and storeLayouts both use these
// names as the settings key, so renaming one makes the grid lose the layout saved under the old
// name.
const QString kLayoutName[4] = {u"Teklif_Liste"_s, u"Cari_Liste"_s, u"Stok_Liste"_s, u"Siparis_Liste"_s};

} // namespace

// Frm_DataModule must exist before this window is built, since the page builders bind their grids
// to its datasets. Nothing is queried here: the datasets are only attached, and the first show
// event opens them.
TFrm_Ana_Form::TFrm_Ana_Form(QWidget *parent) : QMainWindow(parent)
{
    Frm_Ana_Form = this;
    setObjectName(u"TFrm_Ana_Form"_s);
    // Parented to the window and therefore deleted with it. showMainWindow starts it and
    // reopenAfterReconnect stops it.
    m_warmUp = new IdleWork(this);
    if (Frm_DataModule)
        connect(Frm_DataModule, &TFrm_DataModule::reconnected, this, &TFrm_Ana_Form::reopenAfterReconnect);
    setWindowTitle(u"Kavrin Velvora"_s); // the company and the user follow once signed in
    // Caps Lock is left as the user has it: X11 offers no portable way to press it for him.
    m_startupWarnings = TFrm_Uyari::startupSetting();
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        setGeometry(area.x(), area.y(), area.width() + 1, area.height() + 1);
    }

    buildToolbar();
    // The order of the addWidget calls decides the stack index, and showPage passes a Page value
    // straight to setCurrentIndex. Moving a page here without changing Page would show one list
    // while the code works on the grid of another.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildQuotationPage());
    m_pages->addWidget(buildCustomerPage());
    m_pages->addWidget(buildProductPage());
    m_pages->addWidget(buildOrderPage());
    setCentralWidget(m_pages);
}

TFrm_Ana_Form::~TFrm_Ana_Form()
{
    // Clears the global only if it still points here, so destroying an older window does not wipe
    // the pointer to a newer one.
    if (Frm_Ana_Form == this)
        Frm_Ana_Form = nullptr;
}

void TFrm_Ana_Form::buildToolbar()
{
    auto *bar = new QToolBar(u"Araçlar"_s, this);
    bar->setObjectName(u"anaToolbar"_s);
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(40, 40));
    addToolBar(Qt::TopToolBarArea, bar);

    // Builds a resource path from the short name: "teklif" becomes ":/icons/teklif.svg".
    auto icon = [](const char *name) { return QIcon(u":/icons/"_s + QString::fromLatin1(name) + u".svg"_s); };
    // The slot may be a lambda or a member function pointer, as the type is left open. The caption
    // is also stored as object name so that action() can find the entry.
    auto add = [&](const QString &text, const char *iconName, auto slot) {
        QAction *a = bar->addAction(icon(iconName), text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Adds a button that opens a menu of plain functions. The items are connected with this window
    // as context, so the connections end with it. The menu is also parented to the window, because
    // QToolButton::setMenu does not take ownership.
    auto dropDown = [&](const QString &text, const char *iconName, const QList<QPair<QString, std::function<void()>>> &items) {
        auto *menu = new QMenu(text, this);
        for (const auto &[itemText, fn] : items) {
            QAction *a = menu->addAction(itemText);
            a->setObjectName(itemText);
            connect(a, &QAction::triggered, this, fn);
        }
        auto *button = new QToolButton(bar);
        button->setText(text);
        button->setIcon(icon(iconName));
        button->setPopupMode(QToolButton::InstantPopup);
        // A tool button inserted through addWidget does not take over the button style of the bar,
        // so it is set again here to match the neighbouring actions.
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMenu(menu);
        // The toolbar wraps the button in an action of its own. Naming that action lets action()
        // return the whole drop-down by its caption.
        QAction *a = bar->addWidget(button);
        a->setObjectName(text);
        return menu;
    };
    // Windows of the libraries above this one, registered by the program; not available until then.
    auto registered = [this](const QString &what) { return [this, what] { openRegistered(what); }; };

    add(u"Teklifler"_s, "teklif", [this] { showPage(PageTeklif); });
    add(u"Müşteriler"_s, "musteri", [this] { showPage(PageCari); });
    add(u"Ürün/Hizmetler"_s, "urun", [this] { showPage(PageStok); });
    add(u"Siparişler"_s, "siparis", [this] { showPage(PageSiparis); });
    bar->addSeparator();
    // The follow-up lists live in the follow-up windows' library and are registered by the program.
    dropDown(u"Takip İşlemleri"_s, "takip",
             {{u"Randevular"_s, registered(u"Takip İşlemleri/Randevular"_s)},
              {u"Görevler"_s, registered(u"Takip İşlemleri/Görevler"_s)},
              {u"Görüşmeler"_s, registered(u"Takip İşlemleri/Görüşmeler"_s)}});
    bar->addSeparator();
    add(u"Uyarılar"_s, "uyari", &TFrm_Ana_Form::uyarilar);
    bar->addSeparator();
    add(u"Analiz"_s, "analiz", &TFrm_Ana_Form::analiz);
    // The report windows are registered by the program as "Raporlar/<item>". The order
    // reports show with the order page.
    QList<QPair<QString, std::function<void()>>> reports;
    // The key is the prefix plus the menu text, such as "Raporlar/Teklif Raporları", so changing a
    // caption also changes the key the program has to register. The lambda copies the item because
    // the loop reference is gone by the time the menu is used.
    for (const QString &item : {u"Teklif Raporları"_s, u"Teklif Satır Raporları"_s, u"Sipariş Raporları"_s,
                                u"Sipariş Satır Raporları"_s, u"Sipariş Teslimat Raporları"_s})
        reports.append({item, [this, item] { openRegistered(u"Raporlar/"_s + item); }});
    dropDown(u"Raporlar"_s, "rapor", reports);
    bar->addSeparator();
    add(u"Ayarlar"_s, "ayarlar", &TFrm_Ana_Form::ayarlar);
    add(u"Kullanıcılar"_s, "kullanici", &TFrm_Ana_Form::kullanicilar);
    dropDown(u"Tanımlar"_s, "tanim",
             {{u"Döviz"_s, registered(u"Döviz"_s)},
              {u"Kur"_s, registered(u"Kur"_s)},
              {u"Teklif Tipi Tanımları"_s, registered(u"Teklif Tipi Tanımları"_s)},
              {u"Sipariş Tipi Tanımları"_s, registered(u"Sipariş Tipi Tanımları"_s)},
              {u"Firma Bilgileriniz"_s, [this] { firmaBilgileri(); }}});
    dropDown(u"Yardım"_s, "yardim", {{u"Programın Çalıştığı Klasör"_s, [this] { programKlasoru(); }}});
    bar->addSeparator();
    QAction *exit = add(u"Programdan Çıkış"_s, "cikis", &TFrm_Ana_Form::cikis);
    // Escape leads to cikis and thus to its question, not straight to closing. With the window
    // context it fires only while this window is the active one, so Escape in a separate dialog
    // stays with that dialog.
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    exit->setShortcutContext(Qt::WindowShortcut);
}

// Searches all descendants and returns the first whose object name or text matches, or null.
// Captions such as "Kayıt Ara" occur on several pages, so a lookup by caption may return the
// action of another page. Where a command must be found reliably, give it a unique object name, as
// "Excel'e Aktar (Teklif)" has.
QAction *TFrm_Ana_Form::action(const QString &text) const
{
    for (QAction *a : findChildren<QAction *>())
        if (a->objectName() == text || a->text() == text)
            return a;
    return nullptr;
}

QWidget *TFrm_Ana_Form::pageCommands(const QList<QAction *> &actions, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : actions) {
        // An action with a menu gets a button of its own so that a click anywhere on it opens the
        // menu. These actions have no handler of their own; only their menu items do something.
        if (a->menu()) {
            auto *b = new QToolButton(bar);
            b->setDefaultAction(a);
            // Must follow setDefaultAction, which itself changes the popup mode when the action
            // has a menu; set earlier, the instant popup would be lost.
            b->setPopupMode(QToolButton::InstantPopup);
            bar->addWidget(b);
        } else {
            bar->addAction(a);
        }
    }
    return bar;
}

// Stacks caption, command bar and body into one page. The layout reparents the widgets handed in,
// so they end up owned by the page. Only the body has a stretch factor and takes the spare height.
// The caption font is scaled from the current one: 10 points become 13.
static QWidget *titled(const QString &title, QWidget *commands, QWidget *body, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    auto *caption = new QLabel(title, page);
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    caption->setFont(f);
    l->addWidget(caption);
    l->addWidget(commands);
    l->addWidget(body, 1);
    return page;
}

// Builds the grid, the status tree and the commands of the quotation list. The dataset is only
// attached here; its SQL is set and opened by applyQuotationFilter, either from enterPage or when
// another tree node is chosen.
QWidget *TFrm_Ana_Form::buildQuotationPage()
{
    auto *grid = new ui::DataGrid(this);
    m_grids[PageTeklif] = grid;
    grid->setExportName(u"Teklif Listesi"_s);
    grid->setObjectName(u"Teklif_Liste"_s);
    grid->setDataset(Frm_DataModule->Tbl_Teklif_Liste);
    Column durum = col(u"TEKLIF_SON_DURUM"_s, u"Son Durum"_s, 125);
    durum.icon = [](const QVariant &v) { return ui::quotationStatusIcon(v.toString()); };
    durum.footer = ui::GridFooter::Count;
    durum.footerFormat = u",0"_s;
    Column tutar = col(u"GENEL_TOPLAM"_s, u"Teklif Tutarı"_s, 110, numberText(u",0.00 ;-,0.00 "_s), kRight);
    tutar.footer = ui::GridFooter::Sum;
    tutar.footerFormat = u",0.00"_s;
    tutar.sumPer = u"PARA_BIRIMI"_s; // amounts of different currencies are never added
    // The cell shows an icon instead of the id: the formatter returns an empty text for every
    // value, and the icon function below returns a picture only for ids above zero. Null converts
    // to 0 and so leaves the cell blank.
    Column revize = col(u"REVIZYON_ID"_s, u"Revize"_s, 50, [](const QVariant &) { return QString(); }, kCenter);
    revize.icon = [](const QVariant &v) { return v.toLongLong() > 0 ? ui::revisionIcon() : QIcon(); };
    grid->setColumns({
        col(u"GUN"_s, u"Gün"_s, 40, {}, kCenter),
        col(u"AY"_s, u"Ay"_s, 40, {}, kCenter),
        col(u"YIL"_s, u"Yıl"_s, 50, {}, kCenter),
        durum,
        col(u"EVRAK_NO"_s, u"Teklif No"_s, 90),
        col(u"TARIH"_s, u"Tarih"_s, 85, dateText, kCenter),
        col(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 240),
        col(u"TEKLIFIN_KONUSU"_s, u"Teklifin Konusu"_s, 200),
        col(u"GECERLILIK_TARIHI"_s, u"Geçerlilik Tarihi"_s, 95, dateText, kCenter),
        col(u"GECEN_GUN"_s, u"Geçen Gün"_s, 75, numberText(u",0 Gün"_s), kRight),
        col(u"ONLARDAN_ILGILI"_s, u"İlgili Kişi"_s, 120),
        col(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130),
        col(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70, {}, kCenter),
        tutar,
        col(u"TEKLIF_TIPI"_s, u"Teklif Tipi"_s, 100),
        revize,
        col(u"PROJE_ADI"_s, u"Proje Adı"_s, 150),
    });
    grid->setRowColors([](int row) -> ui::RowColors {
        // Expired quotations are written in red.
        Dataset *ds = Frm_DataModule->Tbl_Teklif_Liste;
        // Reads the row being coloured through valueAt, not the current row of the dataset, as the
        // grid asks about rows other than the focused one.
        const QString status = ds->valueAt(row, ds->fieldIndex(u"TEKLIF_SON_DURUM"_s)).toString();
        // A null day count converts to 0 and so never counts as expired; 1 is the first value that
        // can turn a row red.
        const QVariant gecen = ds->valueAt(row, ds->fieldIndex(u"GECEN_GUN"_s));
        if (status != u"İPTAL"_s && status != u"KAYBEDİLDİ"_s && gecen.toLongLong() > 0)
            return {QColor(), QColor(Qt::red)};
        return {};
    });
    grid->setWheelMovesRow(true);

    m_statusTree = new QTreeWidget(this);
    m_statusTree->setObjectName(u"Teklif Durumları"_s);
    m_statusTree->setHeaderHidden(true);
    // The root carries no user data. Its status therefore reads as an empty string, which
    // applyQuotationFilter takes as "no status condition" and lists all of them.
    auto *root = new QTreeWidgetItem(m_statusTree, {u"Tekliflerin Tümü"_s});
    for (const auto &[caption, status] : kStatusNodes) {
        auto *item = new QTreeWidgetItem(root, {caption});
        // The caption is for the user only; the query compares with this stored status.
        // "Onaylanan", for example, filters by "ONAYLANDI".
        item->setData(0, Qt::UserRole, status);
    }
    m_statusTree->expandAll();
    connect(m_statusTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The item can be null when the tree loses its current node. The visibility test keeps
        // selection changes from querying before the window is shown, when the session has not
        // been opened yet.
        if (item && isVisible())
            Application::guarded([&] { applyQuotationFilter(item->data(0, Qt::UserRole).toString()); });
    });

    auto *split = new QSplitter(this);
    split->addWidget(m_statusTree);
    split->addWidget(grid);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 1000});

    auto *print = new QAction(u"Listeyi Yazdır"_s, this);
    auto *printMenu = new QMenu(this);
    // The printing windows live in kv_followup and are registered by the program.
    for (const QString &item : {u"Yazdır"_s, u"Çıktı Tasarla"_s}) {
        // The object name is the lookup key, "Listeyi Yazdır/Yazdır" for the first item. The
        // prefix keeps it apart from other entries with the same short caption.
        QAction *a = printMenu->addAction(item);
        a->setObjectName(u"Listeyi Yazdır/"_s + item);
        connect(a, &QAction::triggered, this, [this, a] { openRegistered(a->objectName()); });
    }
    QAction *excel = printMenu->addAction(u"Excel'e Aktar"_s);
    excel->setObjectName(u"Excel'e Aktar (Teklif)"_s);
    connect(excel, &QAction::triggered, this, &TFrm_Ana_Form::excelAktar);
    print->setMenu(printMenu);
    auto *ara = new QAction(u"Kayıt Ara"_s, this);
    auto *filtre = new QAction(u"Filtreleme İptal"_s, this);
    auto *sira = new QAction(u"Sıralama İptal"_s, this);
    connect(ara, &QAction::triggered, this, &TFrm_Ana_Form::kayitAra);
    connect(filtre, &QAction::triggered, this, &TFrm_Ana_Form::filtrelemeIptal);
    connect(sira, &QAction::triggered, this, &TFrm_Ana_Form::siralamaIptal);
    // The quotation windows live in kv_documents and are registered by the program.
    const auto registered = [this](const QString &what) {
        // One text serves as caption, object name and opener key, so these three change together.
        auto *a = new QAction(what, this);
        a->setObjectName(what);
        connect(a, &QAction::triggered, this, [this, what] { openRegistered(what); });
        return a;
    };
    QList<QAction *> commands;
    for (const QString &what : {u"Teklif Ekle"_s, u"Teklif Düzenle"_s, u"Teklif Sil"_s, u"Teklif Kopyala"_s,
                                u"Teklif Revizyon"_s})
        commands << registered(what);
    // Adds a menu whose items have keys like "Teklif Durumunu Değiştir/Beklemede". The captions
    // here are not the stored status texts used by the tree.
    commands << registeredMenu(u"Teklif Durumunu Değiştir"_s, u"Teklif Durumunu Değiştir"_s,
                               {u"Beklemede"_s, u"Onaylandı"_s, u"Gönderildi"_s, u"Ertelendi"_s, u"Kabul Edildi"_s,
                                u"İptal Edildi"_s});
    // The order page has a command with the same caption, so the object name and key carry the
    // document type in front.
    auto *mail = new QAction(u"E-posta ile Gönder"_s, this);
    mail->setObjectName(u"Teklif E-posta ile Gönder"_s);
    connect(mail, &QAction::triggered, this, [this] { openRegistered(u"Teklif E-posta ile Gönder"_s); });
    commands << ara << filtre << sira << registered(u"Teklif İncele"_s) << print << mail;
    connect(grid, &ui::DataGrid::rowActivated, this, [this] { openRegistered(u"Teklif Düzenle"_s); });
    return titled(u"TEKLİF LİSTESİ"_s, pageCommands(commands, this), split, this);
}

QWidget *TFrm_Ana_Form::buildCustomerPage()
{
    auto *grid = new ui::DataGrid(this);
    m_grids[PageCari] = grid;
    grid->setExportName(u"Müşteri Listesi"_s);
    grid->setObjectName(u"Cari_Liste"_s);
    grid->setDataset(Frm_DataModule->Tbl_Cari_Liste);
    Column unvani = col(u"UNVANI"_s, u"Ünvanı"_s, 260);
    unvani.footer = ui::GridFooter::Count;
    unvani.footerFormat = u" ,0"_s;
    // The note column turns the value 1 into a pencil mark; null and other values leave the cell
    // empty, as toInt gives 0 for null.
    QList<Column> cols = {
        col(u"NOT_GOSTER"_s, u"Notlar"_s, 45, [](const QVariant &v) { return v.toInt() == 1 ? u"✎"_s : QString(); },
            kCenter),
        unvani,
        col(u"YETKILI"_s, u"Yetkili"_s, 140),
        col(u"ADRES_1"_s, u"Adres"_s, 200),
        col(u"ADRES_2"_s, u"Adres Devamı"_s, 160),
        col(u"ULKE"_s, u"Ülke"_s, 80),
        col(u"IL"_s, u"İl"_s, 90),
        col(u"ILCE"_s, u"İlçe"_s, 90),
        col(u"EMAIL"_s, u"E-Posta"_s, 170),
        col(u"WEB"_s, u"Web Adresi"_s, 150),
        col(u"MUSTERI_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130),
        col(u"TEL_NO_2"_s, u"Telefon 2"_s, 110),
    };
    // The phone numbers stay in view at the right edge.
    for (const auto &[field, caption] : QList<QPair<QString, QString>>{
             {u"TEL_NO_1"_s, u"Telefon 1"_s}, {u"FAKS_NO"_s, u"Faks No"_s}, {u"GSM_NO"_s, u"Cep Telefonu"_s}}) {
        Column c = col(field, caption, 110);
        c.band = ui::GridBand::Right;
        cols << c;
    }
    for (const auto &[field, caption] : QList<QPair<QString, QString>>{{u"KODU"_s, u"Kodu"_s},
                                                                     {u"OZEL_KOD"_s, u"Özel Kod"_s},
                                                                     {u"ADI"_s, u"Adı"_s},
                                                                     {u"SOYADI"_s, u"Soyadı"_s},
                                                                     {u"TC_NO"_s, u"T.C. Kimlik No"_s},
                                                                     {u"SEKTOR"_s, u"Sektör"_s},
                                                                     {u"HIZMETLER"_s, u"Hizmetleri"_s}}) {
        // These columns start hidden but remain part of the grid, so they can be made visible
        // without changing the column list.
        Column c = col(field, caption);
        c.visible = false;
        cols << c;
    }
    grid->setColumns(cols);
    grid->setWheelMovesRow(true);

    m_cariTree = new ui::GroupTree(this);
    // Tree and customer list are not connected to each other directly. They meet in the group
    // dataset: the tree is synchronised with it, and the grouped list takes :PR_ID from it as its
    // master, as toggleGrouping sets up.
    m_cariTree->setDataset(Frm_DataModule->Tbl_Cari_Grup_Liste);
    m_cariTree->setSyncDataset(true);

    auto *split = new QSplitter(this);
    split->addWidget(m_cariTree);
    split->addWidget(grid);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 1000});

    // The customer windows live in kv_masterdata and are registered by the program.
    QList<QAction *> commands;
    for (const QString &what : {u"Cari Gruplar"_s, u"Müşteri Ekle"_s, u"Müşteri Güncelle"_s, u"Müşteri Sil"_s,
                                u"Müşteri Tümünü Sil"_s, u"Müşteri Excel'den Aktar"_s, u"Notlar"_s,
                                u"Müşteriye Teklif Ekle"_s, u"Müşteriye Sipariş Ekle"_s}) {
        // For these two commands the button drops the leading word, since the page title already
        // names it: mid(8) cuts the seven letters of "Müşteri" and the blank, leaving "Tümünü
        // Sil". The object name and the key keep the full text, which keeps them distinct from the
        // product commands with the same short caption.
        const bool pageWord = what == u"Müşteri Tümünü Sil"_s || what == u"Müşteri Excel'den Aktar"_s;
        auto *a = new QAction(pageWord ? what.mid(8) : what, this);
        a->setObjectName(what);
        connect(a, &QAction::triggered, this, [this, what] { openRegistered(what); });
        commands << a;
    }
    connect(grid, &ui::DataGrid::rowActivated, this, [this] { openRegistered(u"Müşteri Güncelle"_s); });

    // "Takip İşlemleri" for the focused customer: the reports (the order ones shown with the
    // order page) and the follow-up lists.
    commands << registeredMenu(u"Müşteri Takip İşlemleri"_s, u"Takip İşlemleri"_s,
                               {u"Teklifler"_s, u"Teklif Verilen Ürünler"_s, u"Siparişler"_s,
                                u"Sipariş Verilen Ürünler"_s, u"Sipariş Teslimat"_s, u"Randevular"_s, u"Görevler"_s,
                                u"Görüşmeler"_s});

    auto *ara = new QAction(u"Kayıt Ara"_s, this);
    auto *excel = new QAction(u"Excel'e Aktar"_s, this);
    excel->setObjectName(u"Excel'e Aktar (Müşteri)"_s);
    connect(ara, &QAction::triggered, this, &TFrm_Ana_Form::kayitAra);
    connect(excel, &QAction::triggered, this, &TFrm_Ana_Form::excelAktar);
    auto *all = new QAction(u"Tümünü Göster"_s, this);
    all->setObjectName(u"Tümünü Göster (Müşteri)"_s);
    // The action passes itself along because its caption holds the state: toggleGrouping reads the
    // text to know the current mode and then rewrites it.
    connect(all, &QAction::triggered, this, [this, all] { toggleGrouping(PageCari, all); });
    return titled(u"MÜŞTERİ LİSTESİ"_s, pageCommands(commands + QList<QAction *>{all, ara, excel}, this), split,
                  this);
}

QWidget *TFrm_Ana_Form::buildProductPage()
{
    auto *grid = new ui::DataGrid(this);
    m_grids[PageStok] = grid;
    grid->setExportName(u"Ürün-Hizmet Listesi"_s);
    grid->setObjectName(u"Stok_Liste"_s);
    grid->setDataset(Frm_DataModule->Tbl_Stok_Liste);
    grid->setColumns(productColumns());
    grid->setWheelMovesRow(true);

    m_stokTree = new ui::GroupTree(this);
    // Works as on the customer page: the group dataset links this tree and the product list.
    m_stokTree->setDataset(Frm_DataModule->Tbl_Stok_Grup_Liste);
    m_stokTree->setSyncDataset(true);

    auto *split = new QSplitter(this);
    split->addWidget(m_stokTree);
    split->addWidget(grid);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 1000});

    auto *ara = new QAction(u"Kayıt Ara"_s, this);
    auto *excel = new QAction(u"Excel'e Aktar"_s, this);
    excel->setObjectName(u"Excel'e Aktar (Ürün)"_s);
    connect(ara, &QAction::triggered, this, &TFrm_Ana_Form::kayitAra);
    connect(excel, &QAction::triggered, this, &TFrm_Ana_Form::excelAktar);
    // Product windows live in kv_masterdata and are registered by the program.
    QList<QAction *> commands = {ara};
    for (const QString &what : {u"Stok Grupları"_s, u"Stok Ekle"_s, u"Stok Güncelle"_s, u"Stok Sil"_s,
                                u"Stok Excel'den Aktar"_s, u"Stok Kopyala"_s, u"Stok Tümünü Sil"_s,
                                u"Stok Paket"_s, u"KDV Güncelle"_s}) {
        // Same shortening as on the customer page, here with mid(5) for "Stok" and the blank.
        // "Stok Excel'den Aktar" becomes "Excel'den Aktar" on the button.
        const bool pageWord = what == u"Stok Tümünü Sil"_s || what == u"Stok Excel'den Aktar"_s;
        auto *a = new QAction(pageWord ? what.mid(5) : what, this);
        a->setObjectName(what);
        connect(a, &QAction::triggered, this, [this, what] {
            // The opener is fetched at the click, not while the page is built, so windows may be
            // registered after this form exists. An empty opener means nothing is registered under
            // the key and the click has no effect.
            if (const WindowOpeners::Opener open = WindowOpeners::get(what))
                open(this);
        });
        commands << a;
    }
    // Enter or a double click on a product row edits it.
    connect(grid, &ui::DataGrid::rowActivated, this, [this] {
        if (const WindowOpeners::Opener open = WindowOpeners::get(u"Stok Güncelle"_s))
            open(this);
    });
    // "Takip İşlemleri" for the focused product: its quotation and order lines, its deliveries.
    commands << registeredMenu(u"Ürün Takip İşlemleri"_s, u"Takip İşlemleri"_s,
                               {u"Teklifler"_s, u"Siparişler"_s, u"Sipariş Teslimat"_s});
    auto *all = new QAction(u"Tümünü Göster"_s, this);
    all->setObjectName(u"Tümünü Göster (Ürün)"_s);
    connect(all, &QAction::triggered, this, [this, all] { toggleGrouping(PageStok, all); });
    commands << all << excel;
    return titled(u"ÜRÜN/HİZMET LİSTESİ"_s, pageCommands(commands, this), split, this);
}

// Builds the order list in the pattern of the quotation page. The differences are the two-level
// status tree, status codes that are translated to captions for display, and a status menu
// generated from the same order::statuses() list as the tree.
QWidget *TFrm_Ana_Form::buildOrderPage()
{
    auto *grid = new ui::DataGrid(this);
    m_grids[PageSiparis] = grid;
    grid->setExportName(u"Sipariş Listesi"_s);
    grid->setObjectName(u"Siparis_Liste"_s);
    grid->setDataset(Frm_DataModule->Tbl_Siparis_Liste);
    // The field holds a code, and only the display turns it into a caption. The tree and
    // applyOrderFilter keep working with the raw code.
    Column durum = col(u"KAPANDI"_s, u"Son Durum"_s, 120,
                       [](const QVariant &v) { return order::caption(order::statuses(), v.toString()); });
    durum.footer = ui::GridFooter::Count;
    durum.footerFormat = u",0"_s;
    Column tutar = col(u"GENEL_TOPLAM"_s, u"Sipariş Tutarı"_s, 110, numberText(u",0.00 ;-,0.00 "_s), kRight);
    tutar.footer = ui::GridFooter::Sum;
    tutar.footerFormat = u",0.00"_s;
    tutar.sumPer = u"PARA_BIRIMI"_s;
    grid->setColumns({
        col(u"GUN"_s, u"Gün"_s, 40, {}, kCenter),
        col(u"AY"_s, u"Ay"_s, 40, {}, kCenter),
        col(u"YIL"_s, u"Yıl"_s, 50, {}, kCenter),
        col(u"EVRAK_NO"_s, u"Sipariş No"_s, 90),
        col(u"TARIH"_s, u"Tarih"_s, 85, dateText, kCenter),
        col(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 240),
        col(u"SIPARIS_KONUSU"_s, u"Siparişin Konusu"_s, 200),
        col(u"ONLARDAN_ILGILI"_s, u"İlgili Kişi"_s, 120),
        col(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130),
        col(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70, {}, kCenter),
        tutar,
        col(u"SIPARIS_TIPI"_s, u"Sipariş Tipi"_s, 100),
        col(u"PROJE_ADI"_s, u"Proje Adı"_s, 150),
        col(u"STATU"_s, u"Teslimat"_s, 80,
            [](const QVariant &v) { return order::caption(order::deliveryStates(), v.toString()); }),
        durum,
    });
    grid->setWheelMovesRow(true);

    // Status tree: the root lists every order, a status node its status; the two group
    // nodes select no status and list nothing.
    m_orderTree = new QTreeWidget(this);
    m_orderTree->setObjectName(u"Sipariş Durumları"_s);
    m_orderTree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(m_orderTree, {u"Siparişlerin Tümü"_s});
    root->setData(0, Qt::UserRole, QString());
    // Created before the sales node on purpose: enterPage reaches "Satış" as child 1 of the root,
    // so the order of these two lines matters.
    auto *purchase = new QTreeWidgetItem(root, {u"Satınalma"_s});
    auto *sales = new QTreeWidgetItem(root, {u"Satış"_s});
    for (QTreeWidgetItem *group : {purchase, sales})
        group->setData(0, Qt::UserRole, u"-"_s);
    for (const auto &[code, caption] : order::statuses()) {
        // Codes from 7 upwards go under purchase and lower ones under sales: "7" lands in
        // purchase, "6" would land in sales. A code that is not a number converts to 0 and falls
        // under sales.
        auto *item = new QTreeWidgetItem(code.toInt() >= 7 ? purchase : sales, {caption});
        item->setData(0, Qt::UserRole, code);
    }
    m_orderTree->expandAll();
    const auto apply = [this](QTreeWidgetItem *item) {
        if (item && isVisible())
            Application::guarded([&] { applyOrderFilter(item->data(0, Qt::UserRole).toString()); });
    };
    connect(m_orderTree, &QTreeWidget::currentItemChanged, this, apply);
    // currentItemChanged stays silent when the user activates the node that is already current.
    // This second signal lets that activation run the query again and so refresh the list.
    connect(m_orderTree, &QTreeWidget::itemActivated, this, apply);

    auto *split = new QSplitter(this);
    split->addWidget(m_orderTree);
    split->addWidget(grid);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 1000});

    // The order windows live in kv_documents and are registered by the program.
    const auto registered = [this](const QString &what) {
        auto *a = new QAction(what, this);
        a->setObjectName(what);
        connect(a, &QAction::triggered, this, [this, what] { openRegistered(what); });
        return a;
    };
    auto *durumMenu = new QMenu(this);
    for (const auto &[code, caption] : order::statuses()) {
        // The separator goes in when the loop meets code 7, the same boundary that divides the
        // tree. If that code changes, both places have to follow.
        if (code == u"7"_s)
            durumMenu->addSeparator();
        QAction *a = durumMenu->addAction(caption);
        // The caption from order::statuses() becomes part of the opener key, so rewording a status
        // also changes the key to be registered.
        a->setObjectName(u"Sipariş Durumunu Değiştir/"_s + caption);
        connect(a, &QAction::triggered, this, [this, a] { openRegistered(a->objectName()); });
    }
    auto *durumAction = new QAction(u"Sipariş Durumunu Değiştir"_s, this);
    durumAction->setObjectName(u"Sipariş Durumunu Değiştir"_s);
    durumAction->setMenu(durumMenu);
    auto *ara = new QAction(u"Kayıt Ara"_s, this);
    auto *filtre = new QAction(u"Filtreleme İptal"_s, this);
    auto *sira = new QAction(u"Sıralama İptal"_s, this);
    auto *excel = new QAction(u"Excel'e Aktar"_s, this);
    excel->setObjectName(u"Excel'e Aktar (Sipariş)"_s);
    connect(ara, &QAction::triggered, this, &TFrm_Ana_Form::kayitAra);
    connect(filtre, &QAction::triggered, this, &TFrm_Ana_Form::filtrelemeIptal);
    connect(sira, &QAction::triggered, this, &TFrm_Ana_Form::siralamaIptal);
    connect(excel, &QAction::triggered, this, &TFrm_Ana_Form::excelAktar);
    auto *mail = new QAction(u"E-posta ile Gönder"_s, this);
    mail->setObjectName(u"Sipariş E-posta ile Gönder"_s);
    connect(mail, &QAction::triggered, this, [this] { openRegistered(u"Sipariş E-posta ile Gönder"_s); });
    const QList<QAction *> commands = {registered(u"Siparis Ekle"_s),  registered(u"Sipariş Düzenle"_s),
                                       registered(u"Sipariş Sil"_s),   registered(u"Sipariş Kopyala"_s),
                                       ara,                            filtre,
                                       sira,                           registered(u"Sipariş İncele"_s),
                                       durumAction,                    excel,
                                       mail};
    connect(grid, &ui::DataGrid::rowActivated, this, [this] { openRegistered(u"Sipariş Düzenle"_s); });
    return titled(u"SİPARİŞ LİSTESİ"_s, pageCommands(commands, this), split, this);
}

// Rebuilds the SQL of the order list for one status code. An empty code adds no condition. With
// code "7" and a user limited to his own documents, both conditions are appended and both
// parameters bound. The outer join keeps orders whose customer card is missing.
void TFrm_Ana_Form::applyOrderFilter(const QString &code)
{
    Dataset *ds = Frm_DataModule->Tbl_Siparis_Liste;
    // The dataset is closed before its SQL is replaced, and the parameters are set only after
    // setSelectSql, since they belong to the new statement.
    ds->close();
    QString sql = u"select SIPARIS.*, rehber.unvani from SIPARIS"
                  " left outer join rehber on (SIPARIS.cari_kart_id = rehber.id) where 1=1 "_s;
    const bool own = Rights::seesOnlyOwnDocuments();
    // The condition here and the binding below use the same test. They must stay paired, so that a
    // parameter is bound exactly when its placeholder is in the text.
    if (!code.isEmpty())
        sql += u" AND KAPANDI=:p1"_s;
    if (own)
        sql += u" and SATIS_TEMSILCISI=:P2"_s;
    sql += u" ORDER BY SIPARIS.TARIH,SIPARIS.ID"_s;
    ds->setSelectSql(sql);
    if (!code.isEmpty())
        ds->setParam(u"p1"_s, code); // a group node's "-" is no status: it lists nothing
    if (own)
        ds->setParam(u"P2"_s, Rights::fullName());
    ds->open();
}

// Switches the customer or product page between the list of the focused group and the list of all
// rows. The chosen mode lasts while pages are left and entered again, because leavePage and
// enterPage touch neither the SQL, the master link, the caption nor the visibility of the tree.
void TFrm_Ana_Form::toggleGrouping(Page page, QAction *button)
{
    const bool customers = page == PageCari;
    ui::GroupTree *tree = customers ? m_cariTree : m_stokTree;
    Dataset *groups = customers ? Frm_DataModule->Tbl_Cari_Grup_Liste : Frm_DataModule->Tbl_Stok_Grup_Liste;
    Dataset *list = customers ? Frm_DataModule->Tbl_Cari_Liste : Frm_DataModule->Tbl_Stok_Liste;
    // The caption names what the next click will do: while it reads "Tümünü Göster" the list is
    // grouped now, and this click removes the grouping.
    const bool grouped = button->text() == u"Tümünü Göster"_s;
    // A filter typed for the previous mode would go on hiding rows in the new list, so it is
    // dropped first.
    m_grids[page]->clearFilter();
    Application::guarded([&] {
        // Closed before the master link and the SQL change; the list is opened again only when
        // both fit together.
        list->close();
        if (grouped) {
            // Every customer (product), without the tree.
            tree->hide();
            button->setText(u"Gruplandır"_s);
            groups->close();
            // Every row, whatever the groups' dataset does meanwhile (a window that
            // re-reads or closes it must not empty this list).
            list->setMaster(nullptr, {}, {});
            list->setSelectSql(customers ? u"select rehber.* from rehber ORDER BY rehber.ID"_s
                                         : u"select * from stok_karti ORDER BY ID"_s);
            list->open();
        } else {
            tree->show();
            button->setText(u"Tümünü Göster"_s);
            // The groups are opened before the list, because the list's :PR_ID comes from the
            // group dataset and needs a current group when the query runs.
            groups->open();
            list->setMaster(groups, u"PR_ID"_s, u"PR_ID"_s);
            list->setSelectSql(customers
                                   ? u"select rehber.* from rehber WHERE rehber.CARI_GRUP_ID=:PR_ID ORDER BY rehber.ID"_s
                                   : u"select * from stok_karti WHERE GRUP_ID=:PR_ID ORDER BY ID"_s);
            list->open();
            // The tree is filled again from the reopened group dataset; it was hidden and its
            // dataset closed in the ungrouped mode.
            tree->reload();
            tree->expandAll();
        }
    });
}

// The call to show() runs showEvent before it returns, so the session is open and the quotation
// list loaded when the warnings appear. The warm-up comes last and only with a live connection, so
// its statements do not compete with that first load.
void TFrm_Ana_Form::showMainWindow()
{
    show();
    // The setting was read as text in the constructor and is compared literally; anything other
    // than "True" means no warnings at startup.
    if (m_startupWarnings == u"True"_s)
        uyarilar();
    if (ui::DataGrid *g = grid(PageTeklif))
        g->setFocus();
    // Over a slow link the editor's first opening would otherwise prepare a dozen
    // statements while the user waits; half a second is less than any reaction to the list.
    if (Frm_DataModule && Frm_DataModule->isConnected())
        m_warmUp->start(IdleWork::afterSignIn(), 500);
}

void TFrm_Ana_Form::finishWarmUp() { m_warmUp->finish(); }

// Qt sends a show event again whenever the window is hidden and shown. The flag limits the opening
// of the session and the restoring of layouts to the first time; a repeat would discard what the
// user has arranged since. openSession must come before showPage, so that the pages are entered
// with restored layouts and loaded settings.
void TFrm_Ana_Form::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    openSession(true);
    showPage(PageTeklif);
}

// Runs at the first show and after every reconnect. With first set to false the saved layouts are
// not read again, so a lost connection does not undo column changes made since the start.
void TFrm_Ana_Form::openSession(bool first)
{
    Application::guarded([&] {
        TFrm_DataModule *dm = Frm_DataModule;
        dm->Tbl_Tanimlar->open();
        dm->Para_Ondalik();
        dm->Miktar_Ondalik();
        // IBTransaction1 starts with the first lookup that needs it: read committed, an
        // earlier start would change nothing but cost a round trip before the first paint.
        showSessionInTitle();
        // Holding Shift at startup skips the saved layouts and leaves the columns as built in
        // code. closeEvent has the matching rule for saving.
        if (first && !ui::Keyboard::shiftHeld())
            restoreLayouts();
        // The lists are opened by their pages when shown.
    });
}

void TFrm_Ana_Form::showSessionInTitle()
{
    // Several companies may be open side by side: the title says whose data this is.
    QStringList parts{u"Kavrin Velvora"_s};
    // Gives an empty text for a missing or closed dataset or one without a current row, so the
    // title can be built at any stage of the sign-in. Trimming makes a field of blanks count as
    // empty and lets the fallbacks below take over.
    const auto current = [](Dataset *ds, const QString &field) {
        return ds && ds->isActive() && ds->currentRow() >= 0 ? ds->value(field).toString().trimmed() : QString();
    };
    // The company title is preferred, and its code stands in when the title is blank. The user
    // below is handled alike: full name first, then the sign-in name. A part that is still empty
    // is left out together with its dash.
    QString company = current(Frm_DataModule_Firma->Tbl_Firmalar, u"UNVANI"_s);
    if (company.isEmpty())
        company = current(Frm_DataModule_Firma->Tbl_Firmalar, u"FIRMA_KODU"_s);
    QString user = current(Frm_DataModule_Firma->Tbl_Kullanicilar, u"ADI_SOYADI"_s);
    if (user.isEmpty())
        user = current(Frm_DataModule_Firma->Tbl_Kullanicilar, u"KULLANICI_ADI"_s);
    for (const QString &part : {company, user})
        if (!part.isEmpty())
            parts << part;
    setWindowTitle(parts.join(u" — "_s));
}

// Restores the session and then the visible page. enterPage is called directly because showPage
// does nothing for the page already in front. A reconnect before the first show only opens the
// session; showEvent enters the page later. On the quotation and order pages this returns the tree
// to its default node.
void TFrm_Ana_Form::reopenAfterReconnect()
{
    // The lists closed with the lost connection; show them again from the new one.
    m_warmUp->stop();
    openSession(false);
    if (m_pageEntered)
        enterPage(m_pages->currentIndex());
}

// Rebuilds the SQL of the quotation list for one status; an empty status lists all. The fixed
// conditions stay in each variant, so the added parts can begin with AND. For "ONAYLANDI" and a
// user without restriction only :p1 is added and bound.
void TFrm_Ana_Form::applyQuotationFilter(const QString &status)
{
    Dataset *ds = Frm_DataModule->Tbl_Teklif_Liste;
    ds->close();
    QString sql = u"select TEKLIF.*, rehber.unvani from teklif"
                  " left outer join rehber on (teklif.cari_kart_id = rehber.id)"
                  " where ISLEM_TIPI=1 AND REVIZYON=0"_s;
    // Read once into a local, so the SQL text and the parameter binding below cannot disagree
    // about the restriction.
    const bool own = Rights::seesOnlyOwnDocuments();
    if (!status.isEmpty())
        sql += u" AND TEKLIF_SON_DURUM=:p1"_s;
    // The restriction compares the representative's name stored in the document with the full name
    // of the user, so both must be spelled the same for a document to appear.
    if (own)
        sql += u" AND SATIS_TEMSILCISI=:P2"_s;
    sql += u" ORDER BY TEKLIF.TARIH,TEKLIF.ID"_s;
    ds->setSelectSql(sql);
    if (!status.isEmpty())
        ds->setParam(u"p1"_s, status);
    if (own)
        ds->setParam(u"P2"_s, Rights::fullName());
    ds->open();
}

// The stack index doubles as the Page value, which is why callers may index m_grids and
// kSearchField with it.
int TFrm_Ana_Form::currentPage() const { return m_pages->currentIndex(); }

ui::DataGrid *TFrm_Ana_Form::grid(Page page) const { return m_grids[page]; }

// Entry point for page changes. Choosing the page already shown neither closes nor queries
// anything.
void TFrm_Ana_Form::showPage(int page)
{
    const int previous = m_pages->currentIndex();
    // The stack stands on its first page from construction, so comparing indexes alone would skip
    // the very first entry. m_pageEntered covers that case: the first call enters without leaving,
    // and later calls do both when the index differs.
    if (previous != page || !m_pageEntered) {
        if (m_pageEntered)
            leavePage(previous);
        m_pages->setCurrentIndex(page);
        m_pageEntered = true;
        enterPage(page);
    }
    // On the quotation page enterPage has already placed the focus.
    if (page != PageTeklif)
        m_grids[page]->setFocus();
}

// Prepares a page each time it comes to the front. Quotations and orders return to their default
// status and are queried again; customers and products are opened only if closed, which leavePage
// sees to. The column filter is cleared in each case, so no page opens with rows hidden by an old
// search.
void TFrm_Ana_Form::enterPage(int page)
{
    if (page == PageTeklif) {
        // "Beklemedeki" of the whole tree, the filter row cleared and ready in "Teklif No".
        m_statusTree->expandAll();
        // The first child of the root is the first entry of kStatusNodes, "Beklemedeki".
        // Reordering that list changes which status the page starts with.
        QTreeWidgetItem *pending = m_statusTree->topLevelItem(0)->child(0);
        {
            // Without the blocker, selecting the node would run the filter through
            // currentItemChanged, and the call below would run it again. The explicit call is the
            // one kept because no signal comes when the node is already current, yet the list must
            // still be read.
            const QSignalBlocker quiet(m_statusTree);
            m_statusTree->setCurrentItem(pending);
        }
        Application::guarded([&] { applyQuotationFilter(pending->data(0, Qt::UserRole).toString()); });
        m_grids[page]->clearFilter();
        m_grids[page]->focusFilter(kSearchField[page]);
        m_grids[page]->setFocus();
        return;
    }
    if (page == PageSiparis) {
        // "Bekliyor" under "Satış", the filter row cleared and ready in "Sipariş No".
        m_orderTree->expandAll();
        // Follows the tree as buildOrderPage creates it: child 1 of the root is the sales group,
        // and its child 0 is the first status with a code below 7. At least one such status must
        // exist for this path to be valid.
        QTreeWidgetItem *waiting = m_orderTree->topLevelItem(0)->child(1)->child(0);
        {
            const QSignalBlocker quiet(m_orderTree);
            m_orderTree->setCurrentItem(waiting);
        }
        Application::guarded([&] { applyOrderFilter(waiting->data(0, Qt::UserRole).toString()); });
        m_grids[page]->clearFilter();
        m_grids[page]->focusFilter(kSearchField[page]);
        m_grids[page]->setFocus();
        return;
    }
    if (page != PageCari && page != PageStok)
        return;
    const bool customers = page == PageCari;
    ui::GroupTree *tree = customers ? m_cariTree : m_stokTree;
    TFrm_DataModule *dm = Frm_DataModule;
    Application::guarded([&] {
        Dataset *groups = customers ? dm->Tbl_Cari_Grup_Liste : dm->Tbl_Stok_Grup_Liste;
        Dataset *list = customers ? dm->Tbl_Cari_Liste : dm->Tbl_Stok_Liste;
        // The groups open before the list that may depend on them as master. A dataset that is
        // already open is left alone, which avoids a needless query.
        if (!groups->isActive())
            groups->open();
        if (!list->isActive())
            list->open();
        tree->reload();
        tree->expandAll();
        if (!customers) {
            // applyCustomFieldCaptions returns without doing anything when this dataset is closed,
            // so it is opened first.
            if (!dm->Tbl_Tanimlar->isActive())
                dm->Tbl_Tanimlar->open();
            applyCustomFieldCaptions();
        }
    });
    m_grids[page]->clearFilter();
    m_grids[page]->setFocus();
    m_grids[page]->focusFilter(kSearchField[page]);
}

// Releases the datasets of the customer and product pages so that the next entry reads fresh rows.
// The quotation and order lists stay open, since enterPage closes and queries them again anyway.
void TFrm_Ana_Form::leavePage(int page)
{
    if (page != PageCari && page != PageStok)
        return;
    TFrm_DataModule *dm = Frm_DataModule;
    Application::guarded([&] {
        if (page == PageCari) {
            dm->Tbl_Cari_Liste->close();
            dm->Tbl_Cari_Grup_Liste->close();
        } else {
            dm->Tbl_Stok_Grup_Liste->close();
            dm->Tbl_Stok_Liste->close();
        }
    });
}

// Runs at every entry of the product page, after the saved layout has been restored, so the
// settings win over the layout for fields that are switched on. With OZEL_ALAN_VISIBLE_2 at
// "True", column OZEL_ALAN_2 takes its caption from OZEL_ALAN_LABEL_2 and becomes visible.
void TFrm_Ana_Form::applyCustomFieldCaptions()
{
    // A field switched on in the settings shows under its label; the others keep
    // their state (the field's own caption, or what the saved layout made of them).
    Dataset *t = Frm_DataModule->Tbl_Tanimlar;
    if (!t->isActive() || t->isEmpty())
        return;
    ui::DataGrid *g = m_grids[PageStok];
    for (int n = 1; n <= 3; ++n) {
        if (t->value(u"OZEL_ALAN_VISIBLE_%1"_s.arg(n)).toString() != u"True"_s)
            continue;
        const QString field = u"OZEL_ALAN_%1"_s.arg(n);
        g->setColumnCaption(field, t->value(u"OZEL_ALAN_LABEL_%1"_s.arg(n)).toString());
        g->setColumnVisible(field, true);
    }
}

// Starts a new search on the current page: the old filter is cleared first, then the cursor goes
// to the filter cell of that page's search column, for example STOK_ADI for products.
void TFrm_Ana_Form::kayitAra()
{
    const int page = currentPage();
    m_grids[page]->clearFilter();
    m_grids[page]->setFocus();
    m_grids[page]->focusFilter(kSearchField[page]);
}

void TFrm_Ana_Form::filtrelemeIptal() { m_grids[currentPage()]->clearFilter(); }

void TFrm_Ana_Form::siralamaIptal() { m_grids[currentPage()]->clearSort(); }

void TFrm_Ana_Form::excelAktar() { m_grids[currentPage()]->exportToExcel(); }

// Reports the refusal to the user itself, so callers simply return on false and must not show a
// second message. It guards only the commands that call it; a new administrator command has to do
// the same.
bool TFrm_Ana_Form::requireAdministrator()
{
    if (Rights::isAdministrator())
        return true;
    ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Giriş Yetkiniz Yok !"_s, ui::Icon::Warning);
    return false;
}

// Builds an action with a submenu whose items open registered windows. name is the key prefix and
// caption the visible text: the customer and product pages both show "Takip İşlemleri" but use
// different names, so "Teklifler" resolves to two different keys.
QAction *TFrm_Ana_Form::registeredMenu(const QString &name, const QString &caption, const QStringList &items)
{
    auto *menu = new QMenu(this);
    for (const QString &item : items) {
        QAction *a = menu->addAction(item);
        a->setObjectName(name + u'/' + item);
        connect(a, &QAction::triggered, this, [this, a] { openRegistered(a->objectName()); });
    }
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setMenu(menu);
    return action;
}

// Common end of the commands whose windows live outside this library. The text must match the
// registered key exactly; without a match the call does nothing and shows no message. The opener
// receives this form as its argument.
void TFrm_Ana_Form::openRegistered(const QString &what)
{
    if (const WindowOpeners::Opener open = WindowOpeners::get(what))
        open(this);
}

void TFrm_Ana_Form::uyarilar()
{
    TFrm_Uyari w(this);
    ui::ModalOpener::exec(&w);
}

// The right is checked here before the lookup, so the registered window is reached from this
// command only by administrators.
void TFrm_Ana_Form::analiz()
{
    if (requireAdministrator())
        openRegistered(u"Analiz"_s);
}

void TFrm_Ana_Form::kullanicilar()
{
    if (!requireAdministrator())
        return;
    TFrm_Kullanici w(this);
    ui::ModalOpener::exec(&w);
}

void TFrm_Ana_Form::firmaBilgileri()
{
    if (!requireAdministrator())
        return;
    TFrm_Firma_Tanimlari w(this);
    ui::ModalOpener::exec(&w);
    // The company dataset may have been changed by the window, so it is read again, but only if it
    // was open; requery is not used to open it.
    Application::guarded([] {
        // The sign-in window lists the companies again; here the signed-in one stays.
        if (Frm_DataModule_Firma->Tbl_Firmalar->isActive())
            Frm_DataModule_Firma->Tbl_Firmalar->requery();
    });
}

// Unlike the user and company windows, the settings open without an administrator check here.
void TFrm_Ana_Form::ayarlar()
{
    {
        // The extra block destroys the settings window before the styles are read again.
        TFrm_Tanimlar w(this);
        ui::ModalOpener::exec(&w);
    }
    // The settings window may have changed the decimals: re-apply the styles.
    Frm_DataModule->Para_Ondalik();
    Frm_DataModule->Miktar_Ondalik();
    // Grids on hidden pages are refreshed too, since changing the page does not rebuild the texts
    // by itself here.
    for (ui::DataGrid *g : m_grids)
        g->refreshDisplay();
}

// Shows the path first and opens the folder in the system's file manager once the message call
// returns. fromLocalFile turns the path into a file URL, which openUrl needs for blanks and
// special characters to survive.
void TFrm_Ana_Form::programKlasoru()
{
    const QString folder = ProgramFolder::path();
    ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Programın Çalıştığı Klasör :\n"_s + folder,
                                    ui::Icon::Information);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Reached from the toolbar and by Escape. After the user agrees, the database connection is ended
// first and the window closed afterwards, so closeEvent, which close() calls, already runs without
// a connection.
void TFrm_Ana_Form::cikis()
{
    if (!ui::Dialogs::instance().question(this, u"Uyarı"_s, u"Programdan çıkmak istiyor musunuz?"_s,
                                          ui::Icon::Information))
        return;
    Application::guarded([] { Frm_DataModule->disconnect(); });
    close();
}

// Needs all four grids with their columns set, which the constructor guarantees. It uses the same
// names as storeLayouts, so each grid gets back what it saved.
void TFrm_Ana_Form::restoreLayouts()
{
    // Customer, order, quotation, product.
    for (Page p : {PageCari, PageSiparis, PageTeklif, PageStok})
        m_grids[p]->restoreLayoutFromSettings(kLayoutName[p]);
}

void TFrm_Ana_Form::storeLayouts()
{
    // Order, quotation, customer, product.
    for (Page p : {PageSiparis, PageTeklif, PageCari, PageStok})
        m_grids[p]->storeLayoutToSettings(kLayoutName[p]);
}

// Every way of closing ends here, including the window frame, which does not pass through the
// question in cikis. The flag makes the work run once, even if a further close event follows.
void TFrm_Ana_Form::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        if (Frm_DataModule)
            Frm_DataModule->Tbl_Raporlar->close();
        // Shift held while closing keeps the layouts saved earlier, so changes made in this
        // session are dropped.
        if (!ui::Keyboard::shiftHeld())
            storeLayouts();
    }
    event->accept();
}

} // namespace kv
