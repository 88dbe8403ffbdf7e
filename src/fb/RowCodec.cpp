/*
 * Packs a row into one byte string and reads it back, as a whole or one column at a time. encode
 * appends the values one behind the other, each led by its tag; the row stores neither a column
 * count nor offsets, so valueAt has to skip its way from the start. appendValue, read and skip
 * must therefore agree on the size of every tag's data. Numbers are stored in the machine's own
 * byte order.
 */
#include "fb/RowCodec.h"

#include "fb/Blob.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace fb::rowcodec {

namespace {

// Day 0 of the stored dates; earlier dates become negative counts, which is why the field is
// signed.
const QDate kEpoch(1858, 11, 17);

template <typename T> void put(QByteArray &out, T v) { out.append(reinterpret_cast<const char *>(&v), sizeof(T)); }

template <typename T> T get(const char *&p)
{
    T v;
    // The value sits behind a one-byte tag, so its address may be unaligned; memcpy copes with
    // that where a cast pointer might not.
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// Undoes appendVarint. The bytes must hold a complete varint, since only a byte with a clear high
// bit ends the loop.
quint32 readVarint(const char *&p)
{
    quint32 v = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= static_cast<quint32>(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

} // namespace

void appendVarint(QByteArray &out, quint32 v)
{
    // Seven bits per byte, lowest group first, the high bit saying that more follows. 300 becomes
    // AC 02: 44 with the high bit set, then 2. Lengths up to 127 take one byte.
    while (v >= 0x80) {
        out.append(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(static_cast<char>(v));
}

void appendText(QByteArray &out, const char *utf8, qsizetype len, bool binary)
{
    out.append(binary ? Bytes : Text);
    appendVarint(out, static_cast<quint32>(len));
    out.append(utf8, len);
}

void appendValue(QByteArray &out, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        out.append(NullTag);
        return;
    }
    switch (v.typeId()) {
    // Values come back in the type of their tag, not in the original one: a short is read as an
    // int, a float as a double.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        out.append(Int32);
        put<qint32>(out, v.toInt());
        return;
    // Unsigned 32-bit values go here too, because those above 2147483647 do not fit Int32.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        out.append(Int64);
        put<qint64>(out, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.append(Double);
        put<double>(out, v.toDouble());
        return;
    case QMetaType::Bool:
        out.append(v.toBool() ? TrueTag : FalseTag);
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        appendText(out, b.constData(), b.size(), true);
        return;
    }
    case QMetaType::QDate:
        out.append(Date);
        put<qint32>(out, static_cast<qint32>(kEpoch.daysTo(v.toDate())));
        return;
    case QMetaType::QTime:
        out.append(Time);
        put<qint32>(out, v.toTime().msecsSinceStartOfDay());
        return;
    case QMetaType::QDateTime: {
        // Date and clock time are stored without a time zone; read() builds a local time from
        // them.
        const QDateTime dt = v.toDateTime();
        out.append(DateTime);
        put<qint32>(out, static_cast<qint32>(kEpoch.daysTo(dt.date())));
        put<qint32>(out, dt.time().msecsSinceStartOfDay());
        return;
    }
    default:
        break;
    }
    // The id of a registered type is assigned at run time and cannot be a case label, hence the
    // test after the switch.
    if (v.typeId() == qMetaTypeId<BlobId>()) {
        const BlobId b = v.value<BlobId>();
        out.append(Blob);
        put<quint32>(out, b.high);
        put<quint32>(out, b.low);
        put<qint16>(out, b.subType);
        return;
    }
    // Any other type is stored as its string form and comes back as a QString.
    const QByteArray u = v.toString().toUtf8();
    appendText(out, u.constData(), u.size(), false);
}

QByteArray encode(const QVariantList &values)
{
    QByteArray out;
    out.reserve(values.size() * 4);
    for (const QVariant &v : values)
        appendValue(out, v);
    return out;
}

QVariant read(const char *&p)
{
    const char tag = *p++;
    switch (tag) {
    case NullTag:
        return {};
    case Int32:
        return get<qint32>(p);
    case Int64:
        return get<qint64>(p);
    case Double:
        return get<double>(p);
    case Text: {
        const quint32 len = readVarint(p);
        const QString s = QString::fromUtf8(p, static_cast<qsizetype>(len));
        p += len;
        return s;
    }
    case Bytes: {
        const quint32 len = readVarint(p);
        const QByteArray b(p, static_cast<qsizetype>(len));
        p += len;
        return b;
    }
    case Date:
        return kEpoch.addDays(get<qint32>(p));
    case Time:
        return QTime::fromMSecsSinceStartOfDay(get<qint32>(p));
    case DateTime: {
        // The date is read in a statement of its own because the order in which arguments are
        // evaluated is not fixed: with both reads in one call, the time could be taken from the
        // date's bytes.
        const QDate d = kEpoch.addDays(get<qint32>(p));
        return QDateTime(d, QTime::fromMSecsSinceStartOfDay(get<qint32>(p)));
    }
    case FalseTag:
        return false;
    case TrueTag:
        return true;
    case Blob: {
        BlobId b;
        b.high = get<quint32>(p);
        b.low = get<quint32>(p);
        b.subType = get<qint16>(p);
        return QVariant::fromValue(b);
    }
    default:
        return {};
    }
}

void skip(const char *&p)
{
    const char tag = *p++;
    switch (tag) {
    case Int32:
    case Date:
    case Time:
        p += 4;
        return;
    case Int64:
    case Double:
    case DateTime:
        p += 8;
        return;
    case Text:
    case Bytes: {
        const quint32 len = readVarint(p);
        p += len;
        return;
    }
    case Blob:
        // Two 4-byte halves and the 2-byte sub type, written one by one and so without padding.
        p += 10;
        return;
    // Null, false and true consist of the tag alone, which has already been passed.
    default:
        return;
    }
}

QVariant valueAt(const QByteArray &row, int column)
{
    const char *p = row.constData();
    const char *end = p + row.size();
    for (int i = 0; i < column && p < end; ++i)
        skip(p);
    // A column beyond the end of the row gives an invalid QVariant.
    return p < end ? read(p) : QVariant();
}

QVariantList decode(const QByteArray &row, int columns)
{
    QVariantList out;
    out.reserve(columns);
    const char *p = row.constData();
    const char *end = p + row.size();
    // A short row is filled up with invalid values, so a caller can index every requested column.
    for (int i = 0; i < columns; ++i)
        out << (p < end ? read(p) : QVariant());
    return out;
}

} // namespace fb::rowcodec
