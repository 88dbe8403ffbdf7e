/*
 * Prepares text typed by people for use in a mail: header values, address boxes, filled-in
 * templates and attachment names. The functions work on their arguments alone and keep nothing
 * between calls except compiled patterns. One ASCII test decides for headers and display names
 * alike whether text is written plainly or as encoded words.
 */
#include "mail/MailText.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv::mail {

namespace {
bool plainAscii(const QString &text)
{
    // Control characters count as not plain, so a text with a tab or line break is base64-encoded
    // and cannot start a new header line. Empty text is plain.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}
} // namespace

QByteArray encodeHeaderText(const QString &text)
{
    if (plainAscii(text))
        return text.toLatin1();
    // "=?UTF-8?B?" + base64 + "?=" within 75 characters: 45 bytes of text per word.
    constexpr qsizetype maxBytes = 45;
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n "; // folded: the blank between encoded words is not shown
        // 45 bytes give 60 base64 characters; with the 12 around them a word is 72 long.
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString letter(text[i]);
        // Both halves of a surrogate pair must be converted together; alone, neither is valid
        // UTF-8.
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            letter += text[++i];
        const QByteArray bytes = letter.toUtf8();
        // Flushing comes before adding: at 44 bytes a two-byte "ş" starts the next word whole.
        if (chunk.size() + bytes.size() > maxBytes)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray mailbox(const QString &name, const QString &address)
{
    const QByteArray addr = '<' + address.trimmed().toUtf8() + '>';
    const QString n = name.simplified();
    if (n.isEmpty())
        return addr;
    if (plainAscii(n)) {
        QString quoted = n;
        // Backslashes go first, or those added before quotes would be doubled too.
        quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
        return '"' + quoted.toLatin1() + "\" " + addr;
    }
    return encodeHeaderText(n) + ' ' + addr;
}

bool isAddress(const QString &address)
{
    // The domain needs a dot with something after it.
    static const QRegularExpression re(u"^[^\\s@<>,;\"()\\[\\]]+@[^\\s@<>,;\"()\\[\\]]+\\.[^\\s@<>,;\"()\\[\\].]+$"_s);
    return re.match(address).hasMatch();
}

QStringList parseAddresses(const QString &text, QStringList *invalid)
{
    static const QRegularExpression separators(u"[,;\\r\\n]"_s);
    QStringList out;
    for (const QString &part : text.split(separators)) {
        const QString a = part.trimmed();
        if (a.isEmpty())
            continue;
        if (isAddress(a))
            out << a;
        else if (invalid)
            *invalid << a;
    }
    return out;
}

QString fillTemplate(const QString &text, const QHash<QString, QString> &fields)
{
    static const QRegularExpression field(u"\\[([A-Z0-9_ÇĞİÖŞÜ]+)\\]"_s);
    QString out;
    qsizetype last = 0;
    auto it = field.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Inserted values are not searched again, so a "[FIELD]" inside a value stays as text.
        const auto value = fields.constFind(m.captured(1));
        out += value != fields.constEnd() ? *value : m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString fileNameFor(const QString &documentNumber, const QString &extension)
{
    QString name = documentNumber.trimmed();
    static const QRegularExpression bad(u"[/\\\\:*?\"<>|\\x00-\\x1f]"_s);
    name.replace(bad, u"_"_s);
    // "." and ".." name directories, so they get the fallback name like an empty number does.
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        name = u"belge"_s;
    return name + u'.' + extension;
}

} // namespace kv::mail
