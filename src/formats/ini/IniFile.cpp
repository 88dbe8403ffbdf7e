#include "ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
// Windows programs expect CRLF; used when the file has no line break yet.
const QString kDefaultEol = u"\r\n"_s;

struct Line
{
    QString text;
    QString eol; // "\r\n", "\n" or empty for a last line without a break
};

struct Document
{
    QList<Line> lines;
    bool bom = false;
    QString eol = kDefaultEol;
};

struct ParsedLine
{
    enum Kind
    {
        Blank,
        Comment,
        Section,
        Entry,
        Malformed
    };
    Kind kind = Blank;
    QString name; // section name or key
    QString value;
    qsizetype valueStart = 0; // index in the raw line where the value text begins
};

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isQuotedPair(const QString &s)
{
    return s.size() >= 2 && isQuote(s.front()) && s.back() == s.front();
}

ParsedLine parseLine(const QString &raw)
{
    ParsedLine p;
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return p;
    if (t.front() == u';' || t.front() == u'#') {
        p.kind = ParsedLine::Comment;
        return p;
    }
    if (t.front() == u'[') {
        const qsizetype close = t.indexOf(u']');
        if (close < 0) {
            p.kind = ParsedLine::Malformed;
            return p;
        }
        p.kind = ParsedLine::Section;
        p.name = t.mid(1, close - 1).trimmed();
        return p;
    }
    const qsizetype eq = raw.indexOf(u'=');
    const QString key = eq < 0 ? QString() : raw.left(eq).trimmed();
    if (key.isEmpty()) {
        p.kind = ParsedLine::Malformed;
        return p;
    }
    p.kind = ParsedLine::Entry;
    p.name = key;
    qsizetype start = eq + 1;
    while (start < raw.size() && (raw.at(start) == u' ' || raw.at(start) == u'\t'))
        ++start;
    p.valueStart = start;
    p.value = raw.mid(eq + 1).trimmed();
    if (isQuotedPair(p.value))
        p.value = p.value.mid(1, p.value.size() - 2);
    return p;
}

QString decodeLegacy(QByteArrayView bytes)
{
    // Older Windows programs saved these files in the Turkish ANSI code page.
    QStringDecoder cp1254("windows-1254");
    if (!cp1254.isValid()) {
        // Without the codec Latin-1 still keeps every ASCII name intact.
        return QString::fromLatin1(bytes);
    }
    return cp1254.decode(bytes);
}

QString decodeText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodeLegacy(bytes);
    return text;
}

Document parseDocument(const QByteArray &bytes)
{
    Document doc;
    QByteArrayView body(bytes);
    if (body.startsWith(kUtf8Bom)) {
        doc.bom = true;
        body = body.sliced(kUtf8Bom.size());
    }
    const QString text = decodeText(body);

    bool eolKnown = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype nl = text.indexOf(u'\n', pos);
        if (nl < 0) {
            doc.lines.append({text.sliced(pos), QString()});
            break;
        }
        const bool crlf = nl > pos && text.at(nl - 1) == u'\r';
        const qsizetype end = crlf ? nl - 1 : nl;
        Line line{text.sliced(pos, end - pos), crlf ? u"\r\n"_s : u"\n"_s};
        if (!eolKnown) {
            doc.eol = line.eol;
            eolKnown = true;
        }
        doc.lines.append(std::move(line));
        pos = nl + 1;
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QString text;
    for (const Line &line : doc.lines)
        text += line.text + line.eol;
    QByteArray bytes = text.toUtf8();
    if (doc.bom)
        bytes.prepend(kUtf8Bom);
    return bytes;
}

// nullopt: the file exists but could not be read. A missing file is empty.
std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

Document loadDocument(const QString &path)
{
    return parseDocument(readBytes(path).value_or(QByteArray()));
}

// Calls f(parsed line, index) for every line, with the section it lies in
// (null before the first header).
template <typename F> void forEachLine(const Document &doc, F &&f)
{
    QString current;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const ParsedLine p = parseLine(doc.lines.at(i).text);
        if (p.kind == ParsedLine::Section)
            current = p.name;
        f(p, current, i);
    }
}

bool validSection(const QString &name)
{
    return !name.isEmpty() && !name.contains(u']') && !name.contains(u'\r') && !name.contains(u'\n');
}

bool validKey(const QString &key)
{
    return !key.isEmpty() && !key.contains(u'=') && !key.contains(u'\r') && !key.contains(u'\n') &&
           key.front() != u'[' && key.front() != u';' && key.front() != u'#';
}

QString encodeValue(const QString &value)
{
    // Quote whatever the reader would otherwise trim or unquote.
    if (value != value.trimmed() || isQuotedPair(value))
        return u'"' + value + u'"';
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString wantSection = section.trimmed();
    const QString wantKey = key.trimmed();
    std::optional<QString> found;
    forEachLine(loadDocument(m_path), [&](const ParsedLine &p, const QString &current, qsizetype) {
        if (!found && p.kind == ParsedLine::Entry && !current.isNull() && sameName(current, wantSection) &&
            sameName(p.name, wantKey))
            found = p.value;
    });
    return found.value_or(defaultValue);
}

QStringList IniFile::sections() const
{
    QStringList names;
    forEachLine(loadDocument(m_path), [&](const ParsedLine &p, const QString &, qsizetype) {
        if (p.kind == ParsedLine::Section && !names.contains(p.name, Qt::CaseInsensitive))
            names.append(p.name);
    });
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const QString wantSection = section.trimmed();
    QStringList names;
    forEachLine(loadDocument(m_path), [&](const ParsedLine &p, const QString &current, qsizetype) {
        if (p.kind == ParsedLine::Entry && !current.isNull() && sameName(current, wantSection) &&
            !names.contains(p.name, Qt::CaseInsensitive))
            names.append(p.name);
    });
    return names;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString wantSection = section.trimmed();
    const QString wantKey = key.trimmed();
    if (!validSection(wantSection) || !validKey(wantKey) || value.contains(u'\r') || value.contains(u'\n'))
        return false;

    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.absoluteDir().exists())
        return false;

    const std::optional<QByteArray> original = readBytes(m_path);
    if (!original)
        return false;
    Document doc = parseDocument(*original);

    // Readers see the first occurrence of the key, so that is the one replaced.
    // A new key goes to the end of the first block of the section.
    qsizetype keyLine = -1;
    qsizetype keyValueStart = 0;
    qsizetype sectionFirst = -1;
    forEachLine(doc, [&](const ParsedLine &p, const QString &current, qsizetype i) {
        if (current.isNull() || !sameName(current, wantSection))
            return;
        if (p.kind == ParsedLine::Section && sectionFirst < 0)
            sectionFirst = i;
        else if (p.kind == ParsedLine::Entry && keyLine < 0 && sameName(p.name, wantKey)) {
            keyLine = i;
            keyValueStart = p.valueStart;
        }
    });
    // After the block's last entry, so trailing blank lines and comments that
    // introduce the next section stay in front of it.
    qsizetype sectionLast = sectionFirst;
    if (sectionFirst >= 0) {
        for (qsizetype i = sectionFirst + 1; i < doc.lines.size(); ++i) {
            const ParsedLine::Kind kind = parseLine(doc.lines.at(i).text).kind;
            if (kind == ParsedLine::Section)
                break;
            if (kind == ParsedLine::Entry)
                sectionLast = i;
        }
    }

    const QString stored = encodeValue(value);
    const auto ensureBreak = [&](qsizetype i) {
        if (doc.lines[i].eol.isEmpty())
            doc.lines[i].eol = doc.eol;
    };

    if (keyLine >= 0) {
        // Keep the key's spelling and the spacing around '=' as the file has them.
        Line &line = doc.lines[keyLine];
        line.text = line.text.left(keyValueStart) + stored;
    } else if (sectionFirst >= 0) {
        ensureBreak(sectionLast);
        doc.lines.insert(sectionLast + 1, Line{wantKey + u'=' + stored, doc.eol});
    } else {
        if (!doc.lines.isEmpty()) {
            ensureBreak(doc.lines.size() - 1);
            if (!doc.lines.back().text.trimmed().isEmpty())
                doc.lines.append(Line{QString(), doc.eol});
        }
        doc.lines.append(Line{u'[' + wantSection + u']', doc.eol});
        doc.lines.append(Line{wantKey + u'=' + stored, doc.eol});
    }

    const QByteArray bytes = serialize(doc);
    if (bytes == *original && info.exists())
        return true;

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace kv
