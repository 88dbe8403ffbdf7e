/*
 * Runs one SQL statement with named parameters against a Firebird connection and turns the result
 * rows into QVariants or a compact byte form. Setting the SQL only parses it; the first run
 * prepares it, reusing a handle kept by the attachment when there is one, and records the column
 * layout. Each run then encodes the parameter values into a fresh input message, and rows arrive
 * in one shared output buffer that the next row overwrites. That buffer is decoded into m_row or
 * appended raw by encodeRow. Handles are tied to the connection generation they were prepared on,
 * which decides whether they are kept or freed.
 */
#include "fb/Statement.h"

#include "fb/Attachment.h"
#include "fb/Blob.h"
#include "fb/Client.h"
#include "fb/RowCodec.h"
#include "fb/SqlParams.h"
#include "fb/Transaction.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstring>
#include <ibase.h>

using namespace Qt::StringLiterals;

namespace fb {

namespace {

constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// Compared with the size in bytes after UTF-8 encoding, not with the number of characters.
constexpr int kMaxVarchar = 32765;
// Day 0 of Firebird's date format: 1858-11-18 is encoded as 1, and earlier dates are negative.
const QDate kFbEpoch(1858, 11, 17);

ISC_DATE encodeDate(const QDate &d) { return static_cast<ISC_DATE>(kFbEpoch.daysTo(d)); }
// ISC_TIME counts ten-thousandths of a second, so 00:00:01.500 is 1500 ms and is stored as 15000.
// Decoding divides by 10 and drops what is finer than a millisecond.
ISC_TIME encodeTime(const QTime &t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10u; }
QDate decodeDate(ISC_DATE d) { return kFbEpoch.addDays(d); }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10u)); }

// Copies through memcpy because a message buffer is plain bytes; reading through a cast pointer
// would depend on alignment and break aliasing rules.
template <typename T> T readAt(const unsigned char *buf, unsigned off)
{
    T v;
    std::memcpy(&v, buf + off, sizeof(T));
    return v;
}

template <typename T> void writeAt(unsigned char *buf, unsigned off, const T &v)
{
    std::memcpy(buf + off, &v, sizeof(T));
}

// Bool is left out on purpose of the list, since buildInput encodes it according to the target
// column.
bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// One input parameter: the type it is sent as and its encoded bytes.
struct InValue
{
    bool isNull = true;
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    QByteArray bytes; // the value as stored in the message (text without the length word)
};

// Releases the input metadata built for one execution.
struct MetaGuard
{
    // Filled by buildInput, which hands over its reference. Stays null for a statement without
    // parameters.
    Firebird::IMessageMetadata *meta = nullptr;
    ~MetaGuard()
    {
        if (meta)
            meta->release();
    }
};

} // namespace

bool ColumnInfo::isBlob() const { return type == SQL_BLOB; }

// Only parses the text; nothing is prepared until a run or plan() needs it.
Statement::Statement(Attachment &att, Transaction &tr, const QString &sql) : m_att(att), m_tr(tr), m_trPtr(&tr)
{
    if (!sql.isEmpty())
        setSql(sql);
}

Statement::~Statement()
{
    // A destructor must not let an exception out, so a failure to release on a broken connection
    // is dropped here.
    try {
        releaseStatement();
    } catch (const Error &) {
    }
}

// Lets go of the cursor, the metadata and the statement, in that order, so that no cursor is open
// on a handle that goes back to the attachment for reuse. Each member is cleared before or right
// after its release, so a second call finds nothing to do.
void Statement::releaseStatement()
{
    if (m_cursor) {
        Firebird::IResultSet *c = m_cursor;
        m_cursor = nullptr;
        try {
            call([&](Firebird::ThrowStatusWrapper *st) { c->close(st); });
        } catch (const Error &) {
            // A successful close already gives up the cursor's reference; only after a failed one
            // must it be released by hand.
            c->release();
        }
    }
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        Firebird::IStatement *s = m_stmt;
        m_stmt = nullptr;
        // Equal generations mean the handle was prepared on the connection that is open now. A
        // handle from an earlier one must not be offered for reuse.
        if (m_att.isAttached() && m_att.generation() == m_generation) {
            // Kept for the next statement of the same text on this connection.
            m_att.keepPrepared(m_positionalSql.toUtf8(), s);
            return;
        }
        if (m_att.isAttached()) {
            try {
                call([&](Firebird::ThrowStatusWrapper *st) { s->free(st); });
                return;
            } catch (const Error &) {
            }
        }
        // Reached when the connection is gone or the free failed: only the client-side reference
        // is dropped.
        s->release();
    }
}

void Statement::setSql(const QString &sql)
{
    // Must come before m_positionalSql changes, because the old handle is kept under the old text.
    releaseStatement();
    m_sql = sql;
    const ParsedSql parsed = parseNamedParams(sql);
    m_positionalSql = parsed.sql;
    m_positionNames = parsed.names;
    // For positions A, B, A the unique names are A, B, in order of first appearance.
    m_uniqueNames.clear();
    for (const QString &n : m_positionNames)
        if (!m_uniqueNames.contains(n))
            m_uniqueNames << n;
    // One value per position, not per name. A position that is never set holds an invalid
    // QVariant, which buildInput sends as NULL.
    m_values = QList<QVariant>(m_positionNames.size());
    m_valueSet = QList<bool>(m_positionNames.size(), false);
    m_columns.clear();
    m_row.clear();
}

bool Statement::hasParam(const QString &name) const { return m_positionNames.contains(name.toUpper()); }

// Writes the value to each position that carries the name, ignoring case, so one call serves a
// parameter used several times. An unknown name throws instead of being ignored.
void Statement::setParam(const QString &name, const QVariant &value)
{
    const QString upper = name.toUpper();
    bool found = false;
    for (qsizetype i = 0; i < m_positionNames.size(); ++i) {
        if (m_positionNames[i] == upper) {
            m_values[i] = value;
            m_valueSet[i] = true;
            found = true;
        }
    }
    if (!found)
        throw Error(u"Sorguda '%1' adlı parametre yok."_s.arg(name));
}

// Forgets the values only; the names and the prepared handle stay, so the statement can run again
// at once.
void Statement::clearParams()
{
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        m_values[i] = QVariant();
        m_valueSet[i] = false;
    }
}

// Does nothing when a handle exists, so each run may call it. Otherwise it gets a handle, from the
// attachment or the server, and reads the layout that buildInput, decodeRow and encodeRow rely on.
void Statement::prepare()
{
    if (m_stmt)
        return;
    if (m_positionalSql.trimmed().isEmpty())
        throw Error(u"Çalıştırılacak SQL cümlesi boş."_s);
    Firebird::IAttachment *att = m_att.handle();
    Firebird::ITransaction *t = tr().handle();
    const QByteArray text = m_positionalSql.toUtf8();
    // Remembered for releaseStatement, which compares it with the connection's generation at that
    // time.
    m_generation = m_att.generation();
    // The lookup uses the positional text, so statements that differ only in parameter names can
    // share a handle. Null means none is kept and the server must prepare it.
    m_stmt = m_att.takePrepared(text);
    if (!m_stmt) {
        m_stmt = call([&](Firebird::ThrowStatusWrapper *st) {
            // Length 0 tells Firebird to read up to the terminating zero, and 3 is the SQL
            // dialect.
            return att->prepare(st, t, 0, text.constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        });
    }
    // Metadata calls never reach the server (prefetched with the prepare): no watch.
    callDirect([&](Firebird::ThrowStatusWrapper *st) {
        m_inMeta = m_stmt->getInputMetadata(st);
        m_outMeta = m_stmt->getOutputMetadata(st);
        const unsigned n = m_outMeta->getCount(st);
        m_columns.clear();
        m_outOffsets.clear();
        m_outNullOffsets.clear();
        for (unsigned i = 0; i < n; ++i) {
            ColumnInfo c;
            // The alias is the name callers look up through columnIndex; field and relation tell
            // where the column comes from.
            c.name = QString::fromUtf8(m_outMeta->getAlias(st, i));
            c.field = QString::fromUtf8(m_outMeta->getField(st, i));
            c.relation = QString::fromUtf8(m_outMeta->getRelation(st, i));
            c.type = m_outMeta->getType(st, i);
            c.subType = m_outMeta->getSubType(st, i);
            c.scale = m_outMeta->getScale(st, i);
            c.length = m_outMeta->getLength(st, i);
            c.charSet = m_outMeta->getCharSet(st, i);
            m_columns.push_back(c);
            // Offsets are stored once here so that decoding a row needs no metadata calls.
            m_outOffsets.push_back(m_outMeta->getOffset(st, i));
            m_outNullOffsets.push_back(m_outMeta->getNullOffset(st, i));
        }
        // One buffer serves all rows of this statement. The 8 spare bytes also keep it non-empty
        // when there are no output columns.
        m_outBuf = QByteArray(static_cast<qsizetype>(m_outMeta->getMessageLength(st)) + 8, '\0');
    });
    // The server's count must equal the number of parsed names. "A = ? AND B = :B" has two markers
    // but one name, so a '?' typed directly into the SQL ends here with an error.
    if (static_cast<qsizetype>(m_inMeta ? callDirect([&](Firebird::ThrowStatusWrapper *st) {
            return m_inMeta->getCount(st);
        })
                                        : 0)
        != m_positionNames.size())
        throw Error(u"SQL cümlesindeki parametreler çözümlenemedi."_s);
}

void Statement::ensurePrepared() { prepare(); }

QString Statement::plan()
{
    ensurePrepared();
    // False asks for the short plan rather than the detailed one.
    const char *text = call([&](Firebird::ThrowStatusWrapper *st) { return m_stmt->getPlan(st, false); });
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// Works in two passes. The first picks a wire type from each value's own type and encodes its
// bytes; the second describes those types in new metadata and copies the bytes to the offsets it
// gives. The server then converts to the column type. The caller owns the reference put in *meta
// and must keep it, with the buffer, until the call is over.
QByteArray Statement::buildInput(Firebird::IMessageMetadata **meta)
{
    *meta = nullptr;
    const qsizetype n = m_positionNames.size();
    // With no parameters *meta stays null, and the callers then pass a null message as well.
    if (n == 0)
        return {};
    std::vector<InValue> vals(static_cast<size_t>(n));
    // Local work on metadata (a blob value is written through call() inside).
    callDirect([&](Firebird::ThrowStatusWrapper *st) {
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned idx = static_cast<unsigned>(i);
            InValue &iv = vals[static_cast<size_t>(i)];
            const unsigned target = m_inMeta->getType(st, idx);
            const int targetSub = m_inMeta->getSubType(st, idx);
            const QVariant &v = m_values[i];
            // These server-side settings serve as defaults; for a NULL value they stay in force,
            // as the second pass does not override them.
            iv.type = target;
            iv.subType = targetSub;
            iv.scale = m_inMeta->getScale(st, idx);
            iv.length = m_inMeta->getLength(st, idx);
            iv.charSet = m_inMeta->getCharSet(st, idx);
            if (!v.isValid() || v.isNull()) {
                iv.isNull = true;
                continue;
            }
            iv.isNull = false;
            // A non-null value is described afresh. With the scale -2 of a NUMERIC(9,2) column
            // kept, an integer 5 would be read as 0.05; with scale 0 it arrives as 5.
            iv.scale = 0;
            iv.subType = 0;
            iv.charSet = 0;
            // An existing blob is passed by its id, without reading or copying its contents. This
            // test comes first so that the id is not written as the data of a new blob.
            if (v.canConvert<BlobId>() && v.typeId() == qMetaTypeId<BlobId>()) {
                const BlobId b = v.value<BlobId>();
                ISC_QUAD q;
                q.gds_quad_high = static_cast<ISC_LONG>(b.high);
                q.gds_quad_low = b.low;
                iv.type = SQL_BLOB;
                iv.subType = targetSub;
                iv.length = sizeof(ISC_QUAD);
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&q), sizeof(q));
            } else if (target == SQL_BLOB) {
                // The contents are written as a new blob in this transaction before the statement
                // runs, and only its id goes into the message. Byte arrays go unchanged, other
                // values as UTF-8 text.
                QByteArray data = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                const BlobId b = writeBlob(tr(), data, static_cast<short>(targetSub));
                ISC_QUAD q;
                q.gds_quad_high = static_cast<ISC_LONG>(b.high);
                q.gds_quad_low = b.low;
                iv.type = SQL_BLOB;
                iv.subType = targetSub;
                iv.length = sizeof(ISC_QUAD);
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&q), sizeof(q));
            } else if (v.typeId() == QMetaType::Bool) {
                // A bool follows the target: a native boolean, the words True or False for a
                // character column, otherwise 1 or 0.
                if (target == SQL_BOOLEAN) {
                    iv.type = SQL_BOOLEAN;
                    iv.length = 1;
                    iv.bytes = QByteArray(1, v.toBool() ? '\1' : '\0');
                } else if (target == SQL_TEXT || target == SQL_VARYING) {
                    iv.type = SQL_VARYING;
                    iv.charSet = kCharsetUtf8;
                    iv.bytes = v.toBool() ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
                    iv.length = static_cast<unsigned>(iv.bytes.size());
                } else {
                    iv.type = SQL_INT64;
                    iv.length = 8;
                    const qint64 x = v.toBool() ? 1 : 0;
                    iv.bytes = QByteArray(reinterpret_cast<const char *>(&x), 8);
                }
            } else if (isIntegral(v)) {
                // Sent as 64 bits whatever the column's width; the server does the narrowing.
                iv.type = SQL_INT64;
                iv.length = 8;
                const qint64 x = v.toLongLong();
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&x), 8);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                iv.type = SQL_DOUBLE;
                iv.length = 8;
                const double x = v.toDouble();
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&x), 8);
            } else if (v.typeId() == QMetaType::QDate) {
                iv.type = SQL_TYPE_DATE;
                iv.length = sizeof(ISC_DATE);
                const ISC_DATE x = encodeDate(v.toDate());
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&x), sizeof(x));
            } else if (v.typeId() == QMetaType::QTime) {
                iv.type = SQL_TYPE_TIME;
                iv.length = sizeof(ISC_TIME);
                const ISC_TIME x = encodeTime(v.toTime());
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&x), sizeof(x));
            } else if (v.typeId() == QMetaType::QDateTime) {
                // Date and time are taken as the QDateTime shows them, with no time zone
                // conversion.
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP ts;
                ts.timestamp_date = encodeDate(dt.date());
                ts.timestamp_time = encodeTime(dt.time());
                iv.type = SQL_TIMESTAMP;
                iv.length = sizeof(ts);
                iv.bytes = QByteArray(reinterpret_cast<const char *>(&ts), sizeof(ts));
            } else if (v.typeId() == QMetaType::QByteArray) {
                iv.type = SQL_VARYING;
                // OCTETS keeps the server from treating the raw bytes as text in some character
                // set.
                iv.charSet = kCharsetOctets;
                iv.bytes = v.toByteArray();
                // The declared length is at least 1 even for an empty value; the length word in
                // the message still says 0.
                iv.length = static_cast<unsigned>(qMax<qsizetype>(iv.bytes.size(), 1));
            } else {
                // Any other type travels as text, and the server parses it into the column's type.
                iv.type = SQL_VARYING;
                iv.charSet = kCharsetUtf8;
                iv.bytes = v.toString().toUtf8();
                iv.length = static_cast<unsigned>(qMax<qsizetype>(iv.bytes.size(), 1));
            }
            // The limit is in bytes: 20000 letters of two bytes each make 40000 and are refused.
            // It also ensures that the size fits the 16-bit length word written below.
            if (iv.type == SQL_VARYING && iv.bytes.size() > kMaxVarchar)
                throw Error(u"'%1' parametresinin değeri çok uzun (%2 bayt)."_s.arg(m_positionNames[i])
                                .arg(iv.bytes.size()));
        }
    });

    return callDirect([&](Firebird::ThrowStatusWrapper *st) {
        // The builder starts from the statement's own metadata, so NULL parameters skipped below
        // keep the description the server gave.
        Firebird::IMetadataBuilder *b = m_inMeta->getBuilder(st);
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned idx = static_cast<unsigned>(i);
            const InValue &iv = vals[static_cast<size_t>(i)];
            if (iv.isNull)
                continue;
            b->setType(st, idx, iv.type);
            b->setSubType(st, idx, iv.subType);
            b->setScale(st, idx, iv.scale);
            b->setLength(st, idx, iv.length);
            if (iv.type == SQL_VARYING || iv.type == SQL_TEXT)
                b->setCharSet(st, idx, iv.charSet);
        }
        Firebird::IMessageMetadata *m = b->getMetadata(st);
        b->release();
        // Length and offsets must come from the new metadata: changed types and lengths move the
        // fields away from where m_inMeta puts them.
        const unsigned len = m->getMessageLength(st);
        QByteArray buf(static_cast<qsizetype>(len) + 8, '\0');
        auto *p = reinterpret_cast<unsigned char *>(buf.data());
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned idx = static_cast<unsigned>(i);
            const InValue &iv = vals[static_cast<size_t>(i)];
            const unsigned off = m->getOffset(st, idx);
            const unsigned nullOff = m->getNullOffset(st, idx);
            // Firebird marks NULL with -1 in a separate short; the value bytes then stay zero and
            // are not looked at.
            const short nullFlag = iv.isNull ? -1 : 0;
            writeAt(p, nullOff, nullFlag);
            if (iv.isNull)
                continue;
            if (iv.type == SQL_VARYING) {
                // A VARYING field is a two-byte length followed by the text: "abc" is stored as 3
                // at off and its three bytes from off + 2.
                const unsigned short l = static_cast<unsigned short>(iv.bytes.size());
                writeAt(p, off, l);
                std::memcpy(p + off + 2, iv.bytes.constData(), static_cast<size_t>(iv.bytes.size()));
            } else {
                std::memcpy(p + off, iv.bytes.constData(), static_cast<size_t>(iv.bytes.size()));
            }
        }
        *meta = m;
        return buf;
    });
}

// Turns one output message into m_row, one QVariant per column, using the offsets saved by
// prepare(). It may reach the server when blobs are loaded.
void Statement::decodeRow(const unsigned char *buf)
{
    const int n = columnCount();
    m_row.resize(n);
    for (int i = 0; i < n; ++i) {
        const ColumnInfo &c = m_columns[static_cast<size_t>(i)];
        const unsigned off = m_outOffsets[static_cast<size_t>(i)];
        // Any non-zero flag means NULL, and the value bytes are not read.
        if (readAt<short>(buf, m_outNullOffsets[static_cast<size_t>(i)]) != 0) {
            m_row[i] = QVariant();
            continue;
        }
        switch (c.type) {
        case SQL_VARYING: {
            const unsigned short l = readAt<unsigned short>(buf, off);
            const char *d = reinterpret_cast<const char *>(buf + off + 2);
            // OCTETS data is binary and stays a QByteArray; the rest is decoded as UTF-8.
            if (c.charSet == kCharsetOctets)
                m_row[i] = QByteArray(d, l);
            else
                m_row[i] = QString::fromUtf8(d, l);
            break;
        }
        case SQL_TEXT: {
            const char *d = reinterpret_cast<const char *>(buf + off);
            if (c.charSet == kCharsetOctets) {
                m_row[i] = QByteArray(d, static_cast<qsizetype>(c.length));
            } else {
                // CHAR values arrive padded with blanks: "AB   " from a CHAR(5) column becomes
                // "AB". Binary data above keeps its full length, since a trailing 0x20 may be part
                // of it.
                qsizetype l = static_cast<qsizetype>(c.length);
                while (l > 0 && d[l - 1] == ' ')
                    --l;
                m_row[i] = QString::fromUtf8(d, l);
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 x = c.type == SQL_SHORT ? readAt<qint16>(buf, off)
                       : c.type == SQL_LONG ? readAt<qint32>(buf, off)
                                            : readAt<qint64>(buf, off);
            // NUMERIC and DECIMAL arrive as scaled integers: 12345 with scale -2 becomes the
            // double 123.45. Without a scale, only 64-bit columns give a qint64; smaller ones give
            // an int.
            if (c.scale < 0)
                m_row[i] = static_cast<double>(x) / std::pow(10.0, -c.scale);
            else if (c.type == SQL_INT64)
                m_row[i] = x;
            else
                m_row[i] = static_cast<int>(x);
            break;
        }
        case SQL_FLOAT:
            m_row[i] = static_cast<double>(readAt<float>(buf, off));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            m_row[i] = readAt<double>(buf, off);
            break;
        case SQL_TYPE_DATE:
            m_row[i] = decodeDate(readAt<ISC_DATE>(buf, off));
            break;
        case SQL_TYPE_TIME:
            m_row[i] = decodeTime(readAt<ISC_TIME>(buf, off));
            break;
        case SQL_TIMESTAMP: {
            const auto ts = readAt<ISC_TIMESTAMP>(buf, off);
            m_row[i] = QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
            break;
        }
        case SQL_BOOLEAN:
            m_row[i] = readAt<unsigned char>(buf, off) != 0;
            break;
        case SQL_BLOB: {
            const auto q = readAt<ISC_QUAD>(buf, off);
            BlobId b;
            b.high = static_cast<quint32>(q.gds_quad_high);
            b.low = q.gds_quad_low;
            b.subType = static_cast<short>(c.subType);
            // Either the contents are fetched now, within this transaction, or the row holds just
            // the id, which can be passed back to setParam.
            if (m_readBlobs)
                m_row[i] = loadBlobValue(tr(), b);
            else
                m_row[i] = QVariant::fromValue(b);
            break;
        }
        default:
            // A type without a case above reads as an empty QVariant, just like NULL.
            m_row[i] = QVariant();
            break;
        }
    }
}

// Runs the statement without a cursor. If it has output columns, as with RETURNING, its single row
// is decoded into m_row.
void Statement::execute()
{
    // A cursor left from an earlier open() has to be closed before the same handle runs again.
    if (m_cursor)
        close();
    // Must precede buildInput and columnCount(), which depend on the metadata it loads.
    ensurePrepared();
    // Declared before the call so that the metadata outlives it and is released even when it
    // throws.
    MetaGuard in;
    const QByteArray inBuf = buildInput(&in.meta);
    Firebird::ITransaction *t = tr().handle();
    const bool hasOutput = columnCount() > 0;
    call([&](Firebird::ThrowStatusWrapper *st) {
        m_stmt->execute(st, t, in.meta, in.meta ? const_cast<char *>(inBuf.constData()) : nullptr,
                        hasOutput ? m_outMeta : nullptr, hasOutput ? m_outBuf.data() : nullptr);
    });
    if (hasOutput)
        decodeRow(reinterpret_cast<const unsigned char *>(m_outBuf.constData()));
}

// Opens a cursor but reads no row; fetch() brings them one at a time. If opening throws, m_cursor
// stays null and fetch() returns false.
void Statement::open()
{
    if (m_cursor)
        close();
    ensurePrepared();
    MetaGuard in;
    const QByteArray inBuf = buildInput(&in.meta);
    Firebird::ITransaction *t = tr().handle();
    m_cursor = call([&](Firebird::ThrowStatusWrapper *st) {
        return m_stmt->openCursor(st, t, in.meta, in.meta ? const_cast<char *>(inBuf.constData()) : nullptr,
                                  m_outMeta, 0u);
    });
}

// Reads the next row into m_outBuf, replacing the previous one. With decode false m_row is left as
// it was, and the caller takes the raw row through encodeRow. At the end of the rows it returns
// false and leaves the cursor open until close().
bool Statement::fetch(bool decode)
{
    if (!m_cursor)
        return false;
    auto *buf = reinterpret_cast<unsigned char *>(m_outBuf.data());
    const int rc =
        call([&](Firebird::ThrowStatusWrapper *st) { return m_cursor->fetchNext(st, buf); });
    if (rc != Firebird::IStatus::RESULT_OK)
        return false;
    if (decode)
        decodeRow(buf);
    return true;
}

// Gets a single row in one execute call, with no cursor to open, fetch from and close. The result
// tells whether there was a row.
bool Statement::executeSingleton(bool decode)
{
    if (m_cursor)
        close();
    ensurePrepared();
    MetaGuard in;
    const QByteArray inBuf = buildInput(&in.meta);
    Firebird::ITransaction *t = tr().handle();
    try {
        call([&](Firebird::ThrowStatusWrapper *st) {
            m_stmt->execute(st, t, in.meta, in.meta ? const_cast<char *>(inBuf.constData()) : nullptr, m_outMeta,
                            m_outBuf.data());
        });
    } catch (const Error &e) {
        // End of stream here only means that no row matched, so it becomes false; other errors go
        // on to the caller.
        if (e.gdsCode() == isc_stream_eof)
            return false; // no row
        throw;
    }
    if (decode)
        decodeRow(reinterpret_cast<const unsigned char *>(m_outBuf.constData()));
    return true;
}

// Appends the row now in m_outBuf to out, without building QVariants. Each column gives a tag byte
// or text entry, followed by its payload where it has one. Numbers are copied in the machine's
// byte order, so a reader must use the same. A row must have been read first.
void Statement::encodeRow(QByteArray &out) const
{
    namespace rc = rowcodec;
    const auto *buf = reinterpret_cast<const unsigned char *>(m_outBuf.constData());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo &c = m_columns[i];
        const unsigned off = m_outOffsets[i];
        if (readAt<short>(buf, m_outNullOffsets[i]) != 0) {
            out.append(rc::NullTag);
            continue;
        }
        switch (c.type) {
        case SQL_VARYING: {
            const unsigned short l = readAt<unsigned short>(buf, off);
            rc::appendText(out, reinterpret_cast<const char *>(buf + off + 2), l, c.charSet == kCharsetOctets);
            break;
        }
        case SQL_TEXT: {
            const char *d = reinterpret_cast<const char *>(buf + off);
            qsizetype l = static_cast<qsizetype>(c.length);
            // Same blank trimming as in decodeRow, so both paths give equal text.
            if (c.charSet != kCharsetOctets)
                while (l > 0 && d[l - 1] == ' ')
                    --l;
            rc::appendText(out, d, l, c.charSet == kCharsetOctets);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const qint64 x = c.type == SQL_SHORT ? readAt<qint16>(buf, off)
                             : c.type == SQL_LONG ? readAt<qint32>(buf, off)
                                                  : readAt<qint64>(buf, off);
            // Scaled as in decodeRow, so 12345 with scale -2 is written as the double 123.45.
            if (c.scale < 0) {
                const double d = static_cast<double>(x) / std::pow(10.0, -c.scale);
                out.append(rc::Double);
                out.append(reinterpret_cast<const char *>(&d), sizeof d);
            } else if (c.type == SQL_INT64) {
                out.append(rc::Int64);
                out.append(reinterpret_cast<const char *>(&x), sizeof x);
            } else {
                const auto v = static_cast<qint32>(x);
                out.append(rc::Int32);
                out.append(reinterpret_cast<const char *>(&v), sizeof v);
            }
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            // Single precision is widened, so the reader needs only one floating-point form.
            const double d = c.type == SQL_FLOAT ? static_cast<double>(readAt<float>(buf, off)) : readAt<double>(buf, off);
            out.append(rc::Double);
            out.append(reinterpret_cast<const char *>(&d), sizeof d);
            break;
        }
        case SQL_TYPE_DATE: {
            // Written as the raw day count from kFbEpoch, not as a calendar date.
            const auto d = static_cast<qint32>(readAt<ISC_DATE>(buf, off));
            out.append(rc::Date);
            out.append(reinterpret_cast<const char *>(&d), sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            // Stored as milliseconds since midnight: 15000 from the server becomes 1500.
            const auto t = static_cast<qint32>(readAt<ISC_TIME>(buf, off) / 10u);
            out.append(rc::Time);
            out.append(reinterpret_cast<const char *>(&t), sizeof t);
            break;
        }
        case SQL_TIMESTAMP: {
            const auto ts = readAt<ISC_TIMESTAMP>(buf, off);
            const auto d = static_cast<qint32>(ts.timestamp_date);
            const auto t = static_cast<qint32>(ts.timestamp_time / 10u);
            // Eight payload bytes: first the days, then the milliseconds.
            out.append(rc::DateTime);
            out.append(reinterpret_cast<const char *>(&d), sizeof d);
            out.append(reinterpret_cast<const char *>(&t), sizeof t);
            break;
        }
        case SQL_BOOLEAN:
            out.append(readAt<unsigned char>(buf, off) ? rc::TrueTag : rc::FalseTag);
            break;
        case SQL_BLOB: {
            const auto q = readAt<ISC_QUAD>(buf, off);
            const auto high = static_cast<quint32>(q.gds_quad_high);
            const quint32 low = q.gds_quad_low;
            const auto sub = static_cast<qint16>(c.subType);
            // Only the id and subtype are written, ten bytes in all; m_readBlobs plays no part
            // here.
            out.append(rc::Blob);
            out.append(reinterpret_cast<const char *>(&high), sizeof high);
            out.append(reinterpret_cast<const char *>(&low), sizeof low);
            out.append(reinterpret_cast<const char *>(&sub), sizeof sub);
            break;
        }
        default:
            // Even an unhandled type writes an entry, so the reader stays in step with the
            // columns.
            out.append(rc::NullTag);
            break;
        }
    }
}

// Ends the cursor but keeps the statement prepared for another run. The pointer is cleared first,
// so after a failed close the object no longer refers to that cursor. Unlike in releaseStatement,
// the error reaches the caller.
void Statement::close()
{
    if (!m_cursor)
        return;
    Firebird::IResultSet *c = m_cursor;
    m_cursor = nullptr;
    call([&](Firebird::ThrowStatusWrapper *st) { c->close(st); });
}

// Compares aliases without regard to case. If two columns share a name the first one wins; -1
// means there is none.
int Statement::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (m_columns[static_cast<size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column throws, while a known one gives an empty QVariant as long as no row has been
// decoded.
QVariant Statement::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(u"Sorgu sonucunda '%1' adlı alan yok."_s.arg(name));
    return m_row.value(i);
}

qint64 Statement::affectedRows() const
{
    // Before the first prepare there is no handle to ask, so the answer is 0.
    if (!m_stmt)
        return 0;
    return static_cast<qint64>(
        call([&](Firebird::ThrowStatusWrapper *st) { return m_stmt->getAffectedRecords(st); }));
}

// Adds step to the generator and returns the new value: from 41 with step 1 it gives 42, while
// step 0 just reads it. Firebird does not undo the change on rollback.
qint64 generatorValue(Transaction &tr, const QString &generator, qint64 step)
{
    // The name goes straight into the SQL text, as an object name cannot be a parameter, so only a
    // plain identifier is accepted.
    if (!isPlainIdentifier(generator))
        throw Error(u"Geçersiz üreteç adı: %1"_s.arg(generator));
    Statement st(tr.attachment(), tr,
                 u"SELECT GEN_ID(%1, %2) FROM RDB$DATABASE"_s.arg(generator).arg(step));
    st.open();
    if (!st.fetch())
        throw Error(u"Üreteç değeri okunamadı: %1"_s.arg(generator));
    const qint64 v = st.value(0).toLongLong();
    st.close();
    return v;
}

// Runs the text once without a Statement, so :NAME parameters are not translated and nothing is
// kept for reuse.
void executeImmediate(Transaction &tr, const QString &sql)
{
    Firebird::IAttachment *att = tr.attachment().handle();
    Firebird::ITransaction *t = tr.handle();
    const QByteArray text = sql.toUtf8();
    // Statements prepared before a schema change may no longer describe the tables.
    static const QRegularExpression ddl(u"^\\s*(CREATE|ALTER|DROP|RECREATE|DECLARE|GRANT|REVOKE|COMMENT)\\b"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    // Done before the statement runs, because prepared statements can hold the objects they use
    // and Firebird may refuse to change an object in use.
    if (ddl.match(sql).hasMatch()) {
        tr.attachment().dropPrepared();
        tr.attachment().clearMetadataCache();
    }
    call([&](Firebird::ThrowStatusWrapper *st) {
        // The four nulls mean no input message and no output row, so a result would not be
        // returned.
        att->execute(st, t, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

} // namespace fb
