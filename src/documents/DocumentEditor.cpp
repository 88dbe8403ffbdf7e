/*
 * Builds and runs the editor window for whatever document a DocumentKind describes: header, line
 * grid, totals, detail tabs and command bar. Field edits arrive from the binder in onFieldEdited,
 * which lets DocumentLines react and then posts the header, so the screen shows what the database
 * derived. kaydet commits the posted rows, vazgec rolls them back, and both leave through close(),
 * because done() ignores other callers. The build helpers collect widgets in m_enterMoves and
 * m_changeCommands, so finishBuilding has to run after them; showEvent then does the one-time
 * filling and, in View mode, the locking.
 */
#include "documents/DocumentEditor.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/DocumentPages.h"
#include "documents/Eposta_Gonder.h"
#include "documents/Kolon_Ayarla.h"
#include "documents/PaymentPlanPage.h"
#include "masterdata/Kur.h"
#include "masterdata/Notlar.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "printing/Sablon.h"
#include "printing/Yazdir.h"
#include "runtime/Application.h"
#include "runtime/WindowOpeners.h"
#include "ui/ColumnFormats.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GridProxyModel.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {


NumberStyle fixedStyle(const QString &pattern, int decimals)
{
    NumberStyle s;
    s.decimals = decimals;
    s.displayFormat = s.editFormat = pattern;
    return s;
}

// Static because callers pass its address to bindNumber; a local style would be gone when the
// function returns.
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

// Captures the pointer, not a copy: a change in dm()->styles shows at the next repaint of columns
// built long before. The style must therefore outlive every grid that uses it. A value that can't
// be converted to a number is formatted as 0.
std::function<QString(const QVariant &)> styled(const NumberStyle *style)
{
    return [style](const QVariant &v) { return style->display(v.toDouble()); };
}
// Unlike styled(), this keeps its own copy of the pattern, so the column's format is fixed once it
// is built.
std::function<QString(const QVariant &)> pattern(const QString &p)
{
    return [p](const QVariant &v) { return formatNumber(v.toDouble(), p); };
}

// Takes the column by value and returns the changed copy, so it can wrap a column() call inside a
// list expression.
ui::GridColumn sum(ui::GridColumn c, const QString &format = u",0.00"_s)
{
    c.footer = ui::GridFooter::Sum;
    c.footerFormat = format;
    return c;
}

QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

// kind is moved into m_kind first, so the header and line datasets are read from m_kind and no
// longer from the parameter. Members are initialised in declaration order, so m_kind has to stay
// declared before m_ds and m_lines.
DocumentEditor::DocumentEditor(DocumentKind kind, Mode mode, QWidget *parent)
    : QDialog(parent), m_kind(std::move(kind)), m_mode(mode), m_ds(m_kind.parts.header),
      m_lines(std::make_unique<DocumentLines>(m_kind.parts.header, m_kind.parts.lines, m_kind.lineNames))
{
    setObjectName(m_kind.objectName);
    setWindowTitle(m_kind.caption);
    // No title-bar buttons: "&Kaydet" and "&Vazgeç" are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    // Wide enough for every total and command on a 1366×768 screen; the user's size is kept.
    ui::keepWindowSize(this, m_kind.objectName, {1280, 690});
    m_binder = new ui::FieldBinder(m_ds, this);
    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    // Toggling every 500 ms gives one full blink per second. The marker is touched only while the
    // customer has notes, so a hidden marker stays hidden. The timer starts in showEvent and stops
    // in done(); blinking() runs on the same beat.
    connect(m_blink, &QTimer::timeout, this, [this] {
        if (m_customerHasNotes)
            m_notesMarker->setVisible(!m_notesMarker->isVisible());
        blinking();
    });
}

DocumentEditor::~DocumentEditor() = default;

// ---- building blocks ----

QWidget *DocumentEditor::buildHeader(QGridLayout **grid)
{
    // Lays out label and field pairs in columns 0 to 5 of rows 0 to 4 and hands the grid back
    // through the parameter, so the caller can add fields of its own. Columns 2 to 5 of row 2 and
    // columns 0 to 3 of row 4 are left free.
    auto *panel = new QWidget(this);
    auto *g = new QGridLayout(panel);
    *grid = g;
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(3);
    const auto label = [&](const QString &t, int row, int col) { g->addWidget(new QLabel(t, panel), row, col); };
    // The object name is the column name, which is how field() finds the widget later. Being in
    // m_enterMoves gets it the Enter handling that finishBuilding installs.
    const auto named = [&](QWidget *w, const QString &field) {
        w->setObjectName(field);
        m_enterMoves << w;
        return w;
    };

    auto *tarih = new ui::DateEdit(panel);
    m_binder->bindDate(qobject_cast<ui::DateEdit *>(named(tarih, u"TARIH"_s)), u"TARIH"_s);
    auto *no = new QLineEdit(panel);
    m_binder->bindText(qobject_cast<QLineEdit *>(named(no, u"EVRAK_NO"_s)), u"EVRAK_NO"_s);
    label(m_kind.word + u" Tarihi :"_s, 0, 0);
    g->addWidget(tarih, 0, 1);
    label(m_kind.word + u" No :"_s, 0, 2);
    g->addWidget(no, 0, 3);

    auto *tip = new QComboBox(panel);
    named(tip, m_kind.typeField);
    // Key and display column are the same here, so the header stores the type's text itself. The
    // customer lookup below differs: it stores the ID and shows UNVANI.
    m_binder->bindLookup(tip, m_kind.typeField, m_kind.types, m_kind.typeField, m_kind.typeField);
    auto *tipEkle = new QPushButton(u"Ekle"_s, panel);
    // Two buttons have the caption "Ekle"; the object names keep them apart.
    tipEkle->setObjectName(u"Ekle (Tip)"_s);
    connect(tipEkle, &QPushButton::clicked, this, &DocumentEditor::tipEkle);
    label(m_kind.word + u" Tipi :"_s, 0, 4);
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
    connect(sec, &QPushButton::clicked, this, &DocumentEditor::musteriSec);
    connect(kart, &QPushButton::clicked, this, &DocumentEditor::musteriKart);
    connect(ekle, &QPushButton::clicked, this, &DocumentEditor::musteriEkle);
    // These are disabled in View mode. "Günlük Kur" is not among them, and gunlukKur has no mode
    // check either, so the rates can be opened while viewing.
    m_changeCommands << sec << kart << ekle << tipEkle;
    m_notesMarker = new QLabel(u"Notu Var !"_s, panel);
    m_notesMarker->setStyleSheet(u"color: red; font-weight: bold;"_s);
    m_notesMarker->setCursor(Qt::PointingHandCursor);
    m_notesMarker->setVisible(false);
    // A QLabel has no clicked signal; eventFilter turns the mouse release on it into notuVar().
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

    auto *konu = new QLineEdit(panel);
    m_binder->bindText(qobject_cast<QLineEdit *>(named(konu, m_kind.subjectField)), m_kind.subjectField);
    label(m_kind.subjectCaption, 3, 0);
    g->addWidget(konu, 3, 1, 1, 3);

    auto *para = new QComboBox(panel);
    m_binder->bindLookup(qobject_cast<QComboBox *>(named(para, u"PARA_BIRIMI"_s)), u"PARA_BIRIMI"_s,
                         dm()->Tbl_Doviz_Lkp, u"KOD"_s, QStringList{u"KOD"_s, u"TANIM"_s});
    auto *kur = new ui::NumberEdit(panel);
    m_binder->bindNumber(qobject_cast<ui::NumberEdit *>(named(kur, u"UYGULANAN_KUR"_s)), u"UYGULANAN_KUR"_s,
                         &rateStyle());
    auto *gunluk = new QPushButton(u"Günlük Kur"_s, panel);
    gunluk->setObjectName(u"Günlük Kur"_s);
    connect(gunluk, &QPushButton::clicked, this, &DocumentEditor::gunlukKur);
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

ui::GridColumn DocumentEditor::column(const QString &field, const QString &caption, int width, bool editable,
                                      std::function<QString(const QVariant &)> format) const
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

ui::DataGrid *DocumentEditor::lineGrid(const QString &name)
{
    // The lines stay in SIRA order (the move commands rely on it); Enter walks the inputs.
    auto *g = new ui::DataGrid(this);
    g->setObjectName(name);
    g->setSortingEnabled(false);
    g->setFilterRowEnabled(false);
    g->setGroupingEnabled(false);
    g->setEnterMovesToNextCell(true);
    // Every grid made here shows the same lines dataset and so shares its current row. applyStyles
    // finds the grids to repaint by this dataset.
    g->setDataset(m_kind.parts.lines);
    return g;
}

QList<ui::GridColumn> DocumentEditor::productColumns()
{
    // "Kodu" and "Ürün / Hizmet Adı": their "…" adds a line from the product selector.
    const auto product = [this](const QString &field, const QString &caption, int width) {
        ui::GridColumn c = column(field, caption, width, true);
        c.ellipsis = [this] { urunSecici(); };
        // Only the code column carries the row count, so it appears once in the footer.
        if (field == u"STOK_KODU"_s) {
            c.footer = ui::GridFooter::Count;
            c.footerFormat = u"Satır: ,0"_s;
        }
        return c;
    };
    return {product(u"STOK_KODU"_s, u"Kodu"_s, 90), product(u"STOK_ADI"_s, u"Ürün / Hizmet Adı"_s, 200),
            column(u"MIKTAR"_s, u"Miktar"_s, 70, true, styled(&dm()->styles.quantity)),
            column(u"BIRIM"_s, u"Birim"_s, 50, true)};
}

QList<ui::GridColumn> DocumentEditor::salesColumns(bool profit)
{
    const NumberStyle *doc = &dm()->styles.documentCurrency;
    const NumberStyle *money = &dm()->styles.money;
    ui::GridColumn currency = column(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 60, true);
    currency.pickList = {dm()->Tbl_Doviz_Lkp, u"KOD"_s, {u"KOD"_s, u"TANIM"_s}};
    ui::GridColumn notes = column(u"NOTLAR"_s, u"Notlar"_s, 150, true);
    notes.popupHeight = 300;
    QList<ui::GridColumn> cols = productColumns();
    // Relies on productColumns() returning code and name first. focusLineCode looks for STOK_KODU
    // in the left band, so moving the code out of it would break the jump to that cell.
    cols[0].band = ui::GridBand::Left;
    cols[1].band = ui::GridBand::Left;
    cols << column(u"BIRIM_FIYAT"_s, u"Birim Fiyat"_s, 110, true, ui::unitPriceFormat(doc))
         << sum(column(u"TUTAR"_s, u"Tutar"_s, 100, false, styled(doc)))
         << column(u"KDV_ORANI"_s, u"K.D.V. %"_s, 55, true, pattern(u",0"_s))
         << column(u"ISK_1"_s, u"İsk.%1"_s, 55, true, pattern(u",0.00"_s))
         << column(u"ISK_2"_s, u"İsk.%2"_s, 55, true, pattern(u",0.00"_s))
         << column(u"ISK_3"_s, u"İsk.%3"_s, 55, true, pattern(u",0.00"_s))
         << column(u"ISK_4"_s, u"Alt İsk.%"_s, 60, false, pattern(u",0.00"_s));
    if (profit) {
        ui::GridColumn kar = column(u"KAR_ORANI"_s, u"Kar Oranı%"_s, 70, true, pattern(u",0.00 ;-,0.00 "_s));
        kar.deleteEmpties = true;
        cols << kar;
    }
    cols << sum(column(u"KDV_MATRAH"_s, u"KDV Matrah"_s, 100, false, styled(doc)))
         << sum(column(u"SATIR_TOPLAM"_s, u"Satır Toplam"_s, 100, false, styled(doc))) << currency
         << column(u"STOK_FIYAT"_s, u"Ürün Fiyat"_s, 90, true, styled(money))
         << column(u"KUR"_s, u"Döviz Kuru"_s, 80, true, pattern(u",0.0000"_s));
    // The columns start hidden under a default caption; applyCustomColumns finds them by the same
    // OZEL_ALAN_n names and shows those the settings switch on.
    for (int n = 1; n <= 6; ++n) {
        ui::GridColumn c = column(u"OZEL_ALAN_%1"_s.arg(n), u"Özel Alan %1"_s.arg(n), 90, true);
        c.visible = false;
        cols << c;
    }
    cols << column(u"BIRIM_AGIRLIK"_s, u"Birim Ağırlık"_s, 80, true, pattern(u",0.0000;-,0.0000"_s))
         << sum(column(u"TOPLAM_AGIRLIK"_s, u"Toplam Ağırlık"_s, 90, false, pattern(u",0.0000;-,0.0000"_s)),
                u",0.0000"_s)
         << notes;
    return cols;
}

// Besides building the button, this puts it in m_changeCommands, so every command made here is
// disabled in View mode. Auto-default is off because a QDialog would otherwise let Enter press the
// button while the user types in a field.
QPushButton *DocumentEditor::lineCommand(QWidget *page, QHBoxLayout *row, const QString &caption,
                                         void (DocumentEditor::*slot)())
{
    // The commands share one row: compact buttons.
    auto *b = new QPushButton(caption, page);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 0.86);
    b->setFont(f);
    b->setStyleSheet(u"QPushButton { padding: 3px 2px; }"_s);
    // Measured with the reduced font set above, so the caption fits: one that is 80 pixels wide
    // gives a minimum of 88, which leaves room for the 2 pixel side padding and the frame.
    b->setMinimumWidth(QFontMetrics(f).horizontalAdvance(caption) + 8);
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
    m_changeCommands << b;
    return b;
}

QHBoxLayout *DocumentEditor::buildLineCommands(QWidget *page)
{
    auto *commands = new QHBoxLayout;
    commands->setSpacing(2);
    lineCommand(page, commands, u"Ürün/Hizmet Ekle"_s, &DocumentEditor::urunEkle);
    lineCommand(page, commands, m_kind.emptyLineCaption, &DocumentEditor::bosSatirEkle);
    lineCommand(page, commands, u"Stok Paket Ekle"_s, &DocumentEditor::stokPaketEkle);
    lineCommand(page, commands, m_kind.deleteLineCaption, &DocumentEditor::satirSil);
    lineCommand(page, commands, u"Satır Kopyala"_s, &DocumentEditor::satirKopyala);
    lineCommand(page, commands, u"Satır Aşağı"_s, &DocumentEditor::satirAsagi);
    lineCommand(page, commands, u"Satır Yukarı"_s, &DocumentEditor::satirYukari);
    lineCommand(page, commands, u"Kolon Gizle/Göster"_s, &DocumentEditor::kolonGizleGoster);
    return commands;
}

namespace {
// Room for a total up to hundreds of millions with its currency, bold.
int totalWidth(const QWidget *e)
{
    QFont f = e->font();
    f.setBold(true);
    // Measured in bold because the read-only totals are shown bold; the extra 16 pixels allow for
    // the frame and margins.
    return QFontMetrics(f).horizontalAdvance(u"999.999.999,00 USD"_s) + 16;
}
} // namespace

QGridLayout *DocumentEditor::buildTotals(QWidget *page)
{
    // Totals: the four sums are the database's; discount and rounding are typed.
    auto *totals = new QGridLayout;
    // The label goes into col and the editor into col + 1, so col 4 fills columns 4 and 5.
    // Read-only totals take no focus and stay out of m_enterMoves, so Enter passes from one input
    // to the next without stopping on them.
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
        e->setMinimumWidth(totalWidth(e));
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
    // Rate and amount are two inputs for one discount; onFieldEdited passes an edit of either on
    // as HeaderInput::Discount.
    m_enterMoves << rate << amount;
    amount->setMinimumWidth(totalWidth(amount));
    discount->addWidget(rate);
    discount->addWidget(amount);
    totals->addLayout(discount, 0, 1);
    total(u"Yuvarla :"_s, u"YUVARLA"_s, 1, 0, true, doc);
    // The empty column 2 takes the spare width, which keeps the inputs at the left and the sums at
    // the right.
    totals->setColumnStretch(2, 1);
    return totals;
}

// This and the two helpers below follow one pattern: the widget is named after its column, bound
// to it and added to m_enterMoves. They must be called before finishBuilding, or Enter will not
// move on from the new field.
QLineEdit *DocumentEditor::textField(QWidget *page, const QString &field)
{
    auto *e = new QLineEdit(page);
    e->setObjectName(field);
    m_binder->bindText(e, field);
    m_enterMoves << e;
    return e;
}

ui::DateEdit *DocumentEditor::dateField(QWidget *page, const QString &field)
{
    auto *e = new ui::DateEdit(page);
    e->setObjectName(field);
    m_binder->bindDate(e, field);
    m_enterMoves << e;
    return e;
}

ui::NumberEdit *DocumentEditor::moneyField(QWidget *page, const QString &field)
{
    auto *e = new ui::NumberEdit(page);
    e->setObjectName(field);
    m_binder->bindNumber(e, field, &dm()->styles.money);
    m_enterMoves << e;
    return e;
}

QWidget *DocumentEditor::contractGroup(QWidget *page)
{
    auto *sozlesme = new QGroupBox(u"Sözleşme "_s, page);
    auto *sg = new QGridLayout(sozlesme);
    sg->addWidget(new QLabel(u"Sözleşme No :"_s, sozlesme), 0, 0);
    sg->addWidget(textField(sozlesme, u"SOZLESME_NO"_s), 0, 1);
    sg->addWidget(new QLabel(u"Sözleşme Tarihi :"_s, sozlesme), 1, 0);
    sg->addWidget(dateField(sozlesme, u"SOZLESME_TARIHI"_s), 1, 1);
    auto *yazdir = new QPushButton(u"Sözleşme Yazdır"_s, sozlesme);
    yazdir->setObjectName(u"Sözleşme Yazdır"_s);
    auto *tasarla = new QPushButton(u"Sözleşme Tasarla"_s, sozlesme);
    tasarla->setObjectName(u"Sözleşme Tasarla"_s);
    // The explicit this-> is needed because the local group box is also called sozlesme and hides
    // the method. Neither button is in m_changeCommands, so a contract can be printed from View
    // mode too.
    connect(yazdir, &QPushButton::clicked, this, [this] { this->sozlesme(false); });
    connect(tasarla, &QPushButton::clicked, this, [this] { this->sozlesme(true); });
    sg->addWidget(yazdir, 2, 0);
    sg->addWidget(tasarla, 2, 1);
    return sozlesme;
}

QWidget *DocumentEditor::expensesGroup(QWidget *page, const QString &title)
{
    auto *masraf = new QGroupBox(title, page);
    auto *mg = new QGridLayout(masraf);
    mg->addWidget(new QLabel(u"Nakliye Bedeli :"_s, masraf), 0, 0);
    mg->addWidget(moneyField(masraf, u"NAKLIYE"_s), 0, 1);
    mg->addWidget(new QLabel(u"Sigorta Bedeli :"_s, masraf), 0, 2);
    mg->addWidget(moneyField(masraf, u"SIGORTA"_s), 0, 3);
    mg->addWidget(new QLabel(u"Masraflar :"_s, masraf), 0, 4);
    mg->addWidget(moneyField(masraf, u"MASRAF"_s), 0, 5);
    return masraf;
}

// Puts the label in col and the widget beside it over span columns: col 2 with span 3 takes column
// 2 for the label and 3 to 5 for the widget. The row is not advanced; the caller does that.
void DetailGrid::add(const QString &caption, QWidget *w, int col, int span)
{
    grid->addWidget(new QLabel(caption, page), row, col);
    grid->addWidget(w, row, col + 1, 1, span);
}

DetailGrid DocumentEditor::startDetailTab()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    g->setVerticalSpacing(3);
    g->addWidget(new QLabel(u"Ödeme Şekli:"_s, page), 0, 0);
    g->addWidget(textField(page, u"ODEME"_s), 0, 1, 1, 3);
    g->addWidget(new QLabel(u"Proje Adı :"_s, page), 0, 4);
    g->addWidget(textField(page, u"PROJE_ADI"_s), 0, 5);
    auto *teslim = new QHBoxLayout;
    teslim->addWidget(textField(page, u"TESLIM_SURESI"_s), 1);
    teslim->addWidget(dateField(page, u"TESLIM_TARIHI"_s));
    g->addWidget(new QLabel(u"Teslim Süresi :"_s, page), 1, 0);
    g->addLayout(teslim, 1, 1, 1, 3);
    // Row 1 is returned as the current row because its columns 4 and 5 are still free. The caller
    // may fill them with add() and must then raise row before going on.
    return {page, g, 1};
}

QWidget *DocumentEditor::finishDetailTab(const DetailGrid &d)
{
    QWidget *page = d.page;
    QGridLayout *g = d.grid;
    // d.row has to be the first unused row, as the expenses group spans all six columns. With row
    // 4 the expenses go to row 4, the bank details to row 5, and row 6 takes the spare height.
    int row = d.row;
    g->addWidget(expensesGroup(page, u"Yurt Dışı "_s + m_kind.word), row, 0, 1, 6);
    ++row;
    auto *banka = new QPlainTextEdit(page);
    banka->setObjectName(u"BANKA_BILGILERI"_s);
    banka->setMaximumHeight(70);
    m_binder->bindMemo(banka, u"BANKA_BILGILERI"_s);
    m_enterMoves << banka;
    g->addWidget(new QLabel(u"Banka Bilgileri :"_s, page), row, 0);
    g->addWidget(banka, row, 1, 1, 5);
    g->setRowStretch(row + 1, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    return scrolled(page);
}

QWidget *DocumentEditor::scrolled(QWidget *page)
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the page. field() still finds the inputs, since findChild
    // searches nested children as well.
    scroll->setWidget(page);
    return scroll;
}

// All five pages must exist before the window is shown: showEvent locks the plan, texts, progress
// and files pages in View mode, and kaydet calls the texts page without a null check.
void DocumentEditor::buildPages()
{
    m_plan = new PaymentPlanPage(m_kind.parts, this);
    m_texts = new DocumentTextsPage(m_kind.parts, this);
    m_progress = new ProgressPage(m_kind.parts, m_binder, this);
    m_files = new FilesPage(m_kind.parts, this);
    m_history = new HistoryPage(m_kind.parts, this);
}

QHBoxLayout *DocumentEditor::buildBottomBar(const QList<QWidget *> &extras)
{
    auto *bottom = new QHBoxLayout;
    const auto button = [&](const QString &caption, void (DocumentEditor::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bottom->addWidget(b);
        return b;
    };
    QPushButton *save = button(u"&Kaydet"_s, &DocumentEditor::kaydet);
    button(u"&Vazgeç"_s, &DocumentEditor::vazgec);
    button(m_kind.printCaption, &DocumentEditor::yazdir);
    button(u"E-posta ile Gönder"_s, &DocumentEditor::epostaIleGonder);
    // The caller's widgets sit between the e-mail and settings buttons. They are not added to
    // m_changeCommands here, so the caller decides whether View mode disables them.
    for (QWidget *w : extras)
        bottom->addWidget(w);
    QPushButton *settings = button(u"Ayarlar"_s, &DocumentEditor::ayarlar);
    // Only saving and settings are locked in View mode; giving up, printing and e-mail stay
    // available.
    m_changeCommands << save << settings;
    bottom->addStretch();
    return bottom;
}

// Needs m_tabs and all input fields in place, as it connects the one and installs event filters on
// the others. F2 works even where the save button is disabled, which is why kaydet checks the mode
// itself.
void DocumentEditor::finishBuilding()
{
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &DocumentEditor::kaydet);
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &DocumentEditor::vazgec);
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, &DocumentEditor::yazdir);
    connect(m_binder, &ui::FieldBinder::fieldEdited, this, &DocumentEditor::onFieldEdited);
    Dataset *lines = m_kind.parts.lines;
    connect(lines, &Dataset::currentRowChanged, this, [this] { lineChanged(); });
    // lineChanged() is about the current line, so changes to other rows are passed over.
    connect(lines, &Dataset::rowChanged, this, [this, lines](int row) {
        if (row == lines->currentRow())
            lineChanged();
    });
    // The comparison is by pointer, so the plan and history pages must be tabs themselves; wrapped
    // by scrolled() they would not match and would never be prepared or reloaded. QTabWidget also
    // emits this signal when its first tab is added, which goes unheard if the tabs are filled
    // before this connection.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *page = m_tabs->currentWidget();
        if (page == m_plan)
            m_plan->prepare();
        if (page == m_history)
            m_history->reload();
        tabShown(page);
    });
    for (QWidget *w : std::as_const(m_enterMoves))
        w->installEventFilter(this);
}

// Gives null when no widget carries the column's name, so callers have to test the result.
QWidget *DocumentEditor::field(const QString &column) const { return findChild<QWidget *>(column); }

// ---- showing and closing ----

void DocumentEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again, for example after being hidden.
    // The set-up below must run once only, or it would reset the tab, the layout and the
    // remembered number.
    if (m_shown)
        return;
    m_shown = true;
    // Centres over the parent's window: a parent of 1366×768 at the origin has its centre at (682,
    // 383), an editor of 1280×690 has its own at (639, 344), so it is moved to (43, 39).
    if (QWidget *p = parentWidget())
        move(p->window()->geometry().center() - rect().center());
    // kaydet looks for a duplicate number only when the number differs from this one.
    m_numberAtShowing = m_ds->currentRow() >= 0 ? text(m_ds->value(u"EVRAK_NO"_s)) : QString();
    m_tabs->setCurrentIndex(0);
    if (m_mode == View) {
        // The lock is on the datasets, not on this window, so it would outlast the editor; done()
        // lifts it again for the same list.
        for (Dataset *d : std::as_const(m_kind.viewLocked))
            d->setReadOnly(true);
        m_binder->setReadOnly(true);
        for (QWidget *w : std::as_const(m_changeCommands))
            w->setEnabled(false);
        m_plan->setReadOnly(true);
        m_texts->setReadOnly(true);
        m_progress->setReadOnly(true);
        m_files->setReadOnly(true);
        viewing();
    }
    Application::guarded([&] {
        applyStyles();
        // updateNotesMarker keeps an open dataset whose parameter already matches the customer.
        // Closing it first forces a fresh read for this opening.
        dm()->Tbl_Cari_Notlar->close();
        updateNotesMarker();
        applyCustomColumns(m_sales);
        customColumnsChanged();
        Dataset *lines = m_kind.parts.lines;
        if (lines->isActive() && !lines->isEmpty())
            lines->first();
    });
    showing();
    // Opening with Shift held leaves the grids in their built-in layout. done() tests the key anew
    // before storing, so Shift must be held on leaving as well to keep the stored layout
    // untouched.
    if (!ui::Keyboard::shiftHeld())
        restoreLayouts();
    m_customerBefore = m_ds->value(u"CARI_KART_ID"_s);
    m_binder->refresh();
    lineChanged();
    m_blink->start();
    focusCustomer();
}

void DocumentEditor::restoreLayouts() { m_sales->restoreLayoutFromSettings(m_kind.layoutFile); }
void DocumentEditor::storeLayouts() { m_sales->storeLayoutToSettings(m_kind.layoutFile); }

// The styles are updated first and the displays after them, since bound fields and columns only
// point to the styles and do not repaint by themselves. Only grids on the lines dataset are
// refreshed.
void DocumentEditor::applyStyles()
{
    m_kind.currencyStyle();
    dm()->Para_Ondalik();
    m_binder->refresh();
    for (ui::DataGrid *g : findChildren<ui::DataGrid *>())
        if (g->dataset() == m_kind.parts.lines)
            g->refreshDisplay();
}

void DocumentEditor::applyCustomColumns(ui::DataGrid *grid)
{
    Dataset *t = dm()->Tbl_Tanimlar;
    if (!t->isActive())
        t->open();
    for (int n = 1; n <= 6; ++n) {
        const QString f = u"OZEL_ALAN_%1"_s.arg(n);
        // A column is shown only if its setting is exactly the text "True". With an empty settings
        // table all six are hidden and keep the default caption.
        const bool shown = !t->isEmpty() && t->value(u"OZEL_ALAN_VISIBLE_%1"_s.arg(n)).toString() == u"True"_s;
        grid->setColumnCaption(f, shown ? t->value(u"OZEL_ALAN_LABEL_%1"_s.arg(n)).toString() : u"Özel Alan %1"_s.arg(n));
        grid->setColumnVisible(f, shown);
    }
}

void DocumentEditor::reject()
{
    // Escape would lose or keep a whole document by accident: only the two commands close.
}

// Sets the flag that done() asks for, so kaydet and vazgec can close the window while other calls
// of done() have no effect.
void DocumentEditor::close(int result)
{
    m_closing = true;
    done(result);
}

void DocumentEditor::done(int r)
{
    if (!m_closing)
        return;
    m_blink->stop();
    // Each group of steps has its own guard, so a failing re-read of the list does not keep the
    // later ones from closing datasets and lifting the locks. The list is skipped when kaydet has
    // already read it.
    Application::guarded([&] {
        if (!m_listReRead && m_kind.list && m_kind.list->isActive())
            m_kind.list->requery();
    });
    Application::guarded([&] { dm()->Tbl_Cari_Notlar->close(); });
    m_sales->clearFilter();
    if (!ui::Keyboard::shiftHeld())
        storeLayouts();
    closing();
    Application::guarded([&] {
        // An open edit is cancelled for every dataset, the kept lookups included; only the closing
        // depends on isKeptLookup.
        for (Dataset *d : std::as_const(m_kind.closedOnExit)) {
            if (d->isEditing())
                d->cancel();
            // A kept lookup stays for the next opening, which reads it again if it changed.
            if (!dm()->isKeptLookup(d))
                d->close();
        }
        if (Frm_DataModule_Firma && Frm_DataModule_Firma->isConnected())
            Frm_DataModule_Firma->Tbl_Kullanici->close();
    });
    if (m_mode == View)
        for (Dataset *d : std::as_const(m_kind.viewLocked))
            d->setReadOnly(false);
    // Comes last because it hides the dialog and ends its exec(), after which the caller may go on
    // using the same datasets.
    QDialog::done(r);
}

// ---- saving ----

void DocumentEditor::postPendingHeader()
{
    // A window that writes lines reads the header's values; they must be stored first.
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
    });
}

// The gate for commands that add lines: false in View mode, and false without a customer, in which
// case the focus goes to the customer box so it can be filled in.
bool DocumentEditor::prepareAdd()
{
    if (!prepareCommand())
        return false;
    if (m_lines->requireCustomer(this))
        return true;
    focusCustomer();
    return false;
}

bool DocumentEditor::requireLines()
{
    if (m_lines->hasLines())
        return true;
    ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Kayıt bulunamadı !"_s, ui::Icon::Warning);
    return false;
}

// A shortcut does not take the focus from a field, so text still being typed has to be brought
// into the dataset before the command reads it. False means View mode, where the command must do
// nothing.
bool DocumentEditor::prepareCommand()
{
    if (m_mode == View)
        return false;
    m_binder->commit();
    return true;
}

// Posts the header, checks its number, posts the remaining datasets and commits. Every way out
// before the commit leaves saved false, so the window stays open with the user's input and the
// save can be tried again.
void DocumentEditor::kaydet()
{
    if (!prepareCommand())
        return;
    bool saved = false;
    m_texts->commit();
    Application::guarded([&] {
        m_ds->edit();
        m_ds->post();
        const QString number = text(m_ds->value(u"EVRAK_NO"_s));
        // A document shown with number 15 and saved as 15 is not looked up; changed to 16, it is.
        // If 16 is taken, the return leaves only the lambda, and the header stays posted but
        // uncommitted.
        if (number != m_numberAtShowing) {
            // On the secondary transaction: this opening's own uncommitted rows are not seen.
            const bool taken =
                dm()->anyRow(u"select evrak_no from %1 where evrak_no=:p1"_s.arg(m_kind.numberTable), u"p1"_s, number);
            if (taken) {
                ui::Dialogs::instance().message(this, u"Bilgi"_s, m_kind.numberTaken, ui::Icon::Information);
                if (QWidget *no = field(u"EVRAK_NO"_s))
                    no->setFocus();
                return;
            }
        }
        // The counter is committed in its own transaction ahead of the document, so a later
        // failure or vazgec does not set it back. Existing documents and empty numbers leave it
        // alone.
        if (m_mode == New && !number.isEmpty() && m_kind.advanceNumber(number))
            dm()->Tr_Tanim.commitRetaining();
        m_sales->setUpdatesEnabled(false);
        for (Dataset *d : std::as_const(m_kind.saved))
            if (d->isActive() && d->isEditing())
                d->post();
        // The list shares the transaction, so it reads the same rows before the commit as
        // after it; read first, the commit leaves with the list's read-ahead over a slow link
        // instead of one round trip after it.
        if (m_kind.list && m_kind.list->isActive())
            m_kind.list->requery();
        dm()->IBTransaction.commitRetaining();
        m_listReRead = true;
        m_sales->setUpdatesEnabled(true);
        saved = true;
    });
    // Repeated here because an exception skips the call inside the block and would leave the grid
    // frozen.
    m_sales->setUpdatesEnabled(true);
    if (saved)
        close(QDialog::Accepted);
}

// Asks first unless viewing, then cancels open edits and rolls back. Sent e-mails are the
// exception, as they can't be undone: their record is written again after the rollback and
// committed by itself.
void DocumentEditor::vazgec()
{
    if (m_mode != View && !mayDiscard())
        return;
    Application::guarded([&] {
        for (Dataset *d : std::as_const(m_kind.saved))
            if (d->isActive() && d->isEditing())
                d->cancel();
    });
    // Read before the rollback, while the header row is certain to be there; the UPDATE below
    // needs the ID afterwards.
    const QVariant id = m_ds->isActive() && m_ds->currentRow() >= 0 ? m_ds->value(u"ID"_s) : QVariant();
    // Undoes every row written since the last commit, the new header included.
    Application::guarded([&] { dm()->IBTransaction.rollbackRetaining(); });
    if (!m_sentLines.isEmpty() && !id.isNull()) {
        // What was sent stays recorded; a new document given up is gone with its record.
        Application::guarded([&] {
            // The return leaves the lambda, so if one line can't be appended neither the status
            // nor the commit follows.
            for (const QString &line : std::as_const(m_sentLines))
                if (!eposta::appendLogLine(m_kind.printKind, id, line))
                    return;
            if (!m_sentStatus.isEmpty()) {
                fb::Statement &st = *dm()->Tbl_Tmp;
                st.setSql(u"UPDATE TEKLIF SET TEKLIF_SON_DURUM = :DURUM WHERE ID = :ID"_s);
                st.setParam(u"DURUM"_s, m_sentStatus);
                st.setParam(u"ID"_s, id);
                st.execute();
            }
            dm()->IBTransaction.commitRetaining();
        });
    }
    close(QDialog::Rejected);
}

// ---- header reactions ----

void DocumentEditor::onFieldEdited(const QString &f)
{
    if (!m_ds->isActive() || !m_kind.parts.lines->isActive())
        return;
    Application::guarded([&] {
        if (f == u"CARI_KART_ID"_s) {
            m_lines->customerChanged();
            m_customerBefore = m_ds->value(u"CARI_KART_ID"_s);
            updateNotesMarker();
        } else if (f == u"PARA_BIRIMI"_s) {
            m_lines->currencyChanged(this);
            applyStyles();
        } else if (f == u"UYGULANAN_KUR"_s) {
            m_lines->rateChanged(this);
        } else if (f == u"TARIH"_s) {
            m_lines->dateChanged();
        } else if (f == u"DIP_ISKONTO_ORANI"_s || f == u"DIP_ISKONTO"_s) {
            m_lines->headerInputChanged(DocumentLines::HeaderInput::Discount);
        } else if (f == u"YUVARLA"_s) {
            m_lines->headerInputChanged(DocumentLines::HeaderInput::Rounding);
        } else {
            headerEdited(f);
        }
    });
    if (m_ds->isEditing() && m_ds->isActive()) {
        // Every other edit is posted (and re-read, with what the database derives from it)
        // at once, so the totals that line posts bring back are never held up by an open
        // header edit.
        Application::guarded([&] { m_ds->post(); });
    }
    headerRefreshed();
    m_binder->refresh();
}

void DocumentEditor::updateNotesMarker()
{
    Dataset *notes = dm()->Tbl_Cari_Notlar;
    const QVariant customer = m_ds->isActive() && m_ds->currentRow() >= 0 ? m_ds->value(u"CARI_KART_ID"_s) : QVariant();
    // Cleared before the query, so a failed read leaves the marker hidden and not showing the
    // previous customer's state.
    m_customerHasNotes = false;
    Application::guarded([&] {
        // The notes are read again only when the customer differs from the one last asked for;
        // after a change to the notes themselves, callers have to requery first.
        if (!notes->isActive() || notes->param(u"ID"_s) != customer) {
            notes->close();
            notes->setParam(u"ID"_s, customer);
            notes->open();
        }
    });
    if (notes->isActive() && !customer.isNull() && notes->locate(u"ID"_s, customer))
        m_customerHasNotes = !notes->value(u"NOTLAR"_s).isNull();
    m_notesMarker->setVisible(m_customerHasNotes);
}

void DocumentEditor::focusCustomer() { m_customer->setFocus(); }

// Called after a line was added or copied. It keeps the current row and changes only the column,
// so the user can go on typing in the code cell; with no valid current cell just the focus moves.
void DocumentEditor::focusLineCode()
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

bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == m_notesMarker) {
        notuVar();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true swallows the key, so plain Enter moves on even in the bank memo, where it
        // would otherwise start a new line. With a modifier such as Shift it still reaches the
        // widget.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // A combo's open list takes Enter as a choice.
            auto *combo = qobject_cast<QComboBox *>(watched);
            if (!(combo && combo->view() && combo->view()->isVisible())) {
                focusNextChild();
                return true;
            }
        }
        // Delete clears the customer, as picking from the list offers no empty choice of its own.
        // The value is set directly on the dataset, so the usual reaction is called by hand.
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

void DocumentEditor::musteriSec()
{
    if (!prepareCommand())
        return;
    // The target and position are static members, so they have to be set before the selector is
    // constructed.
    TFrm_Cari_Sec::target = static_cast<TFrm_Cari_Sec::Target>(m_kind.customerTarget);
    TFrm_Cari_Sec::position = mapToGlobal(QPoint(0, 0));
    const QVariant before = m_ds->value(u"CARI_KART_ID"_s);
    {
        TFrm_Cari_Sec selector(this);
        ui::ModalOpener::exec(&selector);
    }
    Application::guarded([&] { dm()->Tbl_Lkp_Cari->requery(); });
    // The selector is not asked for a result: a difference in the header's customer shows that
    // something was chosen. Cancelling, or picking the same customer, leaves the lines as they
    // are.
    if (m_ds->value(u"CARI_KART_ID"_s) != before)
        onFieldEdited(u"CARI_KART_ID"_s);
    m_binder->refresh();
}

void DocumentEditor::musteriKart()
{
    if (!prepareCommand())
        return;
    const QVariant id = m_ds->value(u"CARI_KART_ID"_s);
    if (id.isNull() || id.toLongLong() <= 0) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunumadı !"_s, ui::Icon::Information);
        return;
    }
    cari::musteriKarti(this, id);
    // The card may have changed the customer's name or notes, so both are read again before the
    // marker and the fields are refreshed.
    Application::guarded([&] {
        dm()->Tbl_Lkp_Cari->requery();
        dm()->Tbl_Cari_Notlar->requery();
    });
    updateNotesMarker();
    m_binder->refresh();
}

void DocumentEditor::musteriEkle()
{
    if (!prepareCommand())
        return;
    const QVariant before = m_ds->value(u"CARI_KART_ID"_s);
    cari::musteriEkle(this, m_kind.customerCardMode);
    if (m_ds->value(u"CARI_KART_ID"_s) != before) {
        // The notes are read again ahead of onFieldEdited, which updates the marker and would
        // otherwise keep a result already open for that customer.
        Application::guarded([&] { dm()->Tbl_Cari_Notlar->requery(); });
        onFieldEdited(u"CARI_KART_ID"_s);
    }
    m_binder->refresh();
    focusCustomer();
}

void DocumentEditor::tipEkle()
{
    if (prepareCommand())
        m_kind.openTypes(this);
}

void DocumentEditor::gunlukKur()
{
    TFrm_Kur w(this);
    ui::ModalOpener::exec(&w);
}

void DocumentEditor::notuVar()
{
    if (dm()->Tbl_Cari_Notlar->currentRow() < 0)
        return;
    // The mode is static and must be set before the window is built. The inner block destroys the
    // window before the notes are read again.
    TFrm_Notlar::mode = TFrm_Notlar::DocumentCustomer;
    {
        TFrm_Notlar notes(this);
        ui::ModalOpener::exec(&notes);
    }
    Application::guarded([&] { dm()->Tbl_Cari_Notlar->requery(); });
    updateNotesMarker();
}

void DocumentEditor::ayarlar()
{
    if (!prepareCommand())
        return;
    // The settings window belongs to the shell above the editors, which registers it.
    if (const WindowOpeners::Opener open = WindowOpeners::get(u"Ayarlar"_s))
        open(this);
    // The settings may change decimals and currency display, so the styles are applied again after
    // the window returns.
    Application::guarded([&] { applyStyles(); });
}

void DocumentEditor::yazdir()
{
    // Uses commit() directly and not prepareCommand(), since printing is allowed in View mode as
    // well. The template window is told which of the three modes applies.
    m_binder->commit();
    {
        TFrm_Sablon templates(static_cast<yazdir::Belge>(m_kind.printKind),
                              m_mode == New    ? TFrm_Sablon::NewDocument
                              : m_mode == View ? TFrm_Sablon::ViewDocument
                                               : TFrm_Sablon::EditDocument,
                              this);
        ui::ModalOpener::exec(&templates);
    }
    // A number check may have given the document a new number.
    m_binder->refresh();
}

void DocumentEditor::epostaIleGonder()
{
    m_binder->commit();
    if (m_mode != View)
        m_texts->commit();
    eposta::editordenGonder(this);
}

// The line goes to the progress page and also into m_sentLines, from which vazgec can write it
// again after its rollback.
void DocumentEditor::recordSent(const QString &logLine)
{
    m_progress->append(logLine);
    m_sentLines << logLine;
}

void DocumentEditor::recordSentStatus(const QString &status)
{
    // The status is remembered only if the header accepted it, so vazgec never writes one that
    // failed to post here.
    if (!Application::guarded([&] {
            m_ds->edit();
            m_ds->setValue(u"TEKLIF_SON_DURUM"_s, status);
            m_ds->post();
        }))
        return;
    m_sentStatus = status;
    m_binder->refresh();
}

void DocumentEditor::sozlesme(bool designing)
{
    if (m_mode != View)
        m_texts->commit();
    yazdir::sozlesme(this, designing, static_cast<yazdir::Belge>(m_kind.printKind));
}

// ---- line commands ----

void DocumentEditor::urunEkle()
{
    // The button asks for a customer first. The "…" in the product cells calls urunSecici
    // directly, which is why that method does its own prepareCommand.
    if (!prepareAdd())
        return;
    urunSecici();
}

void DocumentEditor::urunSecici()
{
    if (!prepareCommand())
        return;
    postPendingHeader();
    // Target and position are set before the selector is built, as in musteriSec. Afterwards the
    // focus goes to the code cell, whether or not a product was picked.
    TFrm_Stok_Sec::setTarget(static_cast<TFrm_Stok_Sec::Target>(m_kind.selectorTarget), mapToGlobal(QPoint(0, 0)));
    {
        TFrm_Stok_Sec selector(this);
        ui::ModalOpener::exec(&selector);
    }
    focusLineCode();
}

void DocumentEditor::bosSatirEkle()
{
    if (!prepareAdd())
        return;
    Application::guarded([&] { m_lines->addEmptyLine(); });
    focusLineCode();
}

void DocumentEditor::stokPaketEkle()
{
    if (!prepareAdd())
        return;
    postPendingHeader();
    {
        TFrm_Stok_Paket packages(this, static_cast<TFrm_Stok_Paket::Mode>(m_kind.packageMode));
        ui::ModalOpener::exec(&packages);
    }
    focusLineCode();
}

void DocumentEditor::satirSil()
{
    if (!prepareCommand())
        return;
    Application::guarded([&] { m_lines->deleteLine(this); });
    // Deleting a line changes the document's totals, so the bound header fields are shown anew.
    m_binder->refresh();
}

void DocumentEditor::satirKopyala()
{
    if (!prepareCommand())
        return;
    Application::guarded([&] { m_lines->copyLine(this); });
    focusLineCode();
}

void DocumentEditor::satirAsagi()
{
    // true moves the line down and false, in satirYukari, up. The move works on the SIRA order, so
    // the grid must show the lines unsorted, as lineGrid sets it up.
    if (prepareCommand())
        Application::guarded([&] { m_lines->moveLine(true); });
}

void DocumentEditor::satirYukari()
{
    if (prepareCommand())
        Application::guarded([&] { m_lines->moveLine(false); });
}

void DocumentEditor::kolonGizleGoster()
{
    if (!prepareCommand())
        return;
    // The chooser works directly on the sales grid; what it changes is kept when done() stores the
    // layout.
    TFrm_Kolon_Ayarla chooser(m_sales, this);
    ui::ModalOpener::exec(&chooser);
}

} // namespace kv
