/*
 * Records and words the change history of quotations and orders. Session variables tell the
 * database who is working and whether a batch is running; a Batch holds its mark until it ends,
 * and finishing it writes a single summary in place of the mark. Small builders word Turkish
 * sentences about copied, transferred and revised documents. The list query turns stored changes
 * into readable text inside SQL, using captions and status names embedded as literals.
 */
#include "data/History.h"

#include "data/FieldLabels.h"
#include "data/HistoryTriggers.h"
#include "data/OrderStatus.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/SqlParams.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv::history {

namespace {

// RDB$SET_CONTEXT is a function, so it is called through a SELECT on the one-row table
// RDB$DATABASE. A NULL value removes the variable. The statement's previous SQL is replaced, so
// the caller must be done with it.
void setContext(fb::Statement &scratch, const QString &name, const QVariant &value)
{
    scratch.setSql(u"SELECT RDB$SET_CONTEXT('USER_SESSION', :NAME, :VALUE) FROM RDB$DATABASE"_s);
    scratch.setParam(u"NAME"_s, name);
    scratch.setParam(u"VALUE"_s, value);
    scratch.execute();
}

// CASE <expr> WHEN 'key' THEN 'text' ... ELSE <otherwise> END
QString caseOf(const QString &expr, const QList<QPair<QString, QString>> &texts, const QString &otherwise)
{
    // Keys and texts are quoted here, while expr and otherwise go in as raw SQL. This is why
    // callers pass u"''" for an empty result.
    QString s = u"CASE "_s + expr;
    for (const auto &[key, text] : texts)
        s += u" WHEN "_s + fb::sqlLiteral(key) + u" THEN "_s + fb::sqlLiteral(text);
    return s + u" ELSE "_s + otherwise + u" END"_s;
}

// The stored status values and their captions, as the status menus show them.
const QList<QPair<QString, QString>> &quotationStatuses()
{
    static const QList<QPair<QString, QString>> s = {
        {u"BEKLEMEDE"_s, u"Beklemede"_s},       {u"ONAYLANDI"_s, u"Onaylandı"_s},
        {u"GÖNDERİLDİ"_s, u"Gönderildi"_s},     {u"ERTELENDİ"_s, u"Ertelendi"_s},
        {u"KABUL EDİLDİ"_s, u"Kabul Edildi"_s}, {u"İPTAL EDİLDİ"_s, u"İptal Edildi"_s}};
    return s;
}

struct Kind
{
    QString table;
    // The added and deleted texts are plain words, quoted when the query is built, unlike the raw
    // SQL in where.
    QString added;
    QString deleted;
    QString where; // SQL of the place, over G
};

// Any header other than TEKLIF is treated as an order.
QList<Kind> kinds(const QString &header)
{
    const bool quotation = header == u"TEKLIF"_s;
    // With SIRA 3 and URUN "Kablo" a line reads "3. satır: Kablo"; an empty or NULL URUN leaves
    // just "3. satır".
    const QString product = u"IIF(COALESCE(G.URUN, '') = '', '', ': ' || G.URUN)"_s;
    const QString line = u"G.SIRA || '. satır' || "_s + product;
    QList<Kind> out = {{header, quotation ? u"Teklif oluşturuldu"_s : u"Sipariş oluşturuldu"_s,
                        quotation ? u"Teklif silindi"_s : u"Sipariş silindi"_s, u"'Başlık'"_s},
                       {header + u"_SATIR"_s, u"Satır eklendi"_s, u"Satır silindi"_s, line}};
    out.append({quotation ? u"ODEME_PLANI"_s : u"SIPARIS_ODEME_PLANI"_s, u"Ödeme planına satır eklendi"_s,
                u"Ödeme planından satır silindi"_s,
                u"'Ödeme planı' || IIF(COALESCE(G.URUN, '') = '', '', ', vade ' || G.URUN)"_s});
    if (quotation)
        out.append({u"TEKLIF_OPSIYON"_s, u"Opsiyon eklendi"_s, u"Opsiyon silindi"_s,
                    u"G.SIRA || '. opsiyon' || "_s + product});
    else
        out.append({u"SIPARIS_TESLIMAT"_s, u"Teslimat girildi"_s, u"Teslimat silindi"_s,
                    u"'Teslimat' || "_s + product});
    return out;
}

QString caption(const QString &table, const QString &column)
{
    if (column == u"STOK_KART_ID"_s)
        return u"Ürün/Hizmet"_s;
    if (column == u"SIPARIS_SATIR_ID"_s)
        return u"Teslim Edilen Satır"_s;
    QString c = FieldLabels::of(table, column);
    if (isTextOnlyChanged(table, column))
        c += u" (metin değişti)"_s;
    return c;
}

} // namespace

void setUser(fb::Statement &scratch, const QString &name)
{
    // A blank name clears the variable instead of storing an empty one.
    setContext(scratch, u"KV_KULLANICI"_s, name.trimmed().isEmpty() ? QVariant() : QVariant(name.trimmed()));
}

int cleanUp(fb::Transaction &tr)
{
    // Runs in the caller's transaction and does not commit it. No result row counts as 0 deleted.
    fb::Statement st(tr.attachment(), tr, u"SELECT SILINEN FROM P_GECMIS_TEMIZLE"_s);
    const int n = st.executeSingleton() ? st.value(0).toInt() : 0;
    st.close();
    return n;
}

// The flag belongs to the session, so it outlasts a transaction and has to be cleared explicitly.
// Only a reference to scratch is kept, so the statement must outlive the batch.
Batch::Batch(fb::Statement &scratch) : m_scratch(scratch)
{
    setContext(m_scratch, u"KV_GECMIS_TOPLU"_s, u"1"_s);
}

// Clears the flag when finish() was not reached, for example after an exception; no summary is
// written then. An exception must not leave a destructor.
Batch::~Batch()
{
    try {
        end();
    } catch (const fb::Error &) {
        // The flag dies with the connection.
    }
}

void Batch::end()
{
    if (m_ended)
        return;
    // Set before the call, so a failed attempt is not repeated by the destructor.
    m_ended = true;
    setContext(m_scratch, u"KV_GECMIS_TOPLU"_s, {});
}

void Batch::finish(fb::Statement &document, const QString &header, const QVariant &documentId,
                   const QString &text)
{
    // The flag is cleared before the summary is written, and if clearing throws, there is no
    // summary.
    end();
    document.setSql(u"EXECUTE PROCEDURE P_GECMIS_OZET(:TABLO, :BELGE, :ACIKLAMA)"_s);
    document.setParam(u"TABLO"_s, header);
    document.setParam(u"BELGE"_s, documentId);
    document.setParam(u"ACIKLAMA"_s, text);
    document.execute();
}

QString fromNumber(const QString &number)
{
    static const QRegularExpression digits(u"(\\d+)$"_s);
    const QRegularExpressionMatch m = digits.match(number.trimmed());
    // Without digits at the end there is no number to inflect, so "12/A" becomes "12/A
    // belgesinden".
    if (!m.hasMatch())
        return number.trimmed() + u" belgesinden"_s;
    // The suffix follows the last word spoken: "kırk bir" -> den, "kırk" -> tan.
    const QString d = m.captured(1).right(12);
    // Twelve digits always fit into 64 bits, so a long number cannot overflow, and the choices
    // below look at six digits at most beyond the test for zero.
    const qulonglong n = d.toULongLong();
    // Indexed by digit. Entry 0 is not reached in either table, because each is used only when its
    // digit is not zero.
    static const char *units[] = {"dan", "den", "den", "ten", "ten", "ten", "dan", "den", "den", "dan"};
    static const char *tens[] = {"", "dan", "den", "dan", "tan", "den", "tan", "ten", "den", "dan"};
    QString suffix;
    // The lowest digit that is not zero decides: 41 takes units[1], "den"; 40 takes tens[4],
    // "tan"; 300 ends in yüz and 5000 in bin, both "den".
    if (n == 0)
        suffix = u"dan"_s; // sıfır
    else if (n % 10)
        suffix = QString::fromLatin1(units[n % 10]);
    else if (n % 100)
        suffix = QString::fromLatin1(tens[(n / 10) % 10]);
    else if (n % 1000)
        suffix = u"den"_s; // yüz
    else if (n % 1000000)
        suffix = u"den"_s; // bin
    else
        suffix = u"dan"_s; // milyon, milyar
    return number.trimmed() + u"'"_s + suffix;
}

QString copiedFrom(const QString &word, const QString &number)
{
    return u"%1 %2 kopyalandı"_s.arg(word, fromNumber(number));
}

QString linesFrom(const QString &word, const QList<QPair<QString, int>> &sources)
{
    // Sources 41 with 3 lines and 40 with 2 read "41'den 3 satır, 40'tan 2 satır" between word and
    // "aktarıldı".
    QStringList parts;
    for (const auto &[number, lines] : sources)
        parts << u"%1 %2 satır"_s.arg(fromNumber(number)).arg(lines);
    return u"%1 %2 aktarıldı"_s.arg(word, parts.join(u", "_s));
}

QString revised(const QString &word, const QString &number)
{
    return u"%1 %2 revize edildi; önceki hali revizyonlarında saklı"_s.arg(word, number.trimmed());
}

// Returns a query with one parameter, :ID, listing the newest change first.
QString listSelect(const QString &header)
{
    const QList<Kind> all = kinds(header);
    QList<QPair<QString, QString>> places, added, deleted, captions;
    QStringList tables;
    for (const Kind &k : all) {
        tables << fb::sqlLiteral(k.table);
        added.append({k.table, k.added});
        deleted.append({k.table, k.deleted});
        // Captions are keyed by table and column together, so equal column names in two tables can
        // have different captions.
        for (const QString &c : recordedColumns(k.table))
            captions.append({k.table + u"."_s + c, caption(k.table, c)});
    }
    // Built by hand because caseOf would quote the where expressions as text.
    QString where = u"CASE G.TABLO"_s;
    for (const Kind &k : all)
        where += u" WHEN "_s + fb::sqlLiteral(k.table) + u" THEN "_s + k.where;
    where += u" ELSE '' END"_s;

    const bool quotation = header == u"TEKLIF"_s;
    const QString statusColumn = quotation ? u"TEKLIF_SON_DURUM"_s : u"KAPANDI"_s;
    const auto &statuses = quotation ? quotationStatuses() : order::statuses();
    // TRIM lets padded values match; a status that is not in the list is shown as stored.
    const QString before = caseOf(u"TRIM(G.ESKI_DEGER)"_s, statuses, u"G.ESKI_DEGER"_s);
    const QString after = caseOf(u"TRIM(G.YENI_DEGER)"_s, statuses, u"G.YENI_DEGER"_s);
    // A change from BEKLEMEDE to ONAYLANDI reads "Durum Beklemede iken Onaylandı olarak
    // değiştirildi." Without an old value the "iken" part drops out, and a NULL new value reads
    // "boş".
    const QString status = u"'Durum ' || IIF(COALESCE(G.ESKI_DEGER, '') = '', '', "_s + before +
                           u" || ' iken ') || COALESCE("_s + after + u", 'boş') || ' olarak değiştirildi.'"_s;

    // The first match wins: summaries, insertions and deletions are settled before the status
    // column, and what remains is named by its caption or else by the raw column name.
    const QString what = u"CASE WHEN G.ISLEM = 'özet' THEN G.YENI_DEGER"_s +
                         u" WHEN G.ISLEM = 'ekleme' THEN "_s + caseOf(u"G.TABLO"_s, added, u"''"_s) +
                         u" WHEN G.ISLEM = 'silme' THEN "_s + caseOf(u"G.TABLO"_s, deleted, u"''"_s) +
                         u" WHEN G.TABLO = "_s + fb::sqlLiteral(header) + u" AND G.ALAN = "_s +
                         fb::sqlLiteral(statusColumn) + u" THEN "_s + status + u" ELSE "_s +
                         caseOf(u"G.TABLO || '.' || G.ALAN"_s, captions, u"G.ALAN"_s) + u" END"_s;
    // A summary's text already appears in NE, so its old and new values are hidden. The table
    // filter keeps out a document of the other kind that has the same ID.
    return u"SELECT G.ID, G.TARIH, G.KULLANICI, G.VT_KULLANICI, G.TABLO, G.ISLEM, G.ALAN, G.SIRA, G.URUN, "_s +
           where + u" AS NEREDE, "_s + what +
           u" AS NE, IIF(G.ISLEM = 'özet', NULL, G.ESKI_DEGER) AS ONCEKI, "
           "IIF(G.ISLEM = 'özet', NULL, G.YENI_DEGER) AS SONRAKI FROM DEGISIKLIK_GECMISI G "
           "WHERE G.BELGE_ID = :ID AND G.TABLO IN ("_s +
           tables.join(u", "_s) + u") ORDER BY G.ID DESC"_s;
}

} // namespace kv::history
