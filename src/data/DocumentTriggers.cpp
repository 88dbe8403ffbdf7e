/*
 * Generates the Firebird trigger script for two kinds of document from one shared pattern. The
 * script function walks the list of kinds, fills the pattern for each and splices in the line
 * calculation twice, once for inserts and once for updates. Both kinds call the same stored
 * procedure: a column that a kind's lines lack becomes a NULL input and a dummy output variable.
 * All of this is plain text substitution, so the order in which placeholders are filled matters.
 */
#include "data/DocumentTriggers.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// One kind of document as its triggers differ: everything else is the pattern below.
struct Kind
{
    // Every member except lacks is text spliced into the script unquoted. A costed of "1" thus
    // reaches the procedure as the number 1, and fromLines is an expression that the trigger
    // evaluates when it runs.
    QString title{};     // the comment heading the kind's triggers
    QString head{};      // the header table; its lines are <head>_SATIR with <head>_ID, <head>_KUR ...
    QString dokum{};     // the shared procedures' DOKUM flag
    QString costed{};    // P_SATIR_HESAPLA's MALIYETLI: the lines keep a mark-up and a cost
    // For ID 12 this gives '12' on a quotation and 'S12' on an order, so a mark left by one kind
    // is not mistaken for a document of the other kind with the same ID.
    QString fromLines{}; // the KV_SATIRDAN mark P_SATIR_DEGISTI sets for this header
    // Names are written without NEW or OLD and must match the column names in kComputation and
    // kOutputs exactly. One that is only an input, such as MALIYET_ISK_ORAN, needs no dummy
    // variable.
    QStringList lacks{}; // quotation line columns these lines have not
    // The placeholders for the SQL fragments below directly follow a finished statement, so each
    // fragment that is not empty begins with its own newline.
    QString newHeader{}; // the new header's own defaults
    QString newTotals{}; // ... and its own totals
    // Runs at the end of T_<head>_BU and may use the sums that trigger has just read, SATIR and
    // ACIK included. For a quotation with S_TUTAR 1000, S_ISK 100, S_MALIYET 600 and no other
    // costs, M_TOPLAM is 600, TEKLIF_KAR is 300 and TEKLIF_KAR_ORANI is 50. With M_TOPLAM at zero
    // the ratio is set to 0 instead of dividing.
    QString totals{};    // what the header works out from its lines' totals beyond the sums
    // Goes into both the insert and the update trigger of the lines, after the computation, so it
    // sees the computed values and can overwrite them.
    QString lineState{}; // what a line works out beyond the computation
};

const QList<Kind> &kinds()
{
    // Designated initialisers must follow the order in which Kind declares its members, so a new
    // member has to take the same place here. The list order is also the order of the kinds in the
    // script.
    static const QList<Kind> all = {
        {.title = u"Quotation"_s,
         .head = u"TEKLIF"_s,
         .dokum = u"0"_s,
         .costed = u"1"_s,
         .fromLines = u"CAST(NEW.ID AS VARCHAR(20))"_s,
         .lacks = {},
         .newHeader = uR"(
  /* A new quotation is pending and the current version, which the lists show. */
  NEW.TEKLIF_SON_DURUM = COALESCE(NEW.TEKLIF_SON_DURUM, 'BEKLEMEDE');
  NEW.REVIZYON = COALESCE(NEW.REVIZYON, 0);)"_s,
         .newTotals = uR"(
  NEW.TEKLIF_KAR = COALESCE(NEW.TEKLIF_KAR, 0);
  NEW.TEKLIF_KAR_ORANI = COALESCE(NEW.TEKLIF_KAR_ORANI, 0);
  NEW.M_URUN_TOPLAM = COALESCE(NEW.M_URUN_TOPLAM, 0);
  NEW.M_TOPLAM = COALESCE(NEW.M_TOPLAM, 0);)"_s,
         .totals = uR"(
  NEW.M_URUN_TOPLAM = S_MALIYET;
  NEW.M_TOPLAM = S_MALIYET + COALESCE(NEW.M_NAKLIYE, 0) + COALESCE(NEW.M_GENEL_GIDER, 0)
                 + COALESCE(NEW.M_ISCILIK, 0);
  NEW.TEKLIF_KAR = (S_TUTAR - S_ISK) - NEW.M_TOPLAM;
  NEW.TEKLIF_KAR_ORANI = IIF(NEW.M_TOPLAM <> 0, NEW.TEKLIF_KAR / NEW.M_TOPLAM * 100, 0);)"_s,
         .lineState = {}},
        {.title = u"Order"_s,
         .head = u"SIPARIS"_s,
         .dokum = u"1"_s,
         .costed = u"0"_s,
         .fromLines = u"'S' || NEW.ID"_s,
         .lacks = {u"KAR_ORANI"_s, u"BIRIM_KAR"_s, u"TOPLAM_KAR"_s, u"MALIYET_FIYAT"_s, u"MALIYET_ISK_ORAN"_s,
                   u"MALIYET_NET_FIYAT"_s, u"MALIYET_TUTAR"_s, u"ISCILIK_BIRIM_FIYAT"_s, u"ISCILIK_TUTAR"_s},
         .newHeader = uR"(
  /* A new order is waiting. */
  NEW.STATU = COALESCE(NEW.STATU, '1');
  NEW.KAPANDI = COALESCE(NEW.KAPANDI, '1');)"_s,
         .newTotals = {},
         .totals = uR"(
  /* Closed once it has lines and every line is delivered. */
  NEW.STATU = IIF(SATIR > 0 AND ACIK = 0, '2', '1');)"_s,
         .lineState = uR"(
  /* Delivered and open quantities always come from the deliveries themselves. */
  SELECT TESLIM_MIKTARI, BEKLEYEN_MIKTAR, STATU FROM P_TESLIM_DURUMU(NEW.ID, NEW.MIKTAR)
  INTO NEW.TESLIM_MIKTARI, NEW.BEKLEYEN_MIKTAR, NEW.STATU;)"_s},
    };
    return all;
}

// {HEAD}, {DOKUM} ... are the kind's; {COMPUTE} is the line computation below.
const QString kPattern = uR"(
/* {TITLE} header ------------------------------------------------------------ */

CREATE TRIGGER T_{HEAD}_BI FOR {HEAD}
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  /* A new document is dated today unless it says otherwise. */
  NEW.TARIH = COALESCE(NEW.TARIH, CURRENT_DATE);{NEW_HEADER}
  SELECT SONUC FROM P_BELGE_KURU(NEW.PARA_BIRIMI, NEW.UYGULANAN_KUR, NEW.TARIH, NULL, NULL, 1)
  INTO NEW.UYGULANAN_KUR;
  /* A new header starts with zero totals; a copied one keeps its own. */
  NEW.TOPLAM = COALESCE(NEW.TOPLAM, 0);
  NEW.ISKONTO_TOPLAM = COALESCE(NEW.ISKONTO_TOPLAM, 0);
  NEW.KDV_TOPLAM = COALESCE(NEW.KDV_TOPLAM, 0);
  NEW.GENEL_TOPLAM = COALESCE(NEW.GENEL_TOPLAM, 0);{NEW_TOTALS}
END^

/* While ISLEM is 1: the document discount and the rounding, spread over the
   lines as one rate ISK_4. */
CREATE TRIGGER T_{HEAD}_BU1 FOR {HEAD}
ACTIVE BEFORE UPDATE POSITION 0
AS
DECLARE VARIABLE ISK4 DOUBLE PRECISION;
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_{HEAD}_BU1') IS NOT NULL) THEN EXIT;
  IF (NEW.ISLEM IS DISTINCT FROM 1) THEN EXIT;
  /* Lines touching their header after their own post do not spread again. */
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'KV_SATIRDAN') IS NOT DISTINCT FROM {FROM_LINES}) THEN EXIT;
  SELECT DIP_ISKONTO, DIP_ISKONTO_ORANI, ISK_4
  FROM P_DIP_ISKONTO({DOKUM}, NEW.ID, NEW.DIP_ISKONTO_ORANI, OLD.DIP_ISKONTO_ORANI, NEW.DIP_ISKONTO, OLD.DIP_ISKONTO,
    NEW.YUVARLA)
  INTO NEW.DIP_ISKONTO, NEW.DIP_ISKONTO_ORANI, :ISK4;
  EXECUTE PROCEDURE P_SATIRLARA_YAZ({DOKUM}, NEW.ID, :ISK4, NULL, 0);
END^

/* Totals from the lines; the lines follow the header's customer. */
CREATE TRIGGER T_{HEAD}_BU FOR {HEAD}
ACTIVE BEFORE UPDATE POSITION 10
AS
DECLARE VARIABLE S_TUTAR DOUBLE PRECISION;
DECLARE VARIABLE S_ISK DOUBLE PRECISION;
DECLARE VARIABLE S_KDV DOUBLE PRECISION;
DECLARE VARIABLE S_TOPLAM DOUBLE PRECISION;
DECLARE VARIABLE S_MALIYET DOUBLE PRECISION;
DECLARE VARIABLE SATIR INTEGER;
DECLARE VARIABLE ACIK INTEGER;
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_{HEAD}_BU') IS NOT NULL) THEN EXIT;
  SELECT SONUC FROM P_BELGE_KURU(NEW.PARA_BIRIMI, NEW.UYGULANAN_KUR, NEW.TARIH, OLD.PARA_BIRIMI,
    OLD.UYGULANAN_KUR, 0) INTO NEW.UYGULANAN_KUR;
  IF (NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID) THEN
    EXECUTE PROCEDURE P_SATIRLARA_YAZ({DOKUM}, NEW.ID, NULL, NEW.CARI_KART_ID, 1);
  SELECT S_TUTAR, S_ISK, S_KDV, S_TOPLAM, S_MALIYET, SATIR, ACIK FROM P_BELGE_TOPLAMLARI({DOKUM}, NEW.ID)
  INTO :S_TUTAR, :S_ISK, :S_KDV, :S_TOPLAM, :S_MALIYET, :SATIR, :ACIK;
  NEW.TOPLAM = S_TUTAR;
  NEW.ISKONTO_TOPLAM = S_ISK;
  NEW.KDV_TOPLAM = S_KDV;
  NEW.GENEL_TOPLAM = S_TOPLAM;{TOTALS}
END^

/* {TITLE} lines ------------------------------------------------------------- */

CREATE TRIGGER T_{HEAD}_SATIR_BI FOR {HEAD}_SATIR
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE H_CARI INTEGER;
DECLARE VARIABLE H_ORAN DOUBLE PRECISION;{UNUSED}
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_{HEAD}_SATIR_BI') IS NOT NULL) THEN EXIT;
  SELECT COALESCE(MAX(SIRA), 0) + 1 FROM {HEAD}_SATIR WHERE {HEAD}_ID = NEW.{HEAD}_ID INTO NEW.SIRA;
  H_CARI = NULL;
  H_ORAN = NULL;
  SELECT CARI_KART_ID, DIP_ISKONTO_ORANI FROM {HEAD} WHERE ID = NEW.{HEAD}_ID INTO :H_CARI, :H_ORAN;
  NEW.CARI_KART_ID = H_CARI;
  IF (NEW.ISK_4 IS NULL) THEN NEW.ISK_4 = COALESCE(H_ORAN, 0);{COMPUTE_INSERT}{LINE_STATE}
END^

CREATE TRIGGER T_{HEAD}_SATIR_BU FOR {HEAD}_SATIR
ACTIVE BEFORE UPDATE POSITION 0
AS{UNUSED}
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_{HEAD}_SATIR_BU') IS NOT NULL) THEN EXIT;{COMPUTE_UPDATE}{LINE_STATE}
END^

/* After a line changes, its header recomputes its totals (T_{HEAD}_BU). */
CREATE TRIGGER T_{HEAD}_SATIR_AIUD FOR {HEAD}_SATIR
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE P_SATIR_DEGISTI({DOKUM}, IIF(DELETING, OLD.{HEAD}_ID, NEW.{HEAD}_ID), IIF(UPDATING, OLD.{HEAD}_ID, NULL));
END^
)"_s;

// Every computed column of a line from P_SATIR_HESAPLA, written as for quotation lines.
// {OUTPUTS} go INTO {TARGETS}: the line's column of each name, BELGE_STOK_FIYAT the line's
// <head>_STOK_FIYAT. An insert has no OLD row: its OLD values are NULL. A kind whose lines
// lack a column passes NULL for it and takes its output into a variable it ignores.
const QString kComputation = uR"(
  SELECT {OUTPUTS}
  FROM P_SATIR_HESAPLA({COSTED}, NEW.STOK_KART_ID, NEW.TARIH, NEW.{HEAD}_PARA_BIRIMI, NEW.{HEAD}_KUR,
    OLD.STOK_KART_ID, OLD.{HEAD}_PARA_BIRIMI, OLD.{HEAD}_KUR, OLD.STOK_FIYAT, OLD.PARA_BIRIMI, OLD.KUR,
    OLD.{HEAD}_STOK_FIYAT, OLD.KAR_ORANI, OLD.BIRIM_FIYAT,
    NEW.STOK_KODU, NEW.STOK_ADI, NEW.BIRIM, NEW.STOK_FIYAT, NEW.PARA_BIRIMI, NEW.KUR,
    NEW.KAR_ORANI, NEW.BIRIM_FIYAT, NEW.MIKTAR, NEW.KDV_ORANI, NEW.ISK_1, NEW.ISK_2, NEW.ISK_3,
    NEW.SATIR_ISK, NEW.ISK_4, NEW.BIRIM_AGIRLIK, NEW.MALIYET_FIYAT, NEW.MALIYET_ISK_ORAN, NEW.ISCILIK_BIRIM_FIYAT)
  INTO {TARGETS};)"_s;

// P_SATIR_HESAPLA's outputs in its order (all DOUBLE PRECISION where a kind may lack them).
const QStringList kOutputs = {
    u"STOK_KODU"_s,     u"STOK_ADI"_s,          u"BIRIM"_s,         u"STOK_FIYAT"_s,    u"PARA_BIRIMI"_s,
    u"KUR"_s,           u"BELGE_STOK_FIYAT"_s,  u"KAR_ORANI"_s,     u"BIRIM_FIYAT"_s,   u"KDV_ORANI"_s,
    u"ISK_1"_s,         u"TUTAR"_s,             u"ISK1_TUTAR"_s,    u"ISK2_TUTAR"_s,    u"ISK3_TUTAR"_s,
    u"ISK4_TUTAR"_s,    u"ISK_TUTAR"_s,         u"KDV_MATRAH"_s,    u"KDV_TUTAR"_s,     u"SATIR_TOPLAM"_s,
    u"BIRIM_AGIRLIK"_s, u"TOPLAM_AGIRLIK"_s,    u"MALIYET_FIYAT"_s, u"MALIYET_NET_FIYAT"_s,
    u"MALIYET_TUTAR"_s, u"BIRIM_KAR"_s,         u"TOPLAM_KAR"_s,    u"ISCILIK_BIRIM_FIYAT"_s,
    u"ISCILIK_TUTAR"_s};

// Replaces every {KEY} with its value, one pair after another over the same text. A key that is
// not listed stays in place, which lets computation() fill a text in two passes. A value already
// inserted is searched again for the keys that come later, so values holding braces depend on the
// order of the list.
QString fill(QString text, const QList<QPair<QString, QString>> &values)
{
    for (const auto &[key, value] : values)
        text.replace(u'{' + key + u'}', value);
    return text;
}

// Items joined by ", ", wrapped before 112 columns, continued lines indented.
QString wrapped(const QStringList &items, qsizetype firstColumn, const QString &indent)
{
    QString out;
    qsizetype column = firstColumn;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = items[i] + (i + 1 < items.size() ? u","_s : QString());
        // The comma is already part of the item and the 1 is the space before it. At column 100,
        // "MALIYET_FIYAT," with its 14 characters would reach 115, so it moves to a new line. The
        // first item is never moved, and an item too long for a line is not split.
        if (i > 0 && column + 1 + item.size() > 112) {
            out += u'\n' + indent;
            column = indent.size();
        } else if (i > 0) {
            out += u' ';
            ++column;
        }
        out += item;
        column += item.size();
    }
    return out;
}

// "NEW.X" / "OLD.X" as the kind's lines give it: NULL for a column they lack, and for every
// OLD value of an insert.
QString lineValues(const QString &text, const Kind &k, bool inserting)
{
    // The name part is greedy, so a column is compared whole and a shorter name in lacks cannot
    // match the start of a longer one. The prefix is captured apart because inserts treat OLD
    // differently.
    static const QRegularExpression ref(u"\\b(NEW|OLD)\\.([A-Z0-9_]+)"_s);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &m : ref.globalMatch(text)) {
        // On an order, NEW.KAR_ORANI becomes NULL in both triggers, while OLD.BIRIM_FIYAT becomes
        // NULL only in the insert trigger. The argument keeps its place in the call either way, so
        // the procedure's parameters stay aligned.
        const bool none = k.lacks.contains(m.captured(2)) || (inserting && m.captured(1) == u"OLD"_s);
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += none ? u"NULL"_s : m.captured(0);
        last = m.capturedEnd();
    }
    // Adds what follows the last reference; a text without any reference comes back unchanged.
    return out + QStringView(text).mid(last);
}

// Builds the SELECT ... INTO that calls P_SATIR_HESAPLA for one trigger. Targets are matched to
// outputs by position, so exactly one is added for each entry of kOutputs, in the same order. For
// orders, KAR_ORANI goes into :D1, MALIYET_FIYAT into :D2 and so on up to :D8.
QString computation(const Kind &k, bool inserting)
{
    QStringList targets;
    int ignored = 0;
    for (const QString &c : kOutputs)
        if (k.lacks.contains(c))
            targets << u":D%1"_s.arg(++ignored);
        else
            targets << u"NEW."_s + (c == u"BELGE_STOK_FIYAT"_s ? k.head + u"_STOK_FIYAT"_s : c);
    // {HEAD} has to be filled before lineValues runs. Its pattern does not match a brace, so
    // OLD.{HEAD}_KUR would be passed over and an insert trigger would keep a reference to OLD.
    const QString sql = fill(kComputation, {{u"HEAD"_s, k.head}, {u"COSTED"_s, k.costed}});
    // The numbers 9 and 7 are the widths of "  SELECT " and "  INTO ", so continued lines align
    // under the first item.
    return fill(lineValues(sql, k, inserting),
                {{u"OUTPUTS"_s, wrapped(kOutputs, 9, u"         "_s)}, {u"TARGETS"_s, wrapped(targets, 7, u"       "_s)}});
}

// Fills the pattern for one kind. In the result the discount trigger has position 0 and the totals
// trigger position 10, so a new ISK_4 is written to the lines before their sums are read into the
// header. The KV_OFF_ session variables can switch off those two and the line triggers for insert
// and update; the header's insert trigger and the lines' call back have no such switch.
QString triggers(const Kind &k)
{
    // These declarations must agree with the :D targets from computation(). Both walk kOutputs
    // with the same test and count from 1, so the numbers match; change one loop only together
    // with the other. Quotation lines lack nothing and get no declarations.
    QString unused;
    int ignored = 0;
    for (const QString &c : kOutputs)
        if (k.lacks.contains(c))
            unused += u"\nDECLARE VARIABLE D%1 DOUBLE PRECISION;"_s.arg(++ignored);
    return fill(kPattern, {{u"TITLE"_s, k.title},
                           {u"HEAD"_s, k.head},
                           {u"DOKUM"_s, k.dokum},
                           {u"FROM_LINES"_s, k.fromLines},
                           {u"NEW_HEADER"_s, k.newHeader},
                           {u"NEW_TOTALS"_s, k.newTotals},
                           {u"TOTALS"_s, k.totals},
                           {u"UNUSED"_s, unused},
                           {u"COMPUTE_INSERT"_s, computation(k, true)},
                           {u"COMPUTE_UPDATE"_s, computation(k, false)},
                           {u"LINE_STATE"_s, k.lineState}});
}

} // namespace

// Trigger bodies contain semicolons, so the script changes the statement terminator to ^ first and
// restores it at the end. Text appended after this script can use ordinary semicolons again.
QString documentTriggerScript()
{
    QString s = u"\nSET TERM ^ ;\n"_s;
    for (const Kind &k : kinds())
        s += triggers(k);
    return s + u"\nSET TERM ; ^\n"_s;
}

} // namespace kv
