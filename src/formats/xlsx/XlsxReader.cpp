/*
 * Loads an .xlsx workbook into memory in one go and then answers cell queries from that copy.
 * Opening reads the zip directory, follows the package relationships to the workbook part, and
 * from there to the shared strings, the styles and the worksheets. Strings and styles have to be
 * read before the worksheets, because cells refer to both by index. Date and time cells keep their
 * plain serial number, and what the number shows is held beside the cells in a map keyed by
 * position. When opening fails, the sheets are cleared and a message is kept.
 */
#include "xlsx/XlsxReader.h"

#include "xlsx/XmlScanner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The size limits of an Excel worksheet. kMaxColumns is also the row stride of the numberKinds
// keys, so readWorksheet() and numberKind() must use the same value.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

struct Relation
{
    // A URI, compared by its ending only, so that the transitional and the strict form of the
    // format both match.
    QString type;
    QString target; // resolved part name, no leading '/'
};

// "xl/workbook.xml" gives "xl"; a part at the top level gives an empty string.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target to a part name: absolute ("/xl/...") or relative to the
// folder of the part the relationship belongs to, with "." and ".." resolved.
QString resolvePart(const QString &baseFolder, const QString &target)
{
    const QString joined =
        target.startsWith(u'/') || baseFolder.isEmpty() ? target : baseFolder + u'/' + target;
    // Segments are collected one by one: folder "xl/worksheets" with target "../tables/t.xml" ends
    // as "xl/tables/t.xml". A ".." at the top has nothing to remove and is ignored.
    QStringList parts;
    for (const QString &p : joined.split(u'/')) {
        if (p.isEmpty() || p == u".")
            continue;
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << p;
    }
    return parts.join(u'/');
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name gives "_rels/.rels",
// which holds the relationships of the package itself.
QString relsPathOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + u"_rels/"_s + name + u".rels"_s;
}

// Excel writes characters XML cannot hold as _xHHHH_ (and a literal "_x" as _x005F_x).
QString unescapeText(const QString &s)
{
    if (!s.contains(u"_x"))
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        // An escape is seven characters long, so i + 6 must still be inside the string. After one
        // is decoded the scan moves past all seven: "_x005F_x000D_" becomes the literal "_x000D_"
        // and is not decoded again.
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = QStringView(s).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 7;
                continue;
            }
        }
        out += s.at(i++);
    }
    return out;
}

// "BC12" -> column 55, row 12; either is 0 when absent or malformed.
void parseReference(QByteArrayView ref, int &row, int &column)
{
    // Both are cleared first and set only at the very end, so each early return below reports a
    // malformed or too large reference as 0 and 0.
    row = 0;
    column = 0;
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < ref.size(); ++i) {
        const char ch = ref.at(i) >= 'a' && ref.at(i) <= 'z' ? char(ref.at(i) - 'a' + 'A') : ref.at(i);
        if (ch < 'A' || ch > 'Z')
            break;
        // Letters are digits 1 to 26 in base 26: "BC" goes from 2 to 2 * 26 + 3 = 55. Testing the
        // limit at each step also keeps a long run of letters from overflowing.
        c = c * 26 + (ch - 'A' + 1);
        if (c > kMaxColumns)
            return;
    }
    qint64 r = 0;
    for (qsizetype j = i; j < ref.size(); ++j) {
        const char ch = ref.at(j);
        if (ch < '0' || ch > '9')
            return;
        r = r * 10 + (ch - '0');
        if (r > kMaxRows)
            return;
    }
    // With one half absent only that half is 0: "BC" gives column 55 and row 0, "12" gives column
    // 0 and row 12.
    column = static_cast<int>(c);
    row = static_cast<int>(r);
}

// Day number of the 1900 system for an ISO date cell (t="d").
QVariant isoDateSerial(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
        else {
            // A time without a date becomes a fraction of a day, so 06:00 is 0.25. Text that is no
            // date or time at all is returned unchanged, which keeps the cell's content.
            const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
            if (!t.isValid())
                return text;
            return t.msecsSinceStartOfDay() / 86400000.0;
        }
    }
    // Counting from 30 December 1899 gives Excel's number from 1 March 1900 (61) onward. Earlier
    // days are one too high, since Excel counts a 29 February 1900 that did not exist: 28 February
    // comes out as 60 and is lowered to 59.
    static const QDate base(1899, 12, 30);
    qint64 days = base.daysTo(dt.date());
    if (days < 61)
        --days; // Excel's 29 Feb 1900
    return static_cast<double>(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// The parts of the zip package. Read with zlib directly: QuaZip carries its own
// copy of minizip's exported zip* functions, which take over libxlsxwriter's
// (through libminizip) in the same process and crash every export.
class Package
{
public:
    explicit Package(const QString &path) : m_file(path) {}

    // Has to succeed before read() or relations() can find anything, as both look parts up in the
    // directory loaded here.
    bool open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        return readDirectory();
    }

    // The bytes of a part (names compare without case); false when the package
    // has no such part or its data is damaged.
    bool read(const QString &part, QByteArray &out)
    {
        out.clear();
        const auto it = m_entries.constFind(part.toLower());
        if (it == m_entries.cend())
            return false;
        const Entry &e = *it;
        // Tested before any memory is reserved, because both sizes come straight from the file.
        if (e.size > kMaxPartSize || e.packedSize > kMaxPartSize)
            return false;
        // The local header is read only for its signature and for the lengths of its own name and
        // extra field, which may differ from those in the central directory. Sizes, method and
        // checksum are taken from the directory.
        uchar local[30];
        if (!m_file.seek(e.localOffset) || m_file.read(reinterpret_cast<char *>(local), 30) != 30 ||
            le32(local) != 0x04034b50)
            return false;
        const qint64 dataAt = e.localOffset + 30 + le16(local + 26) + le16(local + 28);
        if (!m_file.seek(dataAt))
            return false;
        const QByteArray packed = m_file.read(e.packedSize);
        if (packed.size() != e.packedSize)
            return false;
        if (e.method == 0) {
            out = packed;
        } else if (e.method == 8) {
            // The directory's size is used as the exact output size, so the whole part can be
            // unpacked by one inflate() call.
            out.resize(e.size);
            // Negative window bits select raw deflate data: zip entries carry no zlib header or
            // trailer.
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return false;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
            z.avail_in = static_cast<uInt>(packed.size());
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&z, Z_FINISH);
            // The count is taken before inflateEnd(), and inflateEnd() runs before the result is
            // tested, so the zlib state is released on failure too.
            const qint64 produced = static_cast<qint64>(z.total_out);
            inflateEnd(&z);
            if (rc != Z_STREAM_END || produced != e.size)
                return false;
        } else {
            return false; // other methods do not occur in workbooks
        }
        // The checksum covers the unpacked bytes and is tested for stored and deflated parts
        // alike.
        return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(out.constData()),
                     static_cast<uInt>(out.size())) == e.crc;
    }

    // Keyed by relationship id. A part without a readable relationships part gives an empty map,
    // which open() meets with its default part names.
    QHash<QString, Relation> relations(const QString &part)
    {
        QHash<QString, Relation> out;
        QByteArray data;
        if (!read(relsPathOf(part), data))
            return out;
        const QString base = folderOf(part);
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = x.attributes();
            // External targets lie outside the package, so they must not be resolved to part
            // names.
            if (a.value("TargetMode"_L1) == u"External")
                continue;
            out.insert(a.value("Id"_L1).toString(),
                       {a.value("Type"_L1).toString(), resolvePart(base, a.value("Target"_L1).toString())});
        }
        return out;
    }

private:
    // The limit fits in zlib's 32-bit uInt, so the size casts in read() lose nothing.
    static constexpr qint64 kMaxPartSize =
        1024LL * 1024 * 1024; // also keeps a damaged size from exhausting memory

    struct Entry
    {
        quint16 method = 0;
        quint32 crc = 0;
        qint64 packedSize = 0;
        qint64 size = 0;
        // Where the local header starts, not the data; read() works out the data position from it.
        qint64 localOffset = 0;
    };

    // Built byte by byte, so the result depends neither on the alignment of p nor on the byte
    // order of the machine.
    static quint16 le16(const uchar *p) { return static_cast<quint16>(p[0] | p[1] << 8); }
    static quint32 le32(const uchar *p) { return le16(p) | static_cast<quint32>(le16(p + 2)) << 16; }
    static quint64 le64(const uchar *p) { return le32(p) | static_cast<quint64>(le32(p + 4)) << 32; }

    // The central directory at the end of the file (zip64 for large packages).
    bool readDirectory()
    {
        const qint64 fileSize = m_file.size();
        // The end record takes 22 bytes and may be followed by a comment of up to 65535, so it has
        // to start within this tail.
        const qint64 tailSize = std::min<qint64>(fileSize, 22 + 65535);
        if (tailSize < 22 || !m_file.seek(fileSize - tailSize))
            return false;
        const QByteArray tail = m_file.read(tailSize);
        const auto *t = reinterpret_cast<const uchar *>(tail.constData());
        qint64 eocd = -1;
        // Searched from the back, so the signature nearest the end of the file is taken.
        for (qint64 i = tail.size() - 22; i >= 0; --i) {
            if (le32(t + i) == 0x06054b50) {
                eocd = i;
                break;
            }
        }
        if (eocd < 0)
            return false;
        quint64 count = le16(t + eocd + 10);
        quint64 dirSize = le32(t + eocd + 12);
        quint64 dirOffset = le32(t + eocd + 16);
        // In a zip64 package a 20-byte locator stands directly before the end record and gives the
        // position of the larger record. The count, size and offset there replace the 16-bit and
        // 32-bit ones.
        if (eocd >= 20 && le32(t + eocd - 20) == 0x07064b50) {
            uchar z64[56];
            if (!m_file.seek(static_cast<qint64>(le64(t + eocd - 20 + 8))) ||
                m_file.read(reinterpret_cast<char *>(z64), 56) != 56 || le32(z64) != 0x06064b50)
                return false;
            count = le64(z64 + 32);
            dirSize = le64(z64 + 40);
            dirOffset = le64(z64 + 48);
        }
        if (dirOffset + dirSize > static_cast<quint64>(fileSize) ||
            !m_file.seek(static_cast<qint64>(dirOffset)))
            return false;
        const QByteArray dir = m_file.read(static_cast<qint64>(dirSize));
        const auto *d = reinterpret_cast<const uchar *>(dir.constData());
        qint64 pos = 0;
        for (quint64 n = 0; n < count; ++n) {
            // The fixed part of an entry is 46 bytes and must be present before its fields are
            // read. A count larger than the real number of entries is stopped here as well.
            if (pos + 46 > dir.size() || le32(d + pos) != 0x02014b50)
                return false;
            const uchar *h = d + pos;
            Entry e;
            e.method = le16(h + 10);
            e.crc = le32(h + 16);
            quint64 packed = le32(h + 20);
            quint64 size = le32(h + 24);
            const int nameLen = le16(h + 28);
            const int extraLen = le16(h + 30);
            const int commentLen = le16(h + 32);
            quint64 offset = le32(h + 42);
            // Name, extra field and comment are checked together, so the pointers used below stay
            // inside dir.
            if (pos + 46 + nameLen + extraLen + commentLen > dir.size())
                return false;
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(h + 46), nameLen);
            // Zip64 extra field: the 64-bit values of those fields that are 0xFFFFFFFF, in this order.
            const uchar *x = h + 46 + nameLen;
            // Each extra record is a 2-byte id, a 2-byte length and then its data; records with
            // other ids are stepped over.
            for (int i = 0; i + 4 <= extraLen;) {
                const int id = le16(x + i);
                const int len = le16(x + i + 2);
                if (id == 0x0001) {
                    int at = i + 4;
                    // Takes eight bytes only for a field that is full of ones, so the order of the
                    // three calls matters. If only the offset is 0xFFFFFFFF, the first eight bytes
                    // belong to the offset.
                    auto take = [&](quint64 &field) {
                        if (field == 0xFFFFFFFFu && at + 8 <= i + 4 + len && at + 8 <= extraLen) {
                            field = le64(x + at);
                            at += 8;
                        }
                    };
                    take(size);
                    take(packed);
                    take(offset);
                }
                i += 4 + len;
            }
            if (packed > static_cast<quint64>(fileSize) || offset > static_cast<quint64>(fileSize))
                return false;
            e.packedSize = static_cast<qint64>(packed);
            // Cut down to one above the limit: the value then fits a signed number, and read()
            // still refuses the part.
            e.size = static_cast<qint64>(std::min<quint64>(size, kMaxPartSize + 1));
            e.localOffset = static_cast<qint64>(offset);
            // The lower-case key is what read() looks up. If a name occurs twice, the later entry
            // replaces the earlier one.
            m_entries.insert(name.toLower(), e);
            pos += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }

    QFile m_file;
    QHash<QString, Entry> m_entries; // by lower-case name
};

QString xmlError(const QXmlStreamReader &x, const QString &part)
{
    return u"%1 okunamadı (satır %2): %3"_s.arg(part).arg(x.lineNumber()).arg(x.errorString());
}

QString scanError(const XmlScanner &x, const QString &part)
{
    return u"%1 okunamadı (satır %2): %3"_s.arg(part).arg(x.lineNumber()).arg(x.errorString());
}

// The text of the <t> elements of an <si> or an inline <is>, also inside rich-text
// runs <r>; phonetic hints (<rPh>) are not part of the value. Call on each token
// between the start and the end of the <si> or <is>; false for a bad reference.
class RichText
{
public:
    bool take(XmlScanner &x, XmlScanner::Token t)
    {
        if (t == XmlScanner::StartElement) {
            // A counter, so that text stays excluded until the outermost <rPh> has closed.
            if (x.isNamed("rPh"))
                ++m_phonetic;
            else if (x.isNamed("t"))
                m_inText = m_phonetic == 0;
        } else if (t == XmlScanner::EndElement) {
            if (x.isNamed("rPh"))
                --m_phonetic;
            else if (x.isNamed("t"))
                m_inText = false;
        } else if (t == XmlScanner::Characters && m_inText) {
            return x.appendText(m_utf8);
        }
        return true;
    }
    // Decoded only when the item is complete, since an escape or a multi-byte character may have
    // arrived in several pieces.
    QString text() const { return unescapeText(QString::fromUtf8(m_utf8)); }
    void clear()
    {
        m_utf8.clear();
        m_inText = false;
        m_phonetic = 0;
    }

private:
    QByteArray m_utf8;
    bool m_inText = false;
    int m_phonetic = 0;
};

// Cells refer to a string by its position, so each <si> adds exactly one entry, even when its text
// is empty. Skipping an empty one would shift all later strings.
bool readSharedStrings(const QByteArray &data, QStringList &out, QString &error)
{
    XmlScanner x(data);
    RichText text;
    bool inItem = false;
    for (XmlScanner::Token t = x.next(); t != XmlScanner::EndDocument; t = x.next()) {
        if (t == XmlScanner::Invalid)
            break;
        if (t == XmlScanner::StartElement && x.isNamed("si")) {
            inItem = true;
            text.clear();
        } else if (t == XmlScanner::EndElement && x.isNamed("si")) {
            inItem = false;
            out << text.text();
        } else if (inItem && !text.take(x, t)) {
            break;
        }
    }
    if (x.hasError()) {
        error = scanError(x, u"Paylaşılan metinler"_s);
        return false;
    }
    return true;
}

void store(XlsxSheet &sheet, int row, int column, QVariant &&value)
{
    // Rows and columns count from 1. Empty values are not stored, so blank cells at the end do not
    // enlarge the sheet.
    if (row < 1 || column < 1 || !value.isValid())
        return;
    // Rows that were passed over become empty lists. This has to come before the reference below
    // is taken, because resizing may move the rows in memory.
    if (sheet.rows.size() < row)
        sheet.rows.resize(row);
    QVariantList &cells = sheet.rows[row - 1];
    if (cells.size() < column) {
        // Cells come in column order: room for as many as the widest row so far.
        cells.reserve(std::max(column, sheet.columnCount));
        cells.resize(column);
    }
    cells[column - 1] = std::move(value);
    sheet.columnCount = std::max(sheet.columnCount, column);
}

// A cell's value from its type (t), the text of its <v> and of its inline <is>.
QVariant cellValue(std::string_view type, QByteArrayView v, const RichText *inlineText, const QStringList &shared)
{
    // The value is an index into the shared strings. An index out of range or an empty string
    // gives no value, so the cell counts as blank.
    if (type == "s") {
        bool ok = false;
        const int i = v.trimmed().toInt(&ok);
        return ok && i >= 0 && i < shared.size() && !shared.at(i).isEmpty() ? QVariant(shared.at(i))
                                                                            : QVariant();
    }
    // An error such as #DIV/0! is kept as its text. Here surrounding spaces are part of the value,
    // unlike in the types below.
    if (type == "inlineStr" || type == "str" || type == "e") {
        const QString text = inlineText && type == "inlineStr" ? inlineText->text()
                                                               : unescapeText(QString::fromUtf8(v));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    const QByteArrayView t = v.trimmed();
    if (t.isEmpty())
        return {};
    if (type == "b")
        return t == "1" || t.toByteArray().toLower() == "true";
    if (type == "d")
        return isoDateSerial(QString::fromUtf8(t));
    // The number is read with '.' as the decimal point whatever the locale. Content that is no
    // number is kept as text.
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(QString::fromUtf8(t));
}

// Excel's built-in number formats that show dates and times (ids 27-36 and 50-58
// are the East Asian date forms).
XlsxNumberKind builtInKind(int id)
{
    // Built-in formats need not be spelled out in the styles part, so the id alone has to decide:
    // 14 is a date, 20 a time and 22 both. An id not listed counts as plain.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return XlsxNumberKind::Date;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47))
        return XlsxNumberKind::Time;
    if (id == 22)
        return XlsxNumberKind::DateTime;
    return XlsxNumberKind::Plain;
}

// The kinds of the cell formats (cellXfs) in index order, from their number formats.
QList<XlsxNumberKind> readStyleKinds(const QByteArray &data)
{
    QHash<int, XlsxNumberKind> custom;
    QList<XlsxNumberKind> kinds;
    QXmlStreamReader x(data);
    // <xf> elements also occur under cellStyleXfs. Counting those would shift the indexes that the
    // cells' s attributes refer to.
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs")
            inCellXfs = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == u"numFmt") {
            custom.insert(a.value("numFmtId"_L1).toInt(), XlsxReader::kindOfFormat(a.value("formatCode"_L1)));
        } else if (x.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && x.name() == u"xf") {
            const int id = a.value("numFmtId"_L1).toInt();
            // A format defined in the workbook wins over the built-in meaning of its id. This
            // relies on the numFmt elements coming before cellXfs, as the file format orders them.
            kinds << custom.value(id, builtInKind(id));
        }
    }
    // A damaged style part costs the date forms only, never the cells.
    return kinds;
}

// Walks the tokens once with flags for where it is: inside a cell, its value or its inline text.
// Type and style are noted at the start of a cell, text is gathered in between, and the value is
// built and stored only at the cell's end tag.
bool readWorksheet(const QByteArray &data, const QStringList &shared, const QList<XlsxNumberKind> &styleKinds,
                   XlsxSheet &sheet, QString &error)
{
    XmlScanner x(data);
    int row = 0;    // current row
    int column = 0; // last cell's column in the row
    // The cell being read: its type and number kind, the text of its <v> and <is>.
    bool inCell = false;
    // A view of the attribute's bytes, not a copy. It is used at the end of the cell, after
    // further next() calls, so those bytes must still be valid then.
    std::string_view type;
    XlsxNumberKind kind = XlsxNumberKind::Plain;
    QByteArray v;
    bool inValue = false;
    RichText inlineText;
    bool hasInline = false;
    bool inInline = false;
    for (XmlScanner::Token t = x.next(); t != XmlScanner::EndDocument; t = x.next()) {
        if (t == XmlScanner::Invalid)
            break;
        // Everything up to </is> belongs to the inline text, so no token inside it reaches the row
        // and cell handling below.
        if (inInline && !(t == XmlScanner::EndElement && x.isNamed("is"))) {
            if (!inlineText.take(x, t))
                break;
            continue;
        }
        // Text outside <v>, such as that of a formula, is ignored.
        if (t == XmlScanner::Characters) {
            if (inValue && !x.appendText(v))
                break;
            continue;
        }
        if (t == XmlScanner::StartElement) {
            if (!inCell && x.isNamed("row")) {
                // Rows and cells may leave out their numbers: then they follow the previous one.
                bool ok = false;
                const int r = x.attribute("r").toInt(&ok);
                row = ok && r >= 1 ? r : row + 1;
                column = 0;
            } else if (!inCell && x.isNamed("c")) {
                int r = 0, c = 0;
                const QByteArrayView ref = x.attribute("r");
                if (!ref.isEmpty())
                    parseReference(ref, r, c);
                // A row number in the cell's own reference overrides the one from the <row>
                // element, and rows without a number continue from it.
                if (r >= 1)
                    row = r;
                // A cell without a usable column follows the previous one; as column restarts at 0
                // with each row, the first such cell lands in column 1.
                column = c >= 1 ? c : column + 1;
                bool styled = false;
                const int style = x.attribute("s").toInt(&styled);
                const QByteArrayView t = x.attribute("t");
                type = std::string_view(t.data(), static_cast<size_t>(t.size()));
                // The kind is looked up only for types that can hold a number. A text cell with a
                // date format stays Plain.
                kind = styled && style >= 0 && style < styleKinds.size() &&
                               (type.empty() || type == "n" || type == "d")
                           ? styleKinds.at(style)
                           : XlsxNumberKind::Plain;
                inCell = true;
                v.clear();
                inlineText.clear();
                hasInline = false;
            } else if (inCell && x.isNamed("v")) {
                inValue = true;
            } else if (inCell && x.isNamed("is")) {
                inInline = hasInline = true;
            }
        } else if (t == XmlScanner::EndElement) {
            if (x.isNamed("v")) {
                inValue = false;
            } else if (x.isNamed("is")) {
                inInline = false;
            } else if (inCell && x.isNamed("c")) {
                inCell = false;
                QVariant value = cellValue(type, v, hasInline ? &inlineText : nullptr, shared);
                // Needed although references are already limited: a number from the <row> element,
                // or one reached by counting on, is not, and store() would grow the sheet to
                // whatever it is given.
                if (row <= kMaxRows && column <= kMaxColumns) {
                    // The key is the zero-based cell position: B3 gives 2 * 16384 + 1 = 32769.
                    // Only doubles are recorded, so a date cell whose content stayed text has no
                    // kind.
                    if (kind != XlsxNumberKind::Plain && value.typeId() == QMetaType::Double)
                        sheet.numberKinds.insert(qint64(row - 1) * kMaxColumns + (column - 1), kind);
                    store(sheet, row, column, std::move(value));
                }
            }
        }
    }
    if (x.hasError()) {
        error = scanError(x, u"\"%1\" sayfası"_s.arg(sheet.name));
        return false;
    }
    return true;
}

} // namespace

bool XlsxReader::open(const QString &path, int worksheetLimit)
{
    // Results of an earlier call go first, so one reader can open several files in turn.
    m_sheets.clear();
    m_error.clear();
    m_date1904 = false;
    auto fail = [&](const QString &why) {
        m_sheets.clear();
        m_error = u"Excel dosyası okunamadı: %1\n%2"_s.arg(QDir::toNativeSeparators(path), why);
        return false;
    };

    Package pkg(path);
    if (!pkg.open())
        return fail(u"Dosya açılamadı ya da bir .xlsx (zip) dosyası değil."_s);

    // The usual name, used when the package's relationships do not name a workbook part.
    QString workbookPart = u"xl/workbook.xml"_s;
    for (const Relation &r : pkg.relations(QString())) {
        if (r.type.endsWith(u"/officeDocument"))
            workbookPart = r.target;
    }
    QByteArray data;
    if (!pkg.read(workbookPart, data))
        return fail(u"Çalışma kitabı bölümü (%1) yok."_s.arg(workbookPart));

    struct SheetEntry
    {
        QString name;
        QString relId;
    };
    QList<SheetEntry> entries;
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"workbookPr") {
                const QXmlStreamAttributes attrs = x.attributes();
                const QStringView v = attrs.value("date1904"_L1);
                m_date1904 = v == u"1" || v == u"true";
            } else if (x.name() == u"sheet") {
                SheetEntry e;
                // The relationship id is told from plain attributes by having a namespace,
                // whatever prefix the file uses for it.
                for (const QXmlStreamAttribute &a : x.attributes()) {
                    if (a.name() == u"name" && a.namespaceUri().isEmpty())
                        e.name = a.value().toString();
                    else if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        e.relId = a.value().toString();
                }
                entries << e;
            }
        }
        if (x.hasError())
            return fail(xmlError(x, u"Çalışma kitabı"_s));
    }

    const QHash<QString, Relation> rels = pkg.relations(workbookPart);
    QStringList shared;
    // The usual name beside the workbook, replaced when a relationship names another part.
    QString sharedPart = resolvePart(folderOf(workbookPart), u"sharedStrings.xml"_s);
    for (const Relation &r : rels) {
        if (r.type.endsWith(u"/sharedStrings"))
            sharedPart = r.target;
    }
    // A workbook without this part is still read: shared stays empty, and cells that point into it
    // get no value. A part that is there but holds broken XML fails the whole open.
    if (pkg.read(sharedPart, data)) {
        QString why;
        if (!readSharedStrings(data, shared, why))
            return fail(why);
    }
    QList<XlsxNumberKind> styleKinds;
    // Without a styles part the list stays empty and numbers are reported as Plain.
    for (const Relation &r : rels) {
        if (r.type.endsWith(u"/styles") && pkg.read(r.target, data))
            styleKinds = readStyleKinds(data);
    }

    for (const SheetEntry &e : std::as_const(entries)) {
        XlsxSheet sheet;
        sheet.name = e.name;
        const auto rel = rels.constFind(e.relId);
        // Chart sheets and other kinds keep their place in the order, without cells.
        sheet.isWorksheet = rel != rels.cend() && rel->type.endsWith(u"/worksheet");
        if (sheet.isWorksheet && (worksheetLimit < 0 || worksheetLimit-- > 0)) {
            // A worksheet that the workbook lists but whose part cannot be read is an error, so it
            // does not pass for an empty sheet.
            if (!pkg.read(rel->target, data))
                return fail(u"\"%1\" sayfasının bölümü (%2) okunamadı."_s.arg(e.name, rel->target));
            QString why;
            if (!readWorksheet(data, shared, styleKinds, sheet, why))
                return fail(why);
        }
        m_sheets << sheet;
    }
    if (m_sheets.isEmpty())
        return fail(u"Çalışma kitabında sayfa yok."_s);
    return true;
}

// In workbook order; the position in this list is the sheet index that the other queries take.
QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const XlsxSheet &s : m_sheets)
        names << s.name;
    return names;
}

// The number of the last row that holds a value, not a count of filled rows. An unknown sheet
// gives 0.
int XlsxReader::rowCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? static_cast<int>(m_sheets.at(sheet).rows.size()) : 0;
}

int XlsxReader::columnCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets.at(sheet).columnCount : 0;
}

// The sheet counts from 0, row and column from 1, as in store(). A position outside the data gives
// an invalid QVariant, the same as a blank cell.
QVariant XlsxReader::cell(int sheet, int row, int column) const
{
    if (sheet < 0 || sheet >= m_sheets.size() || row < 1 || column < 1)
        return {};
    const QList<QVariantList> &rows = m_sheets.at(sheet).rows;
    if (row > rows.size())
        return {};
    const QVariantList &cells = rows.at(row - 1);
    // Each row is only as long as its last filled cell, so the column is checked against this row
    // and not against the sheet's width.
    return column <= cells.size() ? cells.at(column - 1) : QVariant();
}

XlsxNumberKind XlsxReader::numberKind(int sheet, int row, int column) const
{
    // The upper limits keep keys from running into the next row: column 16385 of row 1 would have
    // the same key as A2.
    if (sheet < 0 || sheet >= m_sheets.size() || row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns)
        return XlsxNumberKind::Plain;
    return m_sheets.at(sheet).numberKinds.value(qint64(row - 1) * kMaxColumns + (column - 1),
                                                XlsxNumberKind::Plain);
}

XlsxNumberKind XlsxReader::kindOfFormat(QStringView formatCode)
{
    // The first section (positive numbers) decides. Quoted text, escaped and padding
    // characters and bracketed parts ("[Red]", "[$-41F]") are no date parts; only
    // the elapsed-time brackets "[h]", "[mm]", "[ss]" are.
    bool date = false;
    bool time = false;
    bool month = false; // an "m" that is no minute after an hour or before seconds
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i).toLower();
        if (c == u';')
            break;
        // A quoted part is skipped as a whole. Without a closing quote the scan stops, and what
        // was found so far decides.
        if (c == u'"') {
            const qsizetype end = formatCode.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Steps over the character that follows, so the "d" in "\d" is not taken for a day.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = formatCode.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inside = formatCode.mid(i + 1, end - i - 1).toString().toLower();
            // The count equals the length only when the brackets hold one letter repeated: "[hh]"
            // passes, while "[Red]" does not.
            if (!inside.isEmpty() && (inside.count(u'h') == inside.size() || inside.count(u'm') == inside.size() ||
                                      inside.count(u's') == inside.size()))
                time = true;
            i = end;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // Decided after the scan, because an "m" can come before the letter that explains it: "mm:ss"
    // is a time, "mmm" alone a date. In "dd.mm.yyyy hh:mm" the day and year already make it a
    // date.
    if (month && !time)
        date = true;
    if (date && time)
        return XlsxNumberKind::DateTime;
    if (date)
        return XlsxNumberKind::Date;
    return time ? XlsxNumberKind::Time : XlsxNumberKind::Plain;
}

// Takes serials of the 1900 system; being static, it does not see a workbook's 1904 setting.
QDate XlsxReader::excelDate(double serial)
{
    // 2958465 is 31 December 9999, Excel's last day.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return {};
    // The time of day is dropped: 61.75 counts as day 61.
    const auto day = static_cast<qint64>(std::floor(serial));
    // Serial 60 is Excel's 29 February 1900, for which there is no date to return.
    if (day == 60)
        return {};
    static const QDate base(1899, 12, 31);
    // Serial 1 is 1 January 1900. Past 60 one day is taken off for the day that did not exist, so
    // 61 adds 60 days and gives 1 March 1900.
    return base.addDays(day < 60 ? day : day - 1);
}

} // namespace kv
