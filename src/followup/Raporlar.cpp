/*
 * Builds and shows the five report lists of quotations, quotation lines, orders, order lines and
 * deliveries in one window class. For the requested kind it puts together a SELECT statement, a
 * set of grid columns and a small record of title, layout name, sort and search field. The lists
 * share the data module's dataset Tbl_Raporlar: opening a window closes it and loads it with a new
 * statement, and releasing the window closes it again. Control enters through raporlar::open,
 * which may take a customer or product id from the row selected in another list, and leaves
 * through openDocument, which opens the document behind the selected row. Field names tie the
 * parts together, so a column, sort field or document id works only if the kind's statement
 * selects it under that name.
 */
#include "followup/Raporlar.h"

#include "data/OrderStatus.h"
#include "data/datamodul.h"
#include "documents/SiparisKomutlari.h"
#include "documents/TeklifKomutlari.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/ColumnFormats.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Icons.h"
#include "ui/Regional.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using ui::GridBand;
using ui::GridColumn;
using ui::GridFooter;
constexpr Qt::Alignment kCenter = Qt::AlignCenter;

TFrm_DataModule *dm() { return Frm_DataModule; }

void info(QWidget *parent, const QString &text)
{
    ui::Dialogs::instance().message(parent, u"Bilgi"_s, text, ui::Icon::Information);
}

// ---- statements ----

// The customer's columns beside a document or a line.
const QString kCustomer = u"R.UNVANI, R.TEL_NO_1, R.FAKS_NO, R.GSM_NO, R.ADRES_1, R.ADRES_2, R.EMAIL, R.IL, R.ILCE"_s;

// The order's columns beside its lines and deliveries; the names the line has too carry
// the order's name as a prefix.
const QString kOrderOfLine =
    u"S.TARIH AS SIPARIS_TARIHI, S.EVRAK_NO, S.SIPARIS_KONUSU, S.SIPARIS_TIPI, S.PARA_BIRIMI AS "
    "SIPARIS_BELGE_PARA_BIRIMI, S.ONLARDAN_ILGILI, S.SATIS_TEMSILCISI, S.ONAY_TARIHI, S.ONAYLAYAN, S.KAPANDI, "
    "S.GUN, S.AY, S.YIL, S.PROJE_ADI, S.TESLIM_TARIHI AS SIPARIS_TESLIM_TARIHI, S.TESLIM_SURESI, S.TESLIM_YERI, "
    "S.TESLIM_SEKLI"_s;

// What selectSql needs to know about one kind. statementOf fills it by position, so a member added
// in the middle or moved shifts the values in all its cases.
struct Statement
{
    // Everything up to the WHERE clause, which selectSql appends. It has no ORDER BY; the grid is
    // told the sort order instead.
    QString select;
    QString always;         // condition of every row, empty for none
    QString representative; // the document's SATIS_TEMSILCISI
    QString customer;       // the column a customer restriction tests
    QString product;        // the column a product restriction tests
};

// A joined table the WHERE clause tests is never missing from a row, so its outer join is
// an inner one. Written so, the server may start from the tested table's index instead of
// reading every row of the first table.
QString joinOf(bool tested) { return tested ? u"INNER JOIN"_s : u"LEFT OUTER JOIN"_s; }

// orderTested and lineTested: whether the WHERE clause tests the order's (S) or the order
// line's (L) columns in the order kinds.
Statement statementOf(ReportKind kind, bool orderTested, bool lineTested)
{
    // The R and D joins stay outer in all kinds, so a row without a matching customer card or
    // currency is still listed, with those columns empty. There is no default case, which lets a
    // compiler's switch warning point at a kind that was added but not handled.
    switch (kind) {
    case ReportKind::Quotations:
        return {u"SELECT T.*, D.DOVIZ_SIMGE, R.TEL_NO_2, "_s + kCustomer
                    + u" FROM TEKLIF T LEFT OUTER JOIN DOVIZ D ON D.KOD = T.PARA_BIRIMI "
                      "LEFT OUTER JOIN REHBER R ON R.ID = T.CARI_KART_ID"_s,
                u"T.REVIZYON = 0"_s, u"T.SATIS_TEMSILCISI"_s, u"T.CARI_KART_ID"_s, {}};
    // The quotation's date and currency get prefixed aliases, as L.* may bring columns of the same
    // name. The condition T.REVIZYON = 0 is not true for NULL, so a line whose quotation is not
    // found drops out in spite of the outer join.
    case ReportKind::QuotationLines:
        return {u"SELECT L.*, T.TARIH AS TEKLIF_TARIHI, T.EVRAK_NO, T.TEKLIFIN_KONUSU, T.TEKLIF_TIPI, "
                "T.TEKLIF_SON_DURUM, T.PARA_BIRIMI AS TEKLIF_BELGE_PARA_BIRIMI, T.ONLARDAN_ILGILI, "
                "T.SATIS_TEMSILCISI, T.GECERLILIK_TARIHI, T.KABUL_TARIHI, T.GECEN_GUN, T.GUN, T.AY, T.YIL, "
                "T.REVIZYON, T.REVIZYON_ID, T.PROJE_ADI, T.TESLIM_TARIHI, D.DOVIZ_SIMGE, "_s
                    + kCustomer
                    + u" FROM TEKLIF_SATIR L LEFT OUTER JOIN TEKLIF T ON T.ID = L.TEKLIF_ID "
                      "LEFT OUTER JOIN DOVIZ D ON D.KOD = L.PARA_BIRIMI "
                      "LEFT OUTER JOIN REHBER R ON R.ID = L.CARI_KART_ID"_s,
                u"T.REVIZYON = 0"_s, u"T.SATIS_TEMSILCISI"_s, u"L.CARI_KART_ID"_s, u"L.STOK_KART_ID"_s};
    case ReportKind::Orders:
        return {u"SELECT T.*, D.DOVIZ_SIMGE, R.TEL_NO_2, "_s + kCustomer
                    + u" FROM SIPARIS T LEFT OUTER JOIN DOVIZ D ON D.KOD = T.PARA_BIRIMI "
                      "LEFT OUTER JOIN REHBER R ON R.ID = T.CARI_KART_ID"_s,
                {}, u"T.SATIS_TEMSILCISI"_s, u"T.CARI_KART_ID"_s, {}};
    // The member call binds tighter than +, so arg() fills %1 in the FROM text only and never
    // looks into the column lists. L is the first table here, so lineTested has no join to change.
    // The customer restriction tests the order's CARI_KART_ID, while the address columns come from
    // the card named by the line.
    case ReportKind::OrderLines:
        return {u"SELECT L.*, "_s + kOrderOfLine + u", D.DOVIZ_SIMGE, "_s + kCustomer
                    + u" FROM SIPARIS_SATIR L %1 SIPARIS S ON S.ID = L.SIPARIS_ID "
                      "LEFT OUTER JOIN DOVIZ D ON D.KOD = L.PARA_BIRIMI "
                      "LEFT OUTER JOIN REHBER R ON R.ID = L.CARI_KART_ID"_s.arg(joinOf(orderTested)),
                {}, u"S.SATIS_TEMSILCISI"_s, u"S.CARI_KART_ID"_s, u"L.STOK_KART_ID"_s};
    // X.ID and X.MIKTAR are renamed so that ID and MIKTAR still mean the line's own columns. The
    // amount is the delivered part of the line total: 3 delivered of 10 on a line of 500 gives 3 *
    // 500 / 10 = 150. NULLIF turns a line quantity of 0 into NULL, so such a row gets an empty
    // amount instead of a division error.
    case ReportKind::Deliveries:
        // One row per delivery; the delivered line's own columns beside it, and the delivery's
        // share of the line total (in the order's currency), which the list can sum.
        return {u"SELECT X.TARIH AS TESLIM_TARIH, X.MIKTAR AS TESLIM_EDILEN, X.EVRAK_NO AS TESLIM_NO, X.PLAKA, "
                "X.SOFOR_ADI, X.TEL, X.NAKLIYE_FIRMASI, X.SAAT AS TESLIM_SAAT, X.ID AS TESLIMAT_ID, "
                "X.MIKTAR * L.SATIR_TOPLAM / NULLIF(L.MIKTAR, 0) AS TESLIM_EDILEN_TUTAR, L.*, "_s
                    + kOrderOfLine + u", D.DOVIZ_SIMGE, "_s + kCustomer
                    + u" FROM SIPARIS_TESLIMAT X %1 SIPARIS_SATIR L ON L.ID = X.SIPARIS_SATIR_ID "
                      "%2 SIPARIS S ON S.ID = L.SIPARIS_ID "
                      "LEFT OUTER JOIN DOVIZ D ON D.KOD = L.PARA_BIRIMI "
                      "LEFT OUTER JOIN REHBER R ON R.ID = L.CARI_KART_ID"_s.arg(joinOf(lineTested || orderTested),
                                                                                 joinOf(orderTested)),
                {}, u"S.SATIS_TEMSILCISI"_s, u"S.CARI_KART_ID"_s, u"L.STOK_KART_ID"_s};
    }
    return {};
}

// ---- columns ----


GridColumn text(const QString &field, const QString &caption, int width, GridBand band = GridBand::Middle)
{
    return {.field = field, .caption = caption, .width = width, .band = band};
}

GridColumn date(const QString &field, const QString &caption, GridBand band = GridBand::Middle)
{
    return {.field = field, .caption = caption, .width = 85, .band = band, .format = ui::formatDate,
            .alignment = kCenter};
}

GridColumn money(const QString &field, const QString &caption, int width = 100, GridBand band = GridBand::Middle)
{
    return {.field = field, .caption = caption, .width = width, .band = band, .format = ui::moneyFormat()};
}

GridColumn unitPrice(const QString &field, const QString &caption)
{
    return {.field = field, .caption = caption, .width = 100, .format = ui::unitPriceFormat()};
}

GridColumn number(const QString &field, const QString &caption, const QString &pattern, int width = 55)
{
    return {.field = field, .caption = caption, .width = width, .format = ui::numberPattern(pattern)};
}

GridColumn small(const QString &field, const QString &caption, int width = 40, GridBand band = GridBand::Middle)
{
    return {.field = field, .caption = caption, .width = width, .band = band, .alignment = kCenter};
}

// Shows the status as an icon looked up from the stored text. Both quotation lists use it, so both
// statements must deliver TEKLIF_SON_DURUM: the document list through T.*, the line list by naming
// it.
GridColumn quotationStatus(GridBand band)
{
    return {.field = u"TEKLIF_SON_DURUM"_s, .caption = u"Son Durum"_s, .width = 120, .band = band,
            .icon = [](const QVariant &v) { return ui::quotationStatusIcon(v.toString()); }};
}

// KAPANDI holds a code, which the grid shows as the caption found in order::statuses(). In the
// line and delivery lists it is the order's value, repeated on each of its rows.
GridColumn orderState(GridBand band)
{
    return {.field = u"KAPANDI"_s, .caption = u"Son Durum"_s, .width = 95, .band = band,
            .format = [](const QVariant &v) { return order::caption(order::statuses(), v.toString()); }};
}

// STATU comes from the first-named record of the row: the order in the order list, the line in the
// other two, since the order's own STATU is not among the columns selected beside a line.
GridColumn deliveryState(GridBand band)
{
    return {.field = u"STATU"_s, .caption = u"Teslimat"_s, .width = 70, .band = band,
            .format = [](const QVariant &v) { return order::caption(order::deliveryStates(), v.toString()); }};
}

// Works on its own copy of the column and returns it, so the helpers above can be wrapped in
// place. With per set, the footer keeps one sum for each value of that field: amounts of 100 and
// 50 in one currency and 200 in another give 150 and 200, not 350. The row counts leave per empty.
GridColumn withFooter(GridColumn c, GridFooter footer, const QString &format, const QString &per = {})
{
    c.footer = footer;
    c.footerFormat = format;
    c.sumPer = per;
    return c;
}

// The columns come in the middle band. The line lists use them so, while the document lists move
// them to the left.
QList<GridColumn> dayMonthYear()
{
    return {small(u"GUN"_s, u"Gün"_s), small(u"AY"_s, u"Ay"_s), small(u"YIL"_s, u"Yıl"_s, 50)};
}

// The line customer's phone and address, as the line lists show them.
QList<GridColumn> lineCustomer()
{
    return {text(u"TEL_NO_1"_s, u"Telefon 1"_s, 110), text(u"ADRES_1"_s, u"Adres"_s, 200),
            text(u"ADRES_2"_s, u"Adres Devamı"_s, 160)};
}

QList<GridColumn> quotationColumns()
{
    // The count in the first column's footer is the number of rows, so it sits on a column that
    // stays in view at the left.
    QList<GridColumn> cols = {withFooter(quotationStatus(GridBand::Left), GridFooter::Count, u",0"_s)};
    // Each column is taken by value because its band is changed before it is added.
    for (GridColumn c : dayMonthYear()) {
        c.band = GridBand::Left;
        cols << c;
    }
    cols << text(u"EVRAK_NO"_s, u"Teklif No"_s, 90) << date(u"TARIH"_s, u"Tarih"_s)
         << text(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 230) << text(u"TEKLIF_TIPI"_s, u"Teklif Tipi"_s, 100)
         << text(u"TEKLIFIN_KONUSU"_s, u"Teklifin Konusu"_s, 180) << text(u"PROJE_ADI"_s, u"Proje Adı"_s, 130)
         << text(u"ONLARDAN_ILGILI"_s, u"İlgili Kişi"_s, 120)
         << date(u"GECERLILIK_TARIHI"_s, u"Geçerlilik Tarihi"_s)
         << number(u"GECEN_GUN"_s, u"Geçen Gün"_s, u",0 Gün"_s, 75)
         << text(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130) << text(u"TEL_NO_1"_s, u"Telefon 1"_s, 110)
         << text(u"TEL_NO_2"_s, u"Telefon 2"_s, 110) << text(u"FAKS_NO"_s, u"Faks No"_s, 110)
         << text(u"GSM_NO"_s, u"Gsm No"_s, 110) << text(u"ADRES_1"_s, u"Adres"_s, 200)
         << text(u"ADRES_2"_s, u"Adres Devamı"_s, 160) << text(u"IL"_s, u"İl"_s, 90)
         << text(u"ILCE"_s, u"İlçe"_s, 90) << text(u"GELISMELER"_s, u"Gelişmeler"_s, 200)
         << small(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70, GridBand::Right)
         // Amounts of different currencies are summed apart.
         << withFooter(money(u"GENEL_TOPLAM"_s, u"Teklif Tutarı"_s, 110, GridBand::Right), GridFooter::Sum,
                       u",0.00"_s, u"PARA_BIRIMI"_s);
    return cols;
}

QList<GridColumn> quotationLineColumns()
{
    QList<GridColumn> cols = {
        withFooter(text(u"STOK_ADI"_s, u"Ürün/Hizmet Adı"_s, 220, GridBand::Left), GridFooter::Count, u",0"_s),
        quotationStatus(GridBand::Left), text(u"STOK_KODU"_s, u"Ürün Kodu"_s, 90)};
    cols << dayMonthYear();
    // Two columns carry the caption "Para Birimi". PARA_BIRIMI in the middle band is the line's
    // own currency, the one the DOVIZ join uses; TEKLIF_PARA_BIRIMI at the right is the
    // quotation's, and the footer of SATIR_TOPLAM groups by that one.
    cols << text(u"EVRAK_NO"_s, u"Teklif No"_s, 90) << date(u"TEKLIF_TARIHI"_s, u"Tarih"_s)
         << text(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 230) << text(u"TEKLIF_TIPI"_s, u"Teklif Tipi"_s, 100)
         << text(u"TEKLIFIN_KONUSU"_s, u"Teklifin Konusu"_s, 180) << text(u"PROJE_ADI"_s, u"Proje Adı"_s, 130)
         << text(u"ONLARDAN_ILGILI"_s, u"İlgili Kişi"_s, 120) << lineCustomer()
         << date(u"KABUL_TARIHI"_s, u"Teklif Kabul Tarihi"_s)
         << date(u"GECERLILIK_TARIHI"_s, u"Geçerlilik Tarihi"_s)
         << number(u"GECEN_GUN"_s, u"Geçen Gün"_s, u",0 Gün"_s, 75) << date(u"TESLIM_TARIHI"_s, u"Teslim Tarihi"_s)
         << text(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130)
         << GridColumn{.field = u"MIKTAR"_s, .caption = u"Miktar"_s, .width = 70, .format = ui::quantityFormat()}
         << text(u"BIRIM"_s, u"Birim"_s, 55) << money(u"STOK_FIYAT"_s, u"Stok Fiyat"_s)
         << small(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70) << unitPrice(u"BIRIM_FIYAT"_s, u"Birim Fiyat"_s)
         << money(u"TUTAR"_s, u"Tutar"_s) << money(u"SATIR_ISK"_s, u"İskonto Tutarı"_s)
         << number(u"ISK_1"_s, u"İsk.1"_s, u",0"_s) << number(u"ISK_2"_s, u"İsk.2"_s, u",0"_s)
         << number(u"ISK_3"_s, u"İsk.3"_s, u",0"_s) << money(u"ISK_TUTAR"_s, u"İskonto Toplam"_s)
         << number(u"KDV_ORANI"_s, u"Kdv Oranı"_s, u",0"_s, 65) << money(u"KDV_MATRAH"_s, u"Kdv Matrah"_s)
         << money(u"MALIYET_FIYAT"_s, u"Maliyet Fiyat"_s) << money(u"MALIYET_NET_FIYAT"_s, u"Maliyet Net Fiyat"_s)
         << money(u"MALIYET_TUTAR"_s, u"Maliyet Tutar"_s)
         << unitPrice(u"ISCILIK_BIRIM_FIYAT"_s, u"İşçilik Fiyat"_s) << money(u"ISCILIK_TUTAR"_s, u"İşçilik Tutar"_s);
    // Adds OZEL_ALAN_1 to OZEL_ALAN_6, field and caption numbered alike. They are read through
    // L.*, so they must exist in TEKLIF_SATIR.
    for (int n = 1; n <= 6; ++n)
        cols << text(u"OZEL_ALAN_%1"_s.arg(n), u"Özel Alan %1"_s.arg(n), 100);
    // The line total is in the quotation's currency, which the line carries.
    cols << small(u"TEKLIF_PARA_BIRIMI"_s, u"Para Birimi"_s, 70, GridBand::Right)
         << withFooter(money(u"SATIR_TOPLAM"_s, u"Satır Toplam"_s, 110, GridBand::Right), GridFooter::Sum,
                       u",0.00"_s, u"TEKLIF_PARA_BIRIMI"_s);
    return cols;
}

QList<GridColumn> orderColumns()
{
    QList<GridColumn> cols = {withFooter(orderState(GridBand::Left), GridFooter::Count, u",0"_s)};
    for (GridColumn c : dayMonthYear()) {
        c.band = GridBand::Left;
        cols << c;
    }
    // STATU stands beside KAPANDI at the left: the first tells how far the order is delivered, the
    // second is the order's own status.
    cols << deliveryState(GridBand::Left) << text(u"EVRAK_NO"_s, u"Sipariş No"_s, 90) << date(u"TARIH"_s, u"Tarih"_s)
         << text(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 230) << text(u"SIPARIS_TIPI"_s, u"Sipariş Tipi"_s, 100)
         << text(u"SIPARIS_KONUSU"_s, u"Siparişin Konusu"_s, 180) << text(u"PROJE_ADI"_s, u"Proje Adı"_s, 130)
         << text(u"ONLARDAN_ILGILI"_s, u"İlgili Kişi"_s, 120)
         << text(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130)
         << small(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70, GridBand::Right)
         << withFooter(money(u"GENEL_TOPLAM"_s, u"Sipariş Tutarı"_s, 110, GridBand::Right), GridFooter::Sum,
                       u",0.00"_s, u"PARA_BIRIMI"_s);
    return cols;
}

// The order-line and delivery lists; deliveries swap the line's delivery date for the
// delivery's own columns.
QList<GridColumn> orderLineColumns(bool deliveries)
{
    // The count footer counts rows, so in the delivery list it gives the number of deliveries, not
    // of order lines.
    QList<GridColumn> cols = {
        withFooter(text(u"STOK_ADI"_s, u"Ürün/Hizmet Adı"_s, 220, GridBand::Left), GridFooter::Count, u",0"_s),
        orderState(GridBand::Left), deliveryState(GridBand::Left), text(u"STOK_KODU"_s, u"Ürün Kodu"_s, 90)};
    cols << dayMonthYear();
    cols << text(u"EVRAK_NO"_s, u"Sipariş No"_s, 90) << date(u"SIPARIS_TARIHI"_s, u"Tarih"_s)
         << text(u"UNVANI"_s, u"Müşteri Adı/Ünvanı"_s, 230) << text(u"SIPARIS_TIPI"_s, u"Sipariş Tipi"_s, 100)
         << text(u"SIPARIS_KONUSU"_s, u"Siparişin Konusu"_s, 180) << text(u"PROJE_ADI"_s, u"Proje Adı"_s, 130)
         << text(u"ONLARDAN_ILGILI"_s, u"İlgili Kişi"_s, 120) << lineCustomer()
         << date(u"ONAY_TARIHI"_s, u"Sipariş Onay Tarihi"_s) << text(u"ONAYLAYAN"_s, u"Siparişi Onaylayan"_s, 130);
    // TESLIM_TARIHI is the line's date, and TESLIM_TARIH, added further down for deliveries, is
    // the date of the delivery itself. The names differ by one letter and the captions are the
    // same, so take care which one is meant.
    if (!deliveries)
        cols << date(u"TESLIM_TARIHI"_s, u"Teslim Tarihi"_s);
    cols << text(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 130) << money(u"STOK_FIYAT"_s, u"Stok Fiyat"_s)
         << unitPrice(u"BIRIM_FIYAT"_s, u"Birim Fiyat"_s) << money(u"TUTAR"_s, u"Tutar"_s);
    for (int n = 1; n <= 4; ++n)
        cols << number(u"ISK_%1"_s.arg(n), u"İsk.%1"_s.arg(n), u",0"_s);
    // Line totals are in the order's currency, which the line carries. The delivery list sums
    // each delivery's share instead: a line delivered in three parts is three of its rows.
    const GridColumn lineTotal = money(u"SATIR_TOPLAM"_s, u"Satır Toplam"_s);
    // With a line total of 500 delivered in three parts, a sum over SATIR_TOPLAM would show 1500.
    // That is why the delivery list leaves this column without a footer and sums
    // TESLIM_EDILEN_TUTAR, which comes to 500 once the parts make up the whole quantity.
    cols << number(u"KDV_ORANI"_s, u"Kdv Oranı"_s, u",0"_s, 65) << money(u"KDV_MATRAH"_s, u"Kdv Matrah"_s)
         << (deliveries ? lineTotal : withFooter(lineTotal, GridFooter::Sum, u",0.00"_s, u"SIPARIS_PARA_BIRIMI"_s))
         << small(u"SIPARIS_PARA_BIRIMI"_s, u"Para Birimi"_s, 70);
    if (deliveries)
        cols << date(u"TESLIM_TARIH"_s, u"Teslim Tarihi"_s)
             << GridColumn{.field = u"TESLIM_SAAT"_s, .caption = u"Teslim Saati"_s, .width = 70,
                           .format = ui::formatTime, .alignment = kCenter}
             << text(u"TESLIM_NO"_s, u"Teslimat Evrak No"_s, 110)
             << GridColumn{.field = u"TESLIM_EDILEN"_s, .caption = u"Teslim Edilen Miktar"_s, .width = 110,
                           .format = ui::quantityFormat()}
             << withFooter(money(u"TESLIM_EDILEN_TUTAR"_s, u"Teslim Edilen Tutar"_s, 110), GridFooter::Sum,
                           u",0.00"_s, u"SIPARIS_PARA_BIRIMI"_s)
             << text(u"PLAKA"_s, u"Plaka"_s, 80) << text(u"SOFOR_ADI"_s, u"Şoför Adı"_s, 120)
             << text(u"TEL"_s, u"Şoför Tel"_s, 100) << text(u"NAKLIYE_FIRMASI"_s, u"Nakliye Firması"_s, 140);
    // These quantities belong to the line. In the delivery list they repeat on each delivery of
    // the same line, so they carry no sum; the single delivery's quantity is TESLIM_EDILEN.
    for (const auto &[field, caption] : QList<QPair<QString, QString>>{{u"MIKTAR"_s, u"Miktar"_s},
                                                                     {u"TESLIM_MIKTARI"_s, u"Teslim Miktarı"_s},
                                                                     {u"BEKLEYEN_MIKTAR"_s, u"Bekleyen Miktar"_s}})
        cols << GridColumn{.field = field, .caption = caption, .width = 85, .band = GridBand::Right,
                           .format = ui::quantityFormat()};
    cols << text(u"BIRIM"_s, u"Birim"_s, 55, GridBand::Right);
    return cols;
}

// The window's fixed settings for one kind. specOf builds it anew on each call, so title, layout
// name and search field have a single source.
struct KindSpec
{
    QString title;
    // Key under which the grid's layout is stored and restored, and also the grid's object name.
    // Changing it leaves layouts already saved under the old key unread.
    QString layout;
    QString sortField;
    Qt::SortOrder order;
    // The column whose filter gets the focus when the window is shown or the search command is
    // used.
    QString searchField;
};

// The two document lists start with the newest date, the three line lists in order of product
// name. The sort and search fields must be among the columns columnsOf gives for the same kind.
KindSpec specOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Quotations:
        return {u"TEKLİF LİSTESİ"_s, u"RTeklif"_s, u"TARIH"_s, Qt::DescendingOrder, u"EVRAK_NO"_s};
    case ReportKind::QuotationLines:
        return {u"TEKLİF SATIR LİSTESİ"_s, u"RSTeklif"_s, u"STOK_ADI"_s, Qt::AscendingOrder, u"STOK_ADI"_s};
    case ReportKind::Orders:
        return {u"SİPARİŞ LİSTESİ"_s, u"RSiparis"_s, u"TARIH"_s, Qt::DescendingOrder, u"EVRAK_NO"_s};
    case ReportKind::OrderLines:
        return {u"SİPARİŞ DETAY LİSTESİ"_s, u"RSSiparis"_s, u"STOK_ADI"_s, Qt::AscendingOrder, u"STOK_ADI"_s};
    case ReportKind::Deliveries:
        return {u"SİPARİŞ TESLİMAT LİSTESİ"_s, u"RTSiparis"_s, u"STOK_ADI"_s, Qt::AscendingOrder, u"STOK_ADI"_s};
    }
    return {};
}

// Must stay in step with statementOf: a column added here needs its field in that kind's SELECT.
// Order lines and deliveries share one builder, told apart by the flag.
QList<GridColumn> columnsOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Quotations:
        return quotationColumns();
    case ReportKind::QuotationLines:
        return quotationLineColumns();
    case ReportKind::Orders:
        return orderColumns();
    case ReportKind::OrderLines:
        return orderLineColumns(false);
    case ReportKind::Deliveries:
        return orderLineColumns(true);
    }
    return {};
}

} // namespace

// Joins the conditions that apply with AND. For quotations of one customer, seen by a user limited
// to own documents, the result ends in WHERE T.REVIZYON = 0 AND T.SATIS_TEMSILCISI = :TEMSILCI AND
// T.CARI_KART_ID = :CARI. openList binds the values and must follow the same conditions, so change
// the two together.
QString TFrm_Raporlar::selectSql(ReportKind kind, ReportRestriction restriction, bool ownDocumentsOnly)
{
    // In the order kinds the representative and the customer are the order's, the product the line's.
    const bool orderTested = ownDocumentsOnly || restriction == ReportRestriction::Customer;
    // A tested order also makes the line's join an inner one, because deliveries reach the order
    // only through the line. A product restriction alone tests just the line, so the order's join
    // stays outer then.
    const Statement st = statementOf(kind, orderTested, orderTested || restriction == ReportRestriction::Product);
    QStringList where;
    if (!st.always.isEmpty())
        where << st.always;
    if (ownDocumentsOnly)
        where << st.representative + u" = :TEMSILCI"_s;
    if (restriction == ReportRestriction::Customer)
        where << st.customer + u" = :CARI"_s;
    // The two document lists have no product column. The constant false condition gives them an
    // empty list, where an empty column name would leave broken SQL.
    if (restriction == ReportRestriction::Product)
        where << (st.product.isEmpty() ? u"1 = 0"_s : st.product + u" = :STOK"_s);
    // Order kinds without any restriction have no condition at all, so the word WHERE has to go
    // too.
    return where.isEmpty() ? st.select : st.select + u" WHERE "_s + where.join(u" AND "_s);
}

QString TFrm_Raporlar::layoutName(ReportKind kind) { return specOf(kind).layout; }

QString TFrm_Raporlar::titleOf(ReportKind kind) { return specOf(kind).title; }

TFrm_Raporlar::TFrm_Raporlar(ReportKind kind, ReportRestriction restriction, const QVariant &restrictionId,
                             QWidget *parent)
    : ReportDialog(parent), m_kind(kind)
{
    setObjectName(u"TFrm_Raporlar"_s);
    setWindowTitle(u"Raporlar"_s);
    // Fills the usable area of the screen the parent is on, or of the window's own screen when
    // there is no parent.
    if (QScreen *s = parent ? parent->screen() : screen())
        setGeometry(s->availableGeometry());

    // Columns and default sort are set before the stored layout is restored, so that the restore
    // finds the columns and can replace the defaults.
    const KindSpec spec = specOf(kind);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(spec.layout);
    m_grid->setColumns(columnsOf(kind));
    m_grid->sortBy(spec.sortField, spec.order);
    m_grid->setAlternateRowColor(QToolTip::palette().color(QPalette::ToolTipBase));
    m_grid->restoreLayoutFromSettings(spec.layout);

    auto *titleLabel = new QLabel(spec.title, this);
    titleLabel->setObjectName(u"baslik"_s);
    QFont f = titleLabel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    titleLabel->setFont(f);

    auto *bar = new QHBoxLayout;
    bar->addWidget(titleLabel);
    bar->addStretch(1);
    const QString document = isOrderKind() ? u"Sipariş"_s : u"Teklif"_s;
    ui::addCommand(this, bar, u"Kapat"_s, &QDialog::reject);
    ui::addCommand(this, bar, u"Excel'e Aktar"_s, &TFrm_Raporlar::excelAktar);
    ui::addCommand(this, bar, u"Arama ve Filtreleme"_s, &TFrm_Raporlar::aramaFiltre);
    ui::addCommand(this, bar, document + u" Düzenle"_s, &TFrm_Raporlar::duzenle);
    ui::addCommand(this, bar, isOrderKind() ? u"Sipariş İncele"_s : u"Teklifi İncele"_s, &TFrm_Raporlar::incele);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bar);

    // Needs m_grid, which it binds to the dataset, and must run before the field lookup below,
    // which asks the dataset for this kind's columns.
    openList(restriction, restrictionId);
    // The position is looked up once and captured by the row colouring, which is called per row. A
    // negative index means the field is absent, and the rows then keep their normal colours.
    const int statu = dm()->Tbl_Raporlar->fieldIndex(u"STATU"_s);
    if ((kind == ReportKind::OrderLines || kind == ReportKind::Deliveries) && statu >= 0) {
        // A closed line, and every delivery of it, in red.
        m_grid->setRowColors([statu](int row) {
            const bool closed = dm()->Tbl_Raporlar->valueAt(row, statu).toString().trimmed() == u"2"_s;
            return ui::RowColors{QColor(), closed ? QColor(Qt::red) : QColor()};
        });
    }
    // Activating a row opens the document for viewing, not for editing.
    connect(m_grid, &ui::DataGrid::rowActivated, this, &TFrm_Raporlar::incele);
}

// Called here while the object is still a TFrm_Raporlar. From a base class destructor a virtual
// call would no longer reach this class's releaseData().
TFrm_Raporlar::~TFrm_Raporlar() { release(); }

QString TFrm_Raporlar::title() const { return specOf(m_kind).title; }

QString TFrm_Raporlar::searchField() const { return specOf(m_kind).searchField; }

// Closes the shared dataset, gives it the new statement, binds the values and opens it, in that
// order, since the parameters belong to the statement just set. The restriction id is ignored when
// there is no restriction.
void TFrm_Raporlar::openList(ReportRestriction restriction, const QVariant &restrictionId)
{
    Application::guarded([&] {
        Dataset *ds = dm()->Tbl_Raporlar;
        ds->close();
        const bool own = Rights::seesOnlyOwnDocuments();
        ds->setSelectSql(selectSql(m_kind, restriction, own));
        // A document counts as the user's own when its SATIS_TEMSILCISI equals the user's full
        // name. The match is by text, not by id, so a document carrying another spelling of the
        // name is not listed.
        if (own)
            ds->setParam(u"TEMSILCI"_s, Rights::fullName());
        if (restriction == ReportRestriction::Customer)
            ds->setParam(u"CARI"_s, restrictionId);
        else if (restriction == ReportRestriction::Product)
            ds->setParam(u"STOK"_s, restrictionId);
        ds->open();
    });
    m_grid->setDataset(dm()->Tbl_Raporlar);
}

void TFrm_Raporlar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not wipe the filter the user has typed.
    if (event->spontaneous())
        return;
    m_grid->clearFilter();
    m_grid->setFocus();
    m_grid->focusFilter(searchField());
}

// The grid is detached before the dataset is closed, so it does not go on showing a closed one.
// The layout is stored while the grid still has its data, and the filter is cleared before that.
void TFrm_Raporlar::releaseData()
{
    m_grid->clearFilter();
    m_grid->storeLayoutToSettings(specOf(m_kind).layout);
    m_grid->setDataset(nullptr);
    Application::guarded([] { dm()->Tbl_Raporlar->close(); });
}

void TFrm_Raporlar::aramaFiltre()
{
    m_grid->clearFilter();
    m_grid->setFocus();
    m_grid->focusFilter(searchField());
}

void TFrm_Raporlar::excelAktar() { m_grid->exportToExcel(); }

void TFrm_Raporlar::duzenle() { openDocument(false); }

void TFrm_Raporlar::incele() { openDocument(true); }

// Both commands and row activation end here. The permission checks run only for editing; with view
// set the document opens without them, and the flag is passed on to the document window.
void TFrm_Raporlar::openDocument(bool view)
{
    Dataset *ds = dm()->Tbl_Raporlar;
    if (!ui::DataGrid::selectShownRow(ds)) {
        info(this, u"Kayıt bulunumadı !"_s);
        return;
    }
    if (!isOrderKind()) {
        // In the document list ID is the quotation's. In the line list ID comes from L.* and is
        // the line's, so the quotation is found through TEKLIF_ID. The check before editing gets
        // the status as loaded in the list.
        const QVariant id = ds->value(m_kind == ReportKind::Quotations ? u"ID"_s : u"TEKLIF_ID"_s);
        if (!view && !teklif::mayChangeQuotation(this, ds->value(u"TEKLIF_SON_DURUM"_s).toString()))
            return;
        teklif::teklifAc(this, id, ds->value(u"REVIZYON_ID"_s), view);
        return;
    }
    if (!view && !siparis::mayOpenOrder(this))
        return;
    // SIPARIS_ID serves order lines and deliveries alike, as both rows carry the line's columns.
    siparis::siparisAc(this, ds->value(m_kind == ReportKind::Orders ? u"ID"_s : u"SIPARIS_ID"_s), view);
}

namespace raporlar {

// Shows one list modally and returns when it is closed. The window lives on the stack, so its
// destructor releases the shared dataset before the caller goes on.
void open(QWidget *parent, ReportKind kind, ReportRestriction restriction)
{
    QVariant id;
    // The id comes from the selected row of the customer or product list, so that list must be
    // open with a row selected; otherwise a message is shown and no window opens. Without a
    // restriction the id stays invalid and is not used.
    if (restriction != ReportRestriction::None) {
        Dataset *list = restriction == ReportRestriction::Customer ? dm()->Tbl_Cari_Liste : dm()->Tbl_Stok_Liste;
        if (!ui::DataGrid::selectShownRow(list)) {
            info(parent, u"Kayıt bulunumadı !"_s);
            return;
        }
        id = list->value(u"ID"_s);
    }
    TFrm_Raporlar w(kind, restriction, id, parent);
    ui::ModalOpener::exec(&w);
}

} // namespace raporlar

} // namespace kv
