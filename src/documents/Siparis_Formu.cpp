/*
 * Builds the order editing window on the shared document editor: a header, a row of tabs and a
 * bottom bar, their widgets tied to the order's fields through m_binder. The constructor puts the
 * window together, and the overrides carry view mode, closing, discarding and tab changes over to
 * the delivery page. That page signals its changes so that the bound fields are read again, and it
 * is reread when its tab comes up. The transfer from quotations posts the header first, runs a
 * modal selector and then refreshes the bound fields.
 */
#include "documents/Siparis_Formu.h"

#include "data/OrderStatus.h"
#include "data/datamodul.h"
#include "documents/DeliveryPage.h"
#include "documents/DocumentPages.h"
#include "documents/PaymentPlanPage.h"
#include "documents/Siparis_Tipi.h"
#include "documents/Teklif_Sec.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "printing/Yazdir.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GridProxyModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

TFrm_DataModule *dm() { return Frm_DataModule; }

const QString kLayout = u"SiparisFormu"_s;


} // namespace

TFrm_Siparis::TFrm_Siparis(Mode mode, QWidget *parent) : DocumentEditor(DocumentKind::order(), mode, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    QGridLayout *header = nullptr;
    layout->addWidget(buildHeader(&header));

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildLinesTab(), u"Sipariş İçeriği"_s);
    // Has to run before the tabs that follow: m_plan, m_texts, m_progress, m_files and m_history
    // are added below without being created in this constructor.
    buildPages();
    // viewing(), closing(), mayDiscard() and tabShown() use m_delivery without a null check, so
    // the page has to exist before any of them can be called.
    m_delivery = new DeliveryPage(this);
    // Deliveries change header values that the database works out, STATU among them, so the bound
    // widgets read their fields again.
    connect(m_delivery, &DeliveryPage::changed, m_binder, &ui::FieldBinder::refresh);
    m_tabs->addTab(buildDetailTab(), u"Sipariş Detay"_s);
    m_tabs->addTab(m_plan, u"Ödeme Planı"_s);
    m_tabs->addTab(m_texts, u"Sipariş Yazılar"_s);
    m_tabs->addTab(m_progress, u"Gelişmeler"_s);
    m_tabs->addTab(m_files, u"Dosyalar"_s);
    m_tabs->addTab(m_delivery, u"Sipariş Teslimat"_s);
    m_tabs->addTab(m_history, u"Geçmiş"_s);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buildBottomBar());
    finishBuilding();
}

QWidget *TFrm_Siparis::buildLinesTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    QHBoxLayout *commands = buildLineCommands(page);
    // lineCommand() takes a pointer to a DocumentEditor member, while tekliftenEkle() belongs to
    // the derived class. The cast holds because the object it is called on is this TFrm_Siparis.
    lineCommand(page, commands, u"Tekliften Ekle"_s, static_cast<void (DocumentEditor::*)()>(&TFrm_Siparis::tekliftenEkle));
    commands->addStretch();
    v->addLayout(commands);

    m_sales = lineGrid(kLayout);
    // STATU holds a code; the cell shows the caption that order::deliveryStates() has for it.
    ui::GridColumn statu = column(u"STATU"_s, u"Statü"_s, 70, false,
                                  [](const QVariant &v) { return order::caption(order::deliveryStates(), v.toString()); });
    // An empty date converts to an invalid QDate, whose text is empty, so the cell stays blank.
    ui::GridColumn teslimTarihi = column(u"TESLIM_TARIHI"_s, u"Teslim Tarihi"_s, 85, true,
                                         [](const QVariant &v) { return v.toDate().toString(u"dd.MM.yyyy"_s); });
    // Shared by the delivered and the pending quantity, so both follow the data module's quantity
    // style.
    const auto quantity = [](const QVariant &v) { return dm()->styles.quantity.display(v.toDouble()); };
    m_sales->setColumns(salesColumns(false) << statu << teslimTarihi
                                            << column(u"TESLIM_MIKTARI"_s, u"Teslim Miktarı"_s, 85, false, quantity)
                                            << column(u"BEKLEYEN_MIKTAR"_s, u"Bekleyen Miktar"_s, 90, false, quantity));
    // Lines delivered in full are written in red.
    Dataset *lines = m_kind.parts.lines;
    // A null STATU or "1" keeps the usual colours, and any other value turns the text red while
    // the first colour stays unset. Trimming matters for padded values: "1 " still counts as "1".
    m_sales->setRowColors([lines](int row) -> ui::RowColors {
        const QVariant state = lines->valueAt(row, lines->fieldIndex(u"STATU"_s));
        if (!state.isNull() && state.toString().trimmed() != u"1"_s)
            return {QColor(), QColor(Qt::red)};
        return {};
    });
    v->addWidget(m_sales, 1);

    auto *bottom = new QHBoxLayout;
    auto *totalsBox = new QWidget(page);
    totalsBox->setLayout(buildTotals(totalsBox));
    bottom->addWidget(totalsBox, 1);
    bottom->addWidget(buildStatusGroup(page));
    v->addLayout(bottom);
    return page;
}

// Of the first three fields only the order status can be changed here; the delivery state and the
// sales representative are bound for display and disabled.
QWidget *TFrm_Siparis::buildStatusGroup(QWidget *page)
{
    auto *group = new QGroupBox(page);
    auto *g = new QGridLayout(group);
    g->setVerticalSpacing(2);
    auto *durum = new QComboBox(group);
    durum->setObjectName(u"KAPANDI"_s);
    durum->setStyleSheet(u"QComboBox { color: blue; font-weight: bold; }"_s);
    m_binder->bindChoice(durum, u"KAPANDI"_s, order::statuses());
    auto *teslimat = new QComboBox(group);
    teslimat->setObjectName(u"STATU"_s);
    m_binder->bindChoice(teslimat, u"STATU"_s, order::deliveryStates());
    teslimat->setEnabled(false); // the database's, from the deliveries
    auto *temsilci = new QLineEdit(group);
    temsilci->setObjectName(u"SATIS_TEMSILCISI"_s);
    m_binder->bindText(temsilci, u"SATIS_TEMSILCISI"_s);
    temsilci->setEnabled(false);
    // Only the status joins m_enterMoves, since the two disabled widgets cannot take the focus.
    m_enterMoves << durum;
    g->addWidget(new QLabel(u"Sipariş Durumu :"_s, group), 0, 0);
    g->addWidget(durum, 0, 1);
    g->addWidget(new QLabel(u"Teslimat :"_s, group), 1, 0);
    g->addWidget(teslimat, 1, 1);
    g->addWidget(new QLabel(u"Satış Temsilcisi :"_s, group), 2, 0);
    g->addWidget(temsilci, 2, 1);
    g->addWidget(new QLabel(u"Onaylayan :"_s, group), 3, 0);
    g->addWidget(textField(group, u"ONAYLAYAN"_s), 3, 1);
    g->addWidget(new QLabel(u"Onay Tarihi :"_s, group), 4, 0);
    g->addWidget(dateField(group, u"ONAY_TARIHI"_s), 4, 1);
    return group;
}

// Fields on the left start at column 0 and those on the right at column 4. Calls that use d.add()
// and calls that go straight to the grid share d.row, so the row must be advanced by hand once
// both sides are placed.
QWidget *TFrm_Siparis::buildDetailTab()
{
    DetailGrid d = startDetailTab();
    QWidget *page = d.page;
    QGridLayout *g = d.grid;
    const auto text = [&](const QString &field) { return textField(page, field); };
    d.add(u"Sipariş Takip :"_s, text(u"SIPARIS_TAKIP"_s), 4);
    ++d.row;
    d.add(u"Teslim Yeri :"_s, text(u"TESLIM_YERI"_s), 0, 3);
    // Two fields share one grid cell here, split two to one in favour of the first, so they are
    // put in a layout of their own and bypass d.add().
    auto *sevk = new QHBoxLayout;
    sevk->addWidget(text(u"SEVK_AMIRI"_s), 2);
    sevk->addWidget(text(u"SEVK_AMIRI_TEL"_s), 1);
    g->addWidget(new QLabel(u"Sevk Amiri/Tel :"_s, page), d.row, 4);
    g->addLayout(sevk, d.row, 5);
    ++d.row;
    d.add(u"Teslim Şekli :"_s, text(u"TESLIM_SEKLI"_s), 0, 3);
    auto *nakliye = new QHBoxLayout;
    nakliye->addWidget(text(u"NAKLIYE_SEKLI"_s), 1);
    auto *sigorta = new QCheckBox(u"Nakliye Sigortası"_s, page);
    sigorta->setObjectName(u"NAKLIYE_SIGORTASI"_s);
    m_binder->bindCheck(sigorta, u"NAKLIYE_SIGORTASI"_s);
    m_enterMoves << sigorta;
    nakliye->addWidget(sigorta);
    g->addWidget(new QLabel(u"Nakliye Şekli :"_s, page), d.row, 4);
    g->addLayout(nakliye, d.row, 5);
    ++d.row;
    d.add(u"Opsiyon Süresi:"_s, text(u"OPSIYON"_s), 0, 3);
    d.add(u"Nakliye Tutarı :"_s, moneyField(page, u"NAKLIYE_TUTARI"_s), 4);
    ++d.row;
    d.add(u"Bayi Adı :"_s, text(u"BAYI_ADI"_s), 0, 3);
    d.add(u"İndirme Şekli :"_s, text(u"INDIRME_SEKLI"_s), 4);
    ++d.row;
    auto *resmi = new QComboBox(page);
    resmi->setObjectName(u"RESMI_OZEL"_s);
    // The empty first choice lets an order be neither of the two.
    m_binder->bindCombo(resmi, u"RESMI_OZEL"_s, {QString(), u"RESMİ"_s, u"ÖZEL"_s});
    m_enterMoves << resmi;
    d.add(u"Resmi/Özel :"_s, resmi, 0, 1);
    // The group spans two rows, so d.row is advanced twice after it; this leaves finishDetailTab()
    // a row that the group does not cover.
    g->addWidget(contractGroup(page), d.row, 4, 2, 2);
    ++d.row;
    ++d.row;
    return finishDetailTab(d);
}

void TFrm_Siparis::viewing() { m_delivery->setReadOnly(true); }

void TFrm_Siparis::closing() { m_delivery->close(); }

// True lets the discard go on. Without unsaved deliveries nothing is asked here; otherwise the
// user's answer is the result.
bool TFrm_Siparis::mayDiscard()
{
    // A delivery stands for goods that left: losing one by accident is asked about, as
    // the delivery page asks before it cancels one.
    if (!m_delivery->hasUnsavedChanges())
        return true;
    return ui::Dialogs::instance().question(
        this, u"Dikkat"_s,
        u"Teslimatlarda kaydedilmemiş değişiklikler var. Vazgeçerseniz bu değişiklikler geri alınır. "
        "Vazgeçmek istiyor musunuz?"_s,
        ui::Icon::Warning);
}

// The deliveries are read again each time their tab is shown, so the page does not keep an older
// state from before work on the other tabs. Other pages need nothing here.
void TFrm_Siparis::tabShown(QWidget *page)
{
    if (page == m_delivery)
        m_delivery->reread();
}

void TFrm_Siparis::tekliftenEkle()
{
    if (!prepareAdd())
        return;
    // Header edits still pending are stored before the selector starts, so the transfer works on a
    // posted order.
    postPendingHeader();
    {
        // The inner block destroys the selector before the fields are read again and the focus
        // moves back to the line code.
        TFrm_Teklif_Sec selector(this);
        ui::ModalOpener::exec(&selector);
    }
    // Done however the selector was closed, because its result is not looked at here.
    m_binder->refresh();
    focusLineCode();
}

} // namespace kv
