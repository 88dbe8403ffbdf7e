/*
 * Walks an XML buffer once, front to back, and hands it out as tokens. next() chooses by the
 * characters after '<': startTag() collects a name and its attributes, endTag() checks the close
 * against the stack of open elements, and comments and processing instructions are skipped. Text
 * is only marked as a slice until appendText() decodes it. Names, text and attribute values are
 * views into the caller's bytes, so that buffer must outlive the scanner.
 */
#include "xlsx/XmlScanner.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Exactly the four white space characters of XML; std::isspace would also take vertical tab and
// form feed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Drops a namespace prefix: in "x:c" the last colon is at 1, so "c" is returned; a name without a
// colon comes back whole.
QByteArrayView localName(QByteArrayView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// Leaves out NUL, the surrogates D800 to DFFF, FFFE and FFFF among others, so appendUtf8() gets
// only code points that UTF-8 can encode.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Splits the code point into six-bit groups behind a lead byte that tells the length. U+00E9 takes
// the second branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// "amp", "#233", "#xE9" -> the character; false for anything else.
bool resolveReference(QByteArrayView ref, QByteArray &out)
{
    static const std::pair<QByteArrayView, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &[name, c] : named) {
        if (ref == name) {
            out += c;
            return true;
        }
    }
    if (ref.size() < 2 || ref.front() != '#')
        return false;
    // Only a lower case 'x' marks hexadecimal; in "#X41" the 'X' fails the digit check below.
    const bool hex = ref.at(1) == 'x';
    const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
    // Eight digits fit in 32 bits in either base. The check also keeps out a sign or spaces, which
    // toUInt() alone can accept.
    if (digits.isEmpty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), [hex](char c) {
            return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        }))
        return false;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok || !isXmlChar(code))
        return false;
    appendUtf8(out, code);
    return true;
}

} // namespace

// Keeps the first reason and ignores later ones. The message must not be empty, since hasError()
// tests the message itself.
XmlScanner::Token XmlScanner::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    return Invalid;
}

// Counts the newlines from the start of the data on each call, so the cost grows with the
// position.
qint64 XmlScanner::lineNumber() const
{
    return m_data.first(std::min(m_pos, m_data.size())).count('\n') + 1;
}

// Compares the whole written name, prefix included, and the first match wins. The attributes stay
// readable until the next start tag clears them.
QByteArrayView XmlScanner::attribute(QByteArrayView qualifiedName) const
{
    for (const auto &[name, value] : m_attributes) {
        if (name == qualifiedName)
            return value;
    }
    return {};
}

void XmlScanner::skipSpace()
{
    while (m_pos < m_data.size() && isSpace(m_data[m_pos]))
        ++m_pos;
}

// Leaves the position where it was when the end mark is not found.
bool XmlScanner::skipPast(QByteArrayView end)
{
    const qsizetype at = m_data.indexOf(end, m_pos);
    if (at < 0)
        return false;
    m_pos = at + end.size();
    return true;
}

// Stops at a delimiter without checking the characters of the name; the result may be empty, which
// the callers refuse.
QByteArrayView XmlScanner::readName()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        if (isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'')
            break;
        ++m_pos;
    }
    return m_data.sliced(start, m_pos - start);
}

XmlScanner::Token XmlScanner::next()
{
    if (hasError())
        return Invalid;
    // The end of <c/> consumes no input and pops nothing, as startTag() did not push the element;
    // m_name still holds its name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return EndElement;
    }
    for (;;) {
        // The position does not move here, so a further call gives EndDocument again.
        if (m_pos >= m_data.size()) {
            if (!m_open.empty())
                return fail(u"belge <%1> öğesi kapanmadan bitiyor"_s.arg(QString::fromUtf8(m_open.back())));
            if (!m_rootSeen)
                return fail(u"belgede öğe yok"_s);
            return EndDocument;
        }
        if (m_data[m_pos] != '<') {
            qsizetype end = m_data.indexOf('<', m_pos);
            if (end < 0)
                end = m_data.size();
            m_text = m_data.sliced(m_pos, end - m_pos);
            m_pos = end;
            m_cdata = false;
            if (!m_open.empty())
                return Characters;
            // Outside the root only white space may stand; it is skipped without a token.
            if (!std::all_of(m_text.begin(), m_text.end(), isSpace))
                return fail(u"kök öğenin dışında metin var"_s);
            continue;
        }
        // A lone '<' at the very end gives '\0' and goes to startTag(), which reports the error.
        const char second = m_pos + 1 < m_data.size() ? m_data[m_pos + 1] : '\0';
        if (second != '?' && second != '!' && second != '/')
            return startTag();
        const QByteArrayView rest = m_data.sliced(m_pos);
        if (second == '?') {
            m_pos += 2;
            if (!skipPast("?>"))
                return fail(u"işlem yönergesi kapanmıyor"_s);
        } else if (rest.startsWith("<!--")) {
            // Stepping over the opening mark first keeps its own dashes from closing the comment,
            // as in "<!-->".
            m_pos += 4;
            if (!skipPast("-->"))
                return fail(u"açıklama kapanmıyor"_s);
        } else if (rest.startsWith("<![CDATA[")) {
            const qsizetype start = m_pos += 9;
            if (m_open.empty() || !skipPast("]]>"))
                return fail(u"CDATA bölümü hatalı"_s);
            // m_pos is now past "]]>", so its 3 bytes are taken off: for the content "ab" the
            // length is 5 - 3 = 2.
            m_text = m_data.sliced(start, m_pos - 3 - start);
            m_cdata = true;
            return Characters;
        } else if (rest.startsWith("<!")) {
            return fail(u"belge türü bildirimi (DTD) desteklenmiyor"_s);
        } else {
            return endTag();
        }
    }
}

XmlScanner::Token XmlScanner::startTag()
{
    ++m_pos; // '<'
    if (m_open.empty() && m_rootSeen)
        return fail(u"kök öğeden sonra ikinci bir öğe var"_s);
    const QByteArrayView qualified = readName();
    if (qualified.isEmpty())
        return fail(u"etiketin adı yok"_s);
    m_attributes.clear();
    for (;;) {
        const qsizetype before = m_pos;
        skipSpace();
        if (m_pos >= m_data.size())
            return fail(u"<%1> etiketi bitmeden belge bitiyor"_s.arg(QString::fromUtf8(qualified)));
        const char c = m_data[m_pos];
        if (c == '>' || c == '/') {
            if (c == '/' && (m_pos + 1 >= m_data.size() || m_data[m_pos + 1] != '>'))
                return fail(u"<%1> etiketi hatalı kapanıyor"_s.arg(QString::fromUtf8(qualified)));
            m_pos += c == '/' ? 2 : 1;
            m_name = localName(qualified);
            m_rootSeen = true;
            // An empty element is not pushed on m_open, so an end tag is not expected for it;
            // next() supplies the end instead.
            if (c == '/')
                m_pendingEnd = true;
            else
                m_open.push_back(qualified);
            return StartElement;
        }
        const QByteArrayView name = readName();
        if (m_pos == before || name.isEmpty())
            return fail(u"<%1> etiketinin öznitelikleri hatalı"_s.arg(QString::fromUtf8(qualified)));
        skipSpace();
        if (m_pos >= m_data.size() || m_data[m_pos] != '=')
            return fail(u"%1 özniteliğinin değeri yok"_s.arg(QString::fromUtf8(name)));
        ++m_pos;
        skipSpace();
        const char quote = m_pos < m_data.size() ? m_data[m_pos] : '\0';
        // Searching for the same quote lets a value hold '>' or the other kind of quote without
        // ending the tag.
        const qsizetype close = quote == '"' || quote == '\'' ? m_data.indexOf(quote, m_pos + 1) : -1;
        if (close < 0)
            return fail(u"%1 özniteliğinin değeri kapanmıyor"_s.arg(QString::fromUtf8(name)));
        const QByteArrayView value = m_data.sliced(m_pos + 1, close - m_pos - 1);
        if (value.contains('<'))
            return fail(u"%1 özniteliğinin değerinde '<' var"_s.arg(QString::fromUtf8(name)));
        m_attributes.emplace_back(name, value);
        m_pos = close + 1;
    }
}

XmlScanner::Token XmlScanner::endTag()
{
    m_pos += 2; // "</"
    const QByteArrayView qualified = readName();
    skipSpace();
    if (m_pos >= m_data.size() || m_data[m_pos] != '>')
        return fail(u"</%1> etiketi hatalı"_s.arg(QString::fromUtf8(qualified)));
    ++m_pos;
    // Compares qualified names, so <x:c> must be closed by </x:c>; only the local part is then
    // shown in m_name.
    if (m_open.empty() || m_open.back() != qualified)
        return fail(u"</%1> etiketi açık öğeyle eşleşmiyor"_s.arg(QString::fromUtf8(qualified)));
    m_open.pop_back();
    m_name = localName(qualified);
    return EndElement;
}

// Works on the slice of the latest Characters token. A comment or CDATA section splits the text of
// one element into several tokens, so the caller has to append each of them. On failure, out may
// already hold the part before the bad reference.
bool XmlScanner::appendText(QByteArray &out)
{
    if (hasError())
        return false;
    const QByteArrayView text = m_text;
    if (!text.contains('&') && !text.contains('\r')) {
        out.append(text);
        return true;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "\r\n" and a lone "\r" both become one "\n", in CDATA too. A "\r" written as "&#13;" is
        // kept, because resolveReference() appends it directly.
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '&' && !m_cdata) {
            const qsizetype semi = text.indexOf(';', i + 1);
            // The longest form accepted is "#x" with 8 digits, which puts ';' 11 bytes after '&',
            // so the limit of 12 refuses no valid reference. For "&#xE9;" the distance is 5 and
            // the 4 bytes "#xE9" are resolved.
            if (semi < 0 || semi - i > 12 || !resolveReference(text.sliced(i + 1, semi - i - 1), out)) {
                const QByteArrayView shown = text.sliced(i, std::min<qsizetype>(12, text.size() - i));
                fail(u"geçersiz başvuru: %1"_s.arg(QString::fromUtf8(shown)));
                return false;
            }
            // The loop's own ++i then steps past the ';'.
            i = semi;
        } else {
            out += c;
        }
    }
    return true;
}

} // namespace kv
