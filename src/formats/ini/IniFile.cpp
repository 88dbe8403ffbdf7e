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

// A missing file is empty. *error (when given) says in Turkish why an existing
// file was not read: too large, or not readable.
std::optional<QByteArray> readBytes(const QString &path, QString *error = nullptr)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    const auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto tooLarge = [&] {
        return fail(
            u"Ayar dosyası çok büyük olduğu için okunmadı (bir ayar dosyası en çok %1 KB olabilir): %2"_s.arg(
                QString::number(IniSnapshot::maxFileSize / 1024), QDir::toNativeSeparators(path)));
    };
    // Checked before reading, so that a huge file costs neither time nor memory.
    if (file.size() > IniSnapshot::maxFileSize)
        return tooLarge();
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"Ayar dosyası okunamadı: %1. Dosyayı bu hesabın okuyabildiğini denetleyiniz."_s.arg(
            QDir::toNativeSeparators(path)));
    QByteArray bytes = file.read(IniSnapshot::maxFileSize + 1);
    if (bytes.size() > IniSnapshot::maxFileSize) // grew while being read, or not a plain file
        return tooLarge();
    return bytes;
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

IniSnapshot IniSnapshot::load(const QString &path)
{
    IniSnapshot snap;
    const std::optional<QByteArray> bytes = readBytes(path, &snap.m_error);
    if (!bytes)
        return snap;
    forEachLine(parseDocument(*bytes), [&](const ParsedLine &p, const QString &current, qsizetype) {
        if (current.isNull() || (p.kind != ParsedLine::Section && p.kind != ParsedLine::Entry))
            return;
        const QString folded = current.toCaseFolded();
        qsizetype index = snap.m_sectionIndex.value(folded, -1);
        if (index < 0) {
            index = snap.m_sections.size();
            snap.m_sectionIndex.insert(folded, index);
            snap.m_sections.append(Section{current, {}, {}});
        }
        if (p.kind != ParsedLine::Entry)
            return;
        Section &section = snap.m_sections[index];
        const QString key = p.name.toCaseFolded();
        if (!section.values.contains(key)) {
            section.values.insert(key, p.value);
            section.keys.append(p.name);
        }
    });
    return snap;
}

QString IniSnapshot::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype index = m_sectionIndex.value(section.trimmed().toCaseFolded(), -1);
    if (index < 0)
        return defaultValue;
    return m_sections.at(index).values.value(key.trimmed().toCaseFolded(), defaultValue);
}

QStringList IniSnapshot::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniSnapshot::keys(const QString &section) const
{
    const qsizetype index = m_sectionIndex.value(section.trimmed().toCaseFolded(), -1);
    return index < 0 ? QStringList() : m_sections.at(index).keys;
}

IniFile::IniFile(QString path, Access access) : m_path(std::move(path)), m_access(access) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return snapshot().readString(section, key, defaultValue);
}

QStringList IniFile::sections() const { return snapshot().sections(); }

QStringList IniFile::keys(const QString &section) const { return snapshot().keys(section); }

bool IniFile::isReadableByOthers(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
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
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                      QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (bytes == *original && info.exists()) {
        if (m_access == Access::OwnerOnly && (info.permissions() & groupOrOther))
            return QFile::setPermissions(m_path, ownerOnly);
        return true;
    }

    // A settings folder of its own (~/.config/velvora/Ayarlar) may not exist yet.
    QDir().mkpath(info.absolutePath());
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Before the first byte: the secret is never readable by others, not even for a moment.
    if (m_access == Access::OwnerOnly && !out.setPermissions(ownerOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace kv
