/*
 * Decodes tagged binary property streams into a tree of values, and builds the one-property
 * streams that hold pictures and rich text. Reader goes through the bytes once, front to back; its
 * failure flag stays set once raised, so a run of reads can be checked at its end, and
 * readProperties() turns it into nullopt. The picture and rich text functions sit on top: they
 * look up a binary property by name, then find an image by its signature rather than by the class
 * name stored with it. The writers produce the form that the matching readers take apart.
 */
#include "report/DelphiStream.h"

#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kv::report::delphi {

namespace {

// Lists and collections are read by recursion, so this bounds the stack that deeply nested data
// can use. collectStrings() stops at the same depth.
constexpr int MaxDepth = 64;

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    bool failed() const { return m_failed; }

    // The 0 returned at the end of the data is also a valid byte, so callers tell the two apart by
    // m_failed.
    quint8 byte()
    {
        if (!need(1))
            return 0;
        return static_cast<quint8>(m_data.at(m_pos++));
    }
    // All or nothing: when fewer than n bytes are left, the result is empty and the reader fails,
    // rather than handing out a shorter piece.
    QByteArray take(qint64 n)
    {
        if (n < 0 || !need(n))
            return {};
        const QByteArray out = m_data.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return out;
    }
    template <typename T> T number()
    {
        const QByteArray b = take(sizeof(T));
        // Without this check a short read would make the conversion below run past the end of b.
        if (b.size() != qsizetype(sizeof(T)))
            return T{};
        return qFromLittleEndian<T>(b.constData());
    }
    QString shortString()
    {
        const quint8 n = byte();
        return ansi(take(n));
    }

    // Reads name and value pairs up to a zero byte. The bytes 03 'T' 'o' 'p' 02 05 give the
    // property "Top" with the Int8 value 5. A name starts with its length, so a zero in that place
    // cannot be a name and serves as the terminator.
    bool readProperties(Properties &out, int depth)
    {
        if (depth > MaxDepth)
            return fail();
        while (!atEnd() && !m_failed) {
            if (static_cast<quint8>(m_data.at(m_pos)) == 0) {
                ++m_pos;
                return true;
            }
            const QString name = shortString();
            if (m_failed || name.isEmpty())
                return fail();
            Value v;
            if (!readValue(v, depth + 1))
                return false;
            out.emplace_back(name, std::move(v));
        }
        // Running out of data without a terminator is accepted here, which lets a stream of a
        // single property go without one. A collection item cut off this way still fails, because
        // the loop in readValue() then finds itself at the end of the data.
        return !m_failed;
    }

private:
    static QString ansi(const QByteArray &b)
    {
        QStringDecoder dec("windows-1252");
        // The Windows-1252 decoder is not there in every Qt setup; Latin-1 then stands in, which
        // differs only for bytes 0x80 to 0x9F.
        return dec.isValid() ? QString(dec(b)) : QString::fromLatin1(b);
    }
    bool need(qint64 n)
    {
        // Compared with what is left rather than as m_pos + n, a sum that could overflow for a
        // very large n.
        if (m_failed || n > m_data.size() - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }
    bool fail()
    {
        m_failed = true;
        return false;
    }

    // Reads one type byte and the data that belongs to it. Each case either fills the field of
    // Value that suits its type or, for nested types, calls back into this method or
    // readProperties() one level deeper.
    bool readValue(Value &v, int depth)
    {
        if (depth > MaxDepth)
            return fail();
        v.type = static_cast<Value::Type>(byte());
        if (m_failed)
            return false;
        switch (v.type) {
        // These four have no data after the type byte; the type itself is the value.
        case Value::Null:
        case Value::Nil:
        case Value::False:
        case Value::True:
            return true;
        case Value::List:
            while (!m_failed) {
                if (atEnd())
                    return fail();
                // A zero byte closes the list. It is also the code of Null, so a Null cannot be an
                // item of a list.
                if (static_cast<quint8>(m_data.at(m_pos)) == 0) {
                    ++m_pos;
                    return true;
                }
                Value item;
                if (!readValue(item, depth + 1))
                    return false;
                v.list.push_back(std::move(item));
            }
            return false;
        case Value::Int8:
            v.integer = static_cast<qint8>(byte());
            break;
        case Value::Int16:
            v.integer = number<qint16>();
            break;
        case Value::Int32:
            v.integer = number<qint32>();
            break;
        case Value::Int64:
            v.integer = number<qint64>();
            break;
        case Value::Extended:
            // Kept as its ten raw bytes and not converted, so number stays 0 for this type.
            v.bytes = take(10);
            break;
        case Value::Single: {
            // Read as an integer first to get the byte order right; the bits are then copied
            // unchanged into the float.
            const quint32 bits = number<quint32>();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v.number = f;
            break;
        }
        case Value::Double:
        case Value::Date: {
            const quint64 bits = number<quint64>();
            std::memcpy(&v.number, &bits, sizeof v.number);
            break;
        }
        case Value::Currency:
            // Stored as a whole number of ten-thousandths: 12345 becomes 1.2345.
            v.number = double(number<qint64>()) / 10000.0;
            break;
        case Value::String:
        case Value::Ident:
            v.text = shortString();
            break;
        case Value::LString:
            v.text = ansi(take(number<qint32>()));
            break;
        case Value::Utf8String:
            v.text = QString::fromUtf8(take(number<qint32>()));
            break;
        case Value::WString: {
            // The length counts 16-bit units, so 3 means 6 bytes. It is widened to 64 bits before
            // doubling, which a 32-bit value could overflow.
            const qint64 chars = number<qint32>();
            const QByteArray raw = take(chars * 2);
            v.text = QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
            break;
        }
        case Value::Binary:
            v.bytes = take(number<qint32>());
            break;
        case Value::Set: {
            QStringList members;
            // Member names follow one another until an empty one, a lone zero length byte. That
            // byte is also what a failed read looks like, hence the check of m_failed first.
            for (;;) {
                const QString m = shortString();
                if (m_failed)
                    return false;
                if (m.isEmpty())
                    break;
                members << m;
            }
            v.text = members.join(u',');
            break;
        }
        case Value::Collection:
            // Each item is an optional integer, a List byte and then properties up to their own
            // zero; another zero closes the collection. After the type byte, 01 03 'T' 'o' 'p' 02
            // 05 00 00 is thus one item with Top = 5: the first zero ends the item, the second the
            // collection.
            while (!m_failed) {
                if (atEnd())
                    return fail();
                quint8 t = static_cast<quint8>(m_data.at(m_pos));
                if (t == 0) {
                    ++m_pos;
                    return true;
                }
                if (t == Value::Int8 || t == Value::Int16 || t == Value::Int32) {
                    Value order; // the item's index, not needed
                    if (!readValue(order, depth + 1))
                        return false;
                    // 0xFF is not a List byte, so data that ends after the index fails at the
                    // check below.
                    t = atEnd() ? 0xFF : static_cast<quint8>(m_data.at(m_pos));
                }
                if (t != Value::List)
                    return fail();
                ++m_pos;
                Properties item;
                if (!readProperties(item, depth + 1))
                    return false;
                v.items.push_back(std::move(item));
            }
            return false;
        default:
            return fail();
        }
        return !m_failed;
    }

    // Held by reference: the byte array has to outlive the Reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// Adds the value's own text first, then what its list and collection items hold. Identifiers count
// as strings too, and a set gives one string with its members joined.
void collectStrings(const Value &v, QStringList &out, int depth = 0)
{
    if (depth > MaxDepth)
        return;
    if (!v.text.isEmpty())
        out << v.text;
    for (const Value &item : v.list)
        collectStrings(item, out, depth + 1);
    for (const Properties &props : v.items)
        for (const auto &p : props)
            collectStrings(p.second, out, depth + 1);
}

QByteArray binaryProperty(const QByteArray &propData, const QString &name)
{
    // A stream that cannot be read gives the same empty result as one without the property.
    const auto props = readProperties(propData);
    if (!props)
        return {};
    // A property of the right name but another type is passed over, and the search goes on.
    for (const auto &p : *props)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0 && p.second.type == Value::Binary)
            return p.second.bytes;
    return {};
}

bool startsWith(const QByteArray &data, qsizetype at, const char *sig, qsizetype len)
{
    return data.size() >= at + len && std::memcmp(data.constData() + at, sig, size_t(len)) == 0;
}

// Whether an image file (PNG, JPEG, GIF, BMP, enhanced or placeable metafile)
// starts at this point of data.
bool imageAt(const QByteArray &data, qsizetype at)
{
    if (startsWith(data, at, "\x89PNG\r\n\x1A\n", 8) || startsWith(data, at, "\xFF\xD8\xFF", 3) ||
        startsWith(data, at, "GIF87a", 6) || startsWith(data, at, "GIF89a", 6) ||
        startsWith(data, at, "\xD7\xCD\xC6\x9A", 4))
        return true;
    if (startsWith(data, at, "BM", 2) && data.size() >= at + 18) {
        // "BM" alone is too common: the info header's size must be one the format knows.
        const quint32 header = qFromLittleEndian<quint32>(data.constData() + at + 14);
        return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
               header == 108 || header == 124;
    }
    // EMF: the header record (type 1) with its signature 40 bytes in.
    return startsWith(data, at, "\x01\0\0\0", 4) && startsWith(data, at + 40, " EMF", 4);
}

// Where an image file starts in a graphic's own data: component libraries put sizes,
// flags or names of their own in front of it; -1 when no known image is found.
qsizetype imageStart(const QByteArray &data)
{
    // Only the first 256 positions are tried, which covers a short prefix and keeps a chance match
    // deep inside other data from passing for the start of an image.
    constexpr qsizetype Window = 256;
    for (qsizetype at = 0; at < qMin(data.size(), Window); ++at)
        if (imageAt(data, at))
            return at;
    return -1;
}

} // namespace

// Bytes after the terminating zero are ignored; a failure anywhere before it discards the
// properties already read.
std::optional<Properties> readProperties(const QByteArray &data)
{
    Reader r(data);
    Properties props;
    if (!r.readProperties(props, 0) || r.failed())
        return std::nullopt;
    return props;
}

// For the name "Data" and three bytes this gives 04 "Data" 0A 03 00 00 00 and then the bytes. No
// terminator follows, since readProperties() accepts the end of the data in its place.
QByteArray writeBinaryProperty(const QString &name, const QByteArray &bytes)
{
    QByteArray out;
    // The length goes into a single byte, so a longer name is cut at 255 characters.
    const QByteArray n = name.toLatin1().left(255);
    out += char(n.size());
    out += n;
    out += char(Value::Binary);
    char len[4];
    qToLittleEndian<qint32>(qint32(bytes.size()), len);
    out.append(len, 4);
    out += bytes;
    return out;
}

QByteArray pictureFromPropData(const QByteArray &propData)
{
    const QByteArray data = binaryProperty(propData, u"Data"_s);
    if (data.isEmpty()) {
        // The cross-platform flavour names the property after the bitmap's format.
        const auto props = readProperties(propData);
        if (props)
            for (const auto &p : *props)
                if (p.second.type == Value::Binary && imageStart(p.second.bytes) == 0)
                    return p.second.bytes;
        return {};
    }
    // A short string with the graphic's class name comes first; whatever the class, the
    // picture is known by its content.
    const int n = static_cast<quint8>(data.at(0));
    // With 10 and "TPNGObject" in front, the graphic's own data starts at byte 11.
    const QByteArray graphic = data.mid(1 + n);
    // The search also steps over the four size bytes that pictureToPropData() puts before JPEG and
    // bitmap data.
    const qsizetype start = imageStart(graphic);
    if (start >= 0)
        return graphic.mid(start);
    // Perhaps there was no class name and the first byte already belonged to the image, so the
    // search is repeated from the start. If that finds nothing either, the data after the supposed
    // name is returned as it is.
    const qsizetype whole = imageStart(data);
    if (whole >= 0)
        return data.mid(whole);
    return graphic;
}

QString pictureClassName(const QByteArray &propData)
{
    const QByteArray data = binaryProperty(propData, u"Data"_s);
    if (data.isEmpty())
        return {};
    const int n = static_cast<quint8>(data.at(0));
    const QByteArray name = data.mid(1, n);
    // Data that starts directly with an image has no name; its first byte would be taken for a
    // length. The name therefore counts only if it is complete and made of letters, digits, '_'
    // and '.'.
    const bool plain = name.size() == n && std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                  c == '_' || c == '.';
                       });
    return plain ? QString::fromLatin1(name) : QString();
}

// Chooses the class name from the image's signature, with TPNGObject for whatever is not JPEG,
// bitmap or GIF. The result is the name's length, the name, the size where the class needs one,
// and the image.
QByteArray pictureToPropData(const QByteArray &image)
{
    if (image.isEmpty())
        return {};
    QByteArray className;
    QByteArray body = image;
    if (startsWith(image, 0, "\xFF\xD8\xFF", 3))
        className = "TJPEGImage";
    else if (startsWith(image, 0, "BM", 2))
        className = "TBitmap";
    else if (startsWith(image, 0, "GIF8", 4))
        className = "TGIFImage";
    else
        className = "TPNGObject";
    if (className == "TJPEGImage" || className == "TBitmap") {
        // These graphics write their size before their data.
        char len[4];
        qToLittleEndian<qint32>(qint32(image.size()), len);
        body = QByteArray(len, 4) + image;
    }
    QByteArray data;
    data += char(className.size());
    data += className;
    data += body;
    return writeBinaryProperty(u"Data"_s, data);
}

QByteArray bitmapToPropData(const QByteArray &image)
{
    if (image.isEmpty())
        return {};
    // The property name takes the place of the class name, and the image follows without a size,
    // as the second branch of pictureFromPropData() expects.
    const char *format = startsWith(image, 0, "\xFF\xD8\xFF", 3) ? "JPEG"
                         : startsWith(image, 0, "BM", 2)         ? "BMP"
                         : startsWith(image, 0, "GIF8", 4)       ? "GIF"
                                                                 : "PNG";
    return writeBinaryProperty(QString::fromLatin1(format), image);
}

QByteArray richTextFromPropData(const QByteArray &propData)
{
    QByteArray rtf = binaryProperty(propData, u"RichEdit"_s);
    // Strips the closing zero that richTextToPropData() adds, and further ones if there are more.
    while (rtf.endsWith('\0'))
        rtf.chop(1);
    return rtf;
}

QByteArray richTextToPropData(const QByteArray &rtf)
{
    if (rtf.isEmpty())
        return {};
    return writeBinaryProperty(u"RichEdit"_s, rtf + '\0');
}

QStringList strings(const Properties &props, const QString &property)
{
    QStringList out;
    // Does not stop at the first match: if the property occurs more than once, the strings of each
    // are added in stream order.
    for (const auto &p : props)
        if (p.first.compare(property, Qt::CaseInsensitive) == 0)
            collectStrings(p.second, out);
    return out;
}

} // namespace kv::report::delphi
