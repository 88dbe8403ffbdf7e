/*
 * Generates, from one description per database table, the SQL text of the triggers that record
 * changed, added and deleted rows. tables() builds the descriptions once; trigger() turns each
 * into one trigger and calls comparison() for its recorded columns, which takes the condition from
 * changed() and the recording call from write(). Inside a generated trigger the variables E and Y
 * carry the old and new text and are reused from one comparison to the next, so each comparison
 * must set both before it writes. The public functions answer from the same descriptions, so their
 * lists agree with what the triggers record.
 */
#include "data/HistoryTriggers.h"

using namespace Qt::StringLiterals;

namespace kv::history {

namespace {

// Columns recorded only while other columns stay: what the product or the document's
// rate brings along follows from that change and is not recorded apart.
struct Guard
{
    // A column may stand in several guards; changed() then asks that the unless columns of all of
    // them stayed the same.
    QStringList columns{};
    QStringList unless{};
};

// How one database table is recorded. table equals header for the document's own table, which is
// how trigger() tells it from a child table. In where and held, %1 becomes OLD. or NEW. with its
// dot, so a template says %1MIKTAR. held has no empty case: trigger() uses it unconditionally, so
// a new table must supply one.
struct Table
{
    QString table{};
    QString header{};
    QString doc{};      // the document's key in this table
    QString position{}; // line number column, or none
    QString product{};  // the column whose change is a change of product, or none
    QString where{};    // URUN: an expression or a select, %1 the row (OLD. / NEW.); none: NULL
    QString held{};     // what an added or deleted row holds, likewise
    // Headers: the KV_SATIRDAN mark its lines set while they make it recompute its totals,
    // an update that changes nothing entered (and is skipped before any comparison).
    QString fromLines{};
    // The list a column stands in decides how its values become text: numbers, dates and customers
    // go through a procedure, times are cut to hours and minutes, texts are taken as they are and
    // memos leave only a mark. A column named in two lists would be recorded twice for one change.
    QStringList numbers{}, dates{}, times{}, texts{}, memos{}, customers{};
    QList<Guard> guards{};
};

// What the two document headers share.
const QStringList kHeaderDates = {u"TARIH"_s, u"TESLIM_TARIHI"_s, u"ONAY_TARIHI"_s, u"KABUL_TARIHI"_s,
                                  u"SOZLESME_TARIHI"_s};
const QStringList kHeaderNumbers = {u"UYGULANAN_KUR"_s, u"DIP_ISKONTO_ORANI"_s, u"DIP_ISKONTO"_s,
                                    u"YUVARLA"_s,       u"NAKLIYE"_s,           u"SIGORTA"_s,
                                    u"MASRAF"_s};
const QStringList kHeaderTexts = {
    u"EVRAK_NO"_s,    u"PARA_BIRIMI"_s,  u"ODEME"_s,           u"OPSIYON"_s,          u"TESLIM_SURESI"_s,
    u"TESLIM_YERI"_s, u"TESLIM_SEKLI"_s, u"ONLARDAN_ILGILI"_s, u"SATIS_TEMSILCISI"_s, u"PROJE_ADI"_s,
    u"ONAYLAYAN"_s,   u"KABUL_EDEN"_s,   u"GONDERIM_SEKLI"_s,  u"SOZLESME_NO"_s};
const QStringList kHeaderMemos = {u"ON_YAZI"_s, u"UST_YAZI"_s,        u"ALT_YAZI"_s,
                                  u"NOTLAR"_s,  u"BANKA_BILGILERI"_s, u"GELISMELER"_s};
// The document discount follows its rate when the rate is what changed.
const Guard kDiscountGuard = {{u"DIP_ISKONTO"_s}, {u"DIP_ISKONTO_ORANI"_s}};

// What the two kinds of lines share.
const QStringList kLineNumbers = {u"MIKTAR"_s,    u"STOK_FIYAT"_s,   u"KUR"_s,   u"BIRIM_FIYAT"_s,
                                  u"KDV_ORANI"_s, u"ISK_1"_s,        u"ISK_2"_s, u"ISK_3"_s,
                                  u"SATIR_ISK"_s, u"BIRIM_AGIRLIK"_s};
const QStringList kLineTexts = {u"STOK_ADI"_s,    u"BIRIM"_s,       u"PARA_BIRIMI"_s,
                                u"OZEL_ALAN_1"_s, u"OZEL_ALAN_2"_s, u"OZEL_ALAN_3"_s,
                                u"OZEL_ALAN_4"_s, u"OZEL_ALAN_5"_s, u"OZEL_ALAN_6"_s};
const QStringList kFromProduct = {u"STOK_ADI"_s, u"BIRIM"_s,       u"STOK_FIYAT"_s, u"PARA_BIRIMI"_s,
                                  u"KUR"_s,      u"BIRIM_FIYAT"_s, u"KDV_ORANI"_s,  u"BIRIM_AGIRLIK"_s};
// COALESCE keeps a missing code or name from turning the whole text into NULL, and TRIM drops the
// space left over: code NULL with name Kablo gives "Kablo".
const QString kProduct = u"TRIM(COALESCE(%1STOK_KODU, '') || ' ' || COALESCE(%1STOK_ADI, ''))"_s;
const QString kLineHeld =
    u"SELECT METIN FROM P_GECMIS_MIKTAR(%1MIKTAR, %1BIRIM, %1BIRIM_FIYAT, %1PARA_BIRIMI)"_s;

Table line(const QString &table, const QString &header, const QString &doc, const QString &word)
{
    Table t{.table = table,
            .header = header,
            .doc = doc,
            .position = u"SIRA"_s,
            .product = u"STOK_KART_ID"_s,
            .where = kProduct,
            .held = kLineHeld,
            .numbers = kLineNumbers,
            .texts = kLineTexts,
            .memos = {u"NOTLAR"_s}};
    // The line's own copies of the document's currency and rate: the word TEKLIF gives
    // TEKLIF_PARA_BIRIMI and TEKLIF_KUR.
    const QStringList docRate = {word + u"_PARA_BIRIMI"_s, word + u"_KUR"_s};
    // The order matters, as tables() extends these guards by index: 0 is the product, 1 the
    // document's currency and rate. BIRIM_FIYAT stands in both, so it is recorded only when none
    // of the three columns changed.
    t.guards = {{kFromProduct, {u"STOK_KART_ID"_s}}, {{u"BIRIM_FIYAT"_s}, docRate}};
    return t;
}

// Built on first use and constant afterwards, so references into the list stay valid. It copies
// the lists above, which are themselves filled at start-up, so a static initialiser in another
// file must not call it.
const QList<Table> &tables()
{
    static const QList<Table> all = [] {
        Table teklif{.table = u"TEKLIF"_s,
                     .header = u"TEKLIF"_s,
                     .doc = u"ID"_s,
                     .held = u"%1EVRAK_NO"_s,
                     .fromLines = u"CAST(NEW.ID AS VARCHAR(20))"_s,
                     .numbers = kHeaderNumbers,
                     .dates = kHeaderDates,
                     .texts = kHeaderTexts,
                     .memos = kHeaderMemos,
                     .customers = {u"CARI_KART_ID"_s},
                     .guards = {kDiscountGuard}};
        teklif.numbers << u"GECERLILIK_SURESI"_s << u"M_ISCILIK"_s << u"M_NAKLIYE"_s << u"M_GENEL_GIDER"_s
                       << u"GERCEKLESME_OLASILIK"_s;
        teklif.dates << u"GECERLILIK_TARIHI"_s << u"HATIRLATMA"_s;
        teklif.texts << u"TEKLIFIN_KONUSU"_s << u"TEKLIF_TIPI"_s << u"TEKLIF_SON_DURUM"_s << u"ANIMSAT"_s
                     << u"ONCELIK_DUZEYI"_s;

        // The copy keeps the key, held text, memos, customer and discount guard. Numbers, dates
        // and texts are set again from the shared lists, because teklif has already received
        // columns of its own that must not reach the order's trigger.
        Table siparis = teklif;
        siparis.table = siparis.header = u"SIPARIS"_s;
        // The S keeps the two kinds of document apart in the one context variable: TEKLIF 41 is
        // marked "41" and SIPARIS 41 "S41", so the lines of one cannot silence the header of the
        // other.
        siparis.fromLines = u"'S' || NEW.ID"_s;
        siparis.numbers = kHeaderNumbers + QStringList{u"NAKLIYE_TUTARI"_s};
        siparis.dates = kHeaderDates;
        siparis.texts =
            kHeaderTexts + QStringList{u"SIPARIS_KONUSU"_s, u"SIPARIS_TIPI"_s, u"KAPANDI"_s,
                                       u"BAYI_ADI"_s,       u"RESMI_OZEL"_s,   u"NAKLIYE_SIGORTASI"_s,
                                       u"SIPARIS_TAKIP"_s,  u"SEVK_AMIRI"_s,   u"SEVK_AMIRI_TEL"_s,
                                       u"INDIRME_SEKLI"_s,  u"NAKLIYE_SEKLI"_s};

        Table teklifSatir = line(u"TEKLIF_SATIR"_s, u"TEKLIF"_s, u"TEKLIF_ID"_s, u"TEKLIF"_s);
        teklifSatir.numbers << u"KAR_ORANI"_s << u"MALIYET_FIYAT"_s << u"MALIYET_ISK_ORAN"_s
                            << u"ISCILIK_BIRIM_FIYAT"_s;
        // KAR_ORANI ends up in three guards and is recorded only when the product, the document's
        // currency and rate, and the unit price all stayed. MALIYET_ISK_ORAN is in none, so its
        // change is recorded even beside a change of product.
        teklifSatir.guards[0].columns << u"KAR_ORANI"_s << u"MALIYET_FIYAT"_s << u"ISCILIK_BIRIM_FIYAT"_s;
        teklifSatir.guards[1].columns << u"KAR_ORANI"_s << u"MALIYET_FIYAT"_s;
        // Price and mark-up follow each other: the price is what is recorded.
        teklifSatir.guards << Guard{{u"KAR_ORANI"_s}, {u"BIRIM_FIYAT"_s}};

        Table siparisSatir = line(u"SIPARIS_SATIR"_s, u"SIPARIS"_s, u"SIPARIS_ID"_s, u"SIPARIS"_s);
        siparisSatir.dates = {u"TESLIM_TARIHI"_s};

        const Table opsiyon{.table = u"TEKLIF_OPSIYON"_s,
                            .header = u"TEKLIF"_s,
                            .doc = u"TEKLIF_ID"_s,
                            .position = u"SIRA"_s,
                            .product = u"STOK_KART_ID"_s,
                            .where = kProduct,
                            .held = kLineHeld,
                            .numbers = {u"MIKTAR"_s, u"BIRIM_FIYAT"_s},
                            .texts = {u"STOK_ADI"_s, u"BIRIM"_s, u"PARA_BIRIMI"_s},
                            .memos = {u"NOTLAR"_s},
                            .guards = {{{u"STOK_ADI"_s, u"BIRIM"_s, u"BIRIM_FIYAT"_s, u"PARA_BIRIMI"_s},
                                        {u"STOK_KART_ID"_s}}}};
        // Instalments have no line number and no product, so S stays NULL and the due date tells
        // one row from another. The unused arguments of P_GECMIS_MIKTAR are passed as NULL.
        const Table plan{.table = u"ODEME_PLANI"_s,
                         .header = u"TEKLIF"_s,
                         .doc = u"TEKLIF_ID"_s,
                         .where = u"SELECT METIN FROM P_GECMIS_TARIH(%1VADE_TARIHI)"_s,
                         .held = u"SELECT METIN FROM P_GECMIS_MIKTAR(%1TUTAR, NULL, NULL, NULL)"_s,
                         .numbers = {u"TUTAR"_s},
                         .dates = {u"TARIH"_s, u"VADE_TARIHI"_s},
                         .texts = {u"ACIKLAMA"_s, u"ISLEM_SEKLI"_s, u"EVRAK_NO"_s, u"OZEL_ALAN_1"_s,
                                   u"OZEL_ALAN_2"_s, u"OZEL_ALAN_3"_s}};
        // The key watched here is the order line delivered, not a stock card. With no guards,
        // moving a delivery to another line and changing its quantity in one update gives two
        // history rows.
        const Table teslimat{
            .table = u"SIPARIS_TESLIMAT"_s,
            .header = u"SIPARIS"_s,
            .doc = u"SIPARIS_ID"_s,
            .product = u"SIPARIS_SATIR_ID"_s,
            .where = kProduct,
            .held = u"SELECT METIN FROM P_GECMIS_MIKTAR(%1MIKTAR, NULL, NULL, NULL)"_s,
            .numbers = {u"MIKTAR"_s},
            .dates = {u"TARIH"_s},
            .times = {u"SAAT"_s},
            .texts = {u"EVRAK_NO"_s, u"PLAKA"_s, u"SOFOR_ADI"_s, u"TEL"_s, u"NAKLIYE_FIRMASI"_s}};
        Table siparisPlan = plan;
        siparisPlan.table = u"SIPARIS_ODEME_PLANI"_s;
        siparisPlan.header = u"SIPARIS"_s;
        siparisPlan.doc = u"SIPARIS_ID"_s;
        return QList<Table>{teklif, teklifSatir, opsiyon, plan, siparis, siparisSatir, siparisPlan, teslimat};
    }();
    return all;
}

QString literal(const QString &s)
{
    // Doubling the quote keeps it inside the SQL string: a'b becomes 'a''b'.
    return u"'"_s + QString(s).replace(u'\'', u"''"_s) + u"'"_s;
}

// The condition under which a change of column is recorded.
QString changed(const Table &t, const QString &column)
{
    // IS DISTINCT FROM counts NULL as a value, so filling or clearing a column is a change, while
    // NULL to NULL is not; a plain <> would miss both. For DIP_ISKONTO the result reads:
    // NEW.DIP_ISKONTO IS DISTINCT FROM OLD.DIP_ISKONTO AND NEW.DIP_ISKONTO_ORANI IS NOT DISTINCT
    // FROM OLD.DIP_ISKONTO_ORANI.
    QString c = u"NEW.%1 IS DISTINCT FROM OLD.%1"_s.arg(column);
    for (const Guard &g : t.guards)
        if (g.columns.contains(column))
            for (const QString &u : g.unless)
                c += u" AND NEW.%1 IS NOT DISTINCT FROM OLD.%1"_s.arg(u);
    return c;
}

QString write(const Table &t, const QString &action, const QString &column)
{
    // An empty column becomes the SQL word NULL, which is how added and deleted rows are written.
    // K, B, E, Y, S and U are variables of the trigger and must be set before this call runs.
    return u"EXECUTE PROCEDURE P_GECMIS_YAZ(%1, %2, :K, :B, %3, %4, :E, :Y, :S, :U);"_s.arg(
        literal(t.table), literal(t.header), literal(action), column.isEmpty() ? u"NULL"_s : literal(column));
}

// One column's comparison: old and new values as text into E and Y, then the row.
QString comparison(const Table &t, const QString &column, const QString &oldText, const QString &newText)
{
    // oldText and newText are whole statements placed inside the IF, so an unchanged column costs
    // no conversion. Each column has its own IF: an update of two columns writes two rows.
    return u"  IF (%1) THEN\n  BEGIN\n    %2\n    %3\n    %4\n  END\n"_s.arg(
        changed(t, column), oldText, newText, write(t, u"değişiklik"_s, column));
}

QString viaProcedure(const QString &procedure, const QString &column)
{
    // Sets both E and Y, so callers pass the result as oldText and leave newText empty.
    return u"SELECT METIN FROM %1(OLD.%2) INTO :E;"_s.arg(procedure, column) + u"\n    "_s +
           u"SELECT METIN FROM %1(NEW.%2) INTO :Y;"_s.arg(procedure, column);
}

QString trigger(const Table &t)
{
    // The session flag is tested before anything else: while it holds a value, whatever that is,
    // the trigger records nothing for the connection. Position 100 makes it fire after the table's
    // other AFTER triggers with lower positions.
    QString s =
        u"CREATE TRIGGER T_%1_GECMIS FOR %1\nACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100\nAS\n"
        "DECLARE VARIABLE B INTEGER;\nDECLARE VARIABLE K INTEGER;\nDECLARE VARIABLE S INTEGER;\n"
        "DECLARE VARIABLE U VARCHAR(260);\nDECLARE VARIABLE E VARCHAR(1000);\n"
        "DECLARE VARIABLE Y VARCHAR(1000);\nBEGIN\n"
        "  IF (RDB$GET_CONTEXT('USER_SESSION', 'KV_GECMIS_TOPLU') IS NOT NULL) THEN EXIT;\n"_s.arg(t.table);
    // One side's value into a variable: a select runs, an expression is assigned.
    const auto into = [](const QString &tmpl, const QString &side, const QString &var) -> QString {
        // The template's first word decides the form: kLineHeld with NEW. and Y ends in "INTO
        // :Y;", while %1EVRAK_NO gives "Y = NEW.EVRAK_NO;". A select template must therefore begin
        // with exactly "SELECT ".
        const QString v = tmpl.arg(side);
        return v.startsWith(u"SELECT "_s) ? v + u" INTO :"_s + var + u";"_s : var + u" = "_s + v + u";"_s;
    };
    // A deleted row has values only in OLD; inserts and updates are described by NEW.
    const auto side = [&](const QString &tmpl, const QString &var) -> QString {
        return u"    IF (DELETING) THEN %1\n    ELSE %2\n"_s.arg(into(tmpl, u"OLD."_s, var),
                                                                 into(tmpl, u"NEW."_s, var));
    };
    // When the variable is not set it reads as NULL, which differs from the document's mark, so
    // ordinary updates go on to the comparisons.
    if (!t.fromLines.isEmpty())
        s += u"  IF (UPDATING AND RDB$GET_CONTEXT('USER_TRANSACTION', 'KV_SATIRDAN') IS NOT DISTINCT FROM %1) "
             "THEN EXIT;\n"_s.arg(t.fromLines);
    // B is the document's key and K the row's own; in the header's trigger both are its ID.
    s += u"  B = IIF(DELETING, OLD.%1, NEW.%1);\n  K = IIF(DELETING, OLD.ID, NEW.ID);\n"_s.arg(t.doc);
    s += t.position.isEmpty() ? u"  S = NULL;\n"_s
                              : u"  S = IIF(DELETING, OLD.%1, NEW.%1);\n"_s.arg(t.position);
    s += u"  U = NULL;\n  E = NULL;\n  Y = NULL;\n"_s;
    if (!t.where.isEmpty())
        s += u"  BEGIN\n"_s + side(t.where, u"U"_s) + u"  END\n"_s;
    // The child rows a deleted document takes with it are in its own deletion.
    if (t.table != t.header)
        s += u"  IF (DELETING AND NOT EXISTS (SELECT 1 FROM %1 WHERE ID = OLD.%2)) THEN EXIT;\n"_s.arg(
            t.header, t.doc);
    // Added and deleted rows write one history row and leave. Without the EXIT at the end of this
    // block an insert would go on to the comparisons, where OLD is all NULL, and record every
    // filled column as a change.
    s += u"  IF (INSERTING OR DELETING) THEN\n  BEGIN\n"_s;
    // A line added to a document made in this transaction is part of its making (checked
    // here too, before the row's text is made: documents are made with many lines).
    if (t.table != t.header)
        s += u"    IF (INSERTING AND RDB$GET_CONTEXT('USER_SESSION', 'KV_GECMIS_YENI') IS NOT DISTINCT FROM "
             "CURRENT_TRANSACTION || ':' || %1 || ':' || B) THEN EXIT;\n"_s.arg(literal(t.header));
    // An added row fills only Y and a deleted one only E; the other keeps the NULL set above.
    s += u"    IF (INSERTING) THEN %1\n    ELSE %2\n"_s.arg(into(t.held, u"NEW."_s, u"Y"_s),
                                                            into(t.held, u"OLD."_s, u"E"_s));
    s += u"    IF (INSERTING) THEN %1\n    ELSE %2\n    EXIT;\n  END\n"_s.arg(write(t, u"ekleme"_s, {}),
                                                                              write(t, u"silme"_s, {}));
    // The change is detected by the key but shown as code and name, read from the row itself.
    if (!t.product.isEmpty())
        s += comparison(t, t.product, u"E = "_s + kProduct.arg(u"OLD."_s) + u";"_s,
                        u"Y = "_s + kProduct.arg(u"NEW."_s) + u";"_s);
    for (const QString &c : t.customers)
        s += comparison(t, c, viaProcedure(u"P_GECMIS_CARI"_s, c), {});
    // Numbers as a clerk reads them in messages (P_SAYI_METNI); none stays none.
    for (const QString &c : t.numbers)
        s += comparison(
            t, c,
            u"E = NULL;\n    IF (OLD.%1 IS NOT NULL) THEN SELECT METIN FROM P_SAYI_METNI(OLD.%1) INTO :E;"_s
                .arg(c),
            u"Y = NULL;\n    IF (NEW.%1 IS NOT NULL) THEN SELECT METIN FROM P_SAYI_METNI(NEW.%1) INTO :Y;"_s
                .arg(c));
    for (const QString &c : t.dates)
        s += comparison(t, c, viaProcedure(u"P_GECMIS_TARIH"_s, c), {});
    // The time is cut to hours and minutes: 14:30:00.0000 is kept as 14:30. The comparison still
    // uses the full value, so a change of seconds alone gives a row with equal texts.
    for (const QString &c : t.times)
        s += comparison(t, c, u"E = SUBSTRING(CAST(OLD.%1 AS VARCHAR(13)) FROM 1 FOR 5);"_s.arg(c),
                        u"Y = SUBSTRING(CAST(NEW.%1 AS VARCHAR(13)) FROM 1 FOR 5);"_s.arg(c));
    // The value is assigned unconverted, so a column listed here must fit the 1000 characters of E
    // and Y; longer content belongs in memos.
    for (const QString &c : t.texts)
        s += comparison(t, c, u"E = OLD.%1;"_s.arg(c), u"Y = NEW.%1;"_s.arg(c));
    // E is cleared because an earlier comparison in the same update may have left its text there.
    for (const QString &c : t.memos)
        s += comparison(t, c, u"E = NULL;"_s, u"Y = 'değiştirildi';"_s);
    return s + u"END^\n\n"_s;
}

} // namespace

const QList<RecordedTable> &recordedTables()
{
    // Keeps the order of tables(), in which each header comes before its child tables.
    static const QList<RecordedTable> all = [] {
        QList<RecordedTable> out;
        for (const Table &t : tables())
            out.append({t.table, t.header});
        return out;
    }();
    return all;
}

QStringList tablesOf(const QString &header)
{
    QStringList out;
    for (const RecordedTable &t : recordedTables())
        if (t.header == header)
            out << t.table;
    return out;
}

QStringList recordedColumns(const QString &table)
{
    // The same order in which trigger() compares the columns. The name must match exactly; an
    // unknown table gives an empty list.
    for (const Table &t : tables())
        if (t.table == table)
            return (t.product.isEmpty() ? QStringList() : QStringList{t.product}) + t.customers + t.numbers +
                   t.dates + t.times + t.texts + t.memos;
    return {};
}

bool isTextOnlyChanged(const QString &table, const QString &column)
{
    for (const Table &t : tables())
        if (t.table == table)
            return t.memos.contains(column);
    return false;
}

QString triggerScript()
{
    // The bodies are full of semicolons, so the terminator is ^ while they are read and is set
    // back at the end for whatever script text may follow.
    QString s = u"\nSET TERM ^ ;\n\n"_s;
    for (const Table &t : tables())
        s += trigger(t);
    return s + u"SET TERM ; ^\n"_s;
}

} // namespace kv::history
