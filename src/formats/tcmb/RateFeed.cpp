/*
 * Turns the bytes of a daily exchange-rate XML document into rows, or into one error message with
 * no rows at all. The bytes are first decoded to text by the encoding that their declaration
 * names, then a single forward pass of a pull reader checks the root element and gathers the
 * currencies. One unreadable rate fails the whole document, so a caller does not get a partly
 * filled list. Reading from disk is a thin layer over the same parser, and the path functions only
 * build strings.
 */
#include "tcmb/RateFeed.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// ISO-8859-9 differs from Latin-1 in six positions; QStringDecoder has no
// built-in decoder for it, and the bank's older files use it.
QString decodeLatin5(const QByteArray &bytes)
{
    QString out = QString::fromLatin1(bytes);
    for (QChar &c : out) {
        switch (c.unicode()) {
        case 0xD0:
            c = QChar(0x011E);
            break; // Ğ
        case 0xDD:
            c = QChar(0x0130);
            break; // İ
        case 0xDE:
            c = QChar(0x015E);
            break; // Ş
        case 0xF0:
            c = QChar(0x011F);
            break; // ğ
        case 0xFD:
            c = QChar(0x0131);
            break; // ı
        case 0xFE:
            c = QChar(0x015F);
            break; // ş
        default:
            break;
        }
    }
    return out;
}

// The text as the declaration says it is encoded; the declaration itself is
// dropped so the reader does not try to decode the text a second time.
QString decodeDocument(const QByteArray &xml)
{
    static const QRegularExpression decl(uR"(^\s*<\?xml[^?]*\?>)"_s);
    // The encoding has to be known before the text can be decoded, so the start of the bytes is
    // read as Latin-1 first: it maps each byte to one character and cannot fail on any input.
    const QByteArray head = xml.left(200);
    static const QRegularExpression enc(uR"(encoding\s*=\s*["']([^"']+)["'])"_s);
    const QString headText = QString::fromLatin1(head);
    const QRegularExpressionMatch declMatch = decl.match(headText);
    QString encoding;
    if (declMatch.hasMatch()) {
        const QRegularExpressionMatch m = enc.match(declMatch.captured(0));
        if (m.hasMatch())
            encoding = m.captured(1).toLower();
    }
    QString text;
    if (encoding == u"iso-8859-9"_s || encoding == u"windows-1254"_s || encoding == u"latin5"_s) {
        text = decodeLatin5(xml);
    } else if (encoding == u"iso-8859-1"_s || encoding == u"latin1"_s) {
        text = QString::fromLatin1(xml);
    } else {
        // A missing declaration and any encoding name not listed above end up here and are read as
        // UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(xml);
    }
    if (declMatch.hasMatch()) {
        // The match is repeated because the first one ran on a Latin-1 copy of the head, whose
        // offsets belong to that copy and not to the decoded text.
        const QRegularExpressionMatch again = decl.match(text);
        if (again.hasMatch())
            text.remove(0, again.capturedEnd(0));
    }
    return text;
}

// A rate: empty is no rate; otherwise a number with '.' as the decimal point.
bool readRate(const QString &text, std::optional<double> *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out->reset();
        return true;
    }
    static const QRegularExpression number(uR"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"_s);
    if (!number.match(t).hasMatch())
        return false;
    *out = t.toDouble();
    return true;
}

} // namespace

RateFeedResult RateFeed::parse(const QByteArray &xml)
{
    RateFeedResult result;
    // Rows gathered before the failure are dropped, so an error always comes with an empty list.
    const auto fail = [&result](const QString &message) {
        result.rows.clear();
        result.error = message;
        return result;
    };
    QXmlStreamReader reader(decodeDocument(xml));
    bool rootSeen = false;
    int currencies = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // The first start element is the root; a different name there ends the parse before any
        // currency is read.
        if (!rootSeen) {
            if (reader.name() != u"Tarih_Date"_s)
                return fail(u"Kur dosyası Merkez Bankası kur dosyası biçiminde değil."_s);
            rootSeen = true;
            continue;
        }
        if (reader.name() != u"Currency"_s)
            continue;
        ++currencies;
        RateRow row;
        // The attribute has priority; a CurrencyCode child element fills the code only while it is
        // still empty.
        row.code = reader.attributes().value(u"CurrencyCode"_s).toString().trimmed();
        QString badRate;
        // Consumes everything up to the matching end tag, so the outer loop never sees the fields
        // of a currency.
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == u"Currency"_s)
                break;
            if (!reader.isStartElement())
                continue;
            const QString field = reader.name().toString();
            // This leaves the reader on the field's end tag, ready for the next sibling. It runs
            // for unknown fields too, which keeps their children from being taken for fields of
            // the currency.
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            // Stays null for fields that are not rates; otherwise it points at the member of row
            // that readRate() fills below.
            std::optional<double> *rate = nullptr;
            if (field == u"CurrencyCode"_s && row.code.isEmpty())
                row.code = text.trimmed();
            else if (field == u"Unit"_s)
                row.unit = text.trimmed().isEmpty() ? 1 : text.trimmed().toInt();
            else if (field == u"Isim"_s)
                row.name = text.trimmed().left(50);
            else if (field == u"ForexBuying"_s)
                rate = &row.forexBuying;
            else if (field == u"ForexSelling"_s)
                rate = &row.forexSelling;
            else if (field == u"BanknoteBuying"_s)
                rate = &row.banknoteBuying;
            else if (field == u"BanknoteSelling"_s)
                rate = &row.banknoteSelling;
            // Only the first bad rate is kept, and reading goes on to the end of the currency
            // because the code shown in the message may come after the rate.
            if (rate && !readRate(text, rate) && badRate.isEmpty())
                badRate = text.trimmed();
        }
        // A currency cut off by an XML error is not added; the error itself is reported after the
        // loop.
        if (reader.hasError())
            break;
        if (!badRate.isEmpty())
            return fail(u"'%1' geçerli bir kur değeri değil (%2)."_s.arg(badRate, row.code));
        // "XDR" is left out only here, after it was counted and its rates were checked, so a file
        // holding nothing else still succeeds with no rows.
        if (row.code != u"XDR"_s)
            result.rows << row;
    }
    if (reader.hasError())
        return fail(
            u"Kur dosyası okunamadı: %1 (satır %2)."_s.arg(reader.errorString()).arg(reader.lineNumber()));
    if (!rootSeen || currencies == 0)
        return fail(u"Kur dosyası Merkez Bankası kur dosyası biçiminde değil."_s);
    return result;
}

RateFeedResult RateFeed::parseFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        RateFeedResult r;
        r.error = u"Kur dosyası açılamadı: %1"_s.arg(path);
        return r;
    }
    return parse(f.readAll());
}

QString RateFeed::currentPath()
{
    return u"/kurlar/today.xml"_s;
}

QString RateFeed::archivePath(const QDate &day)
{
    return u"/kurlar/"_s + day.toString(u"yyyyMM"_s) + u'/' + day.toString(u"ddMMyyyy"_s) + u".xml"_s;
}

} // namespace kv
