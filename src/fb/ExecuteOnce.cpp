/*
 * Runs one SQL statement straight from its text, with the input and output message layouts built
 * on the client. executeOnce() first lays out both messages and fills the input, then sends them
 * in one execute() through call(), and last decodes the output buffer into variants. Only the
 * middle step waits for the server, so the others use callDirect(). The two Message objects keep
 * layout and buffer together until the function ends.
 */
#include "fb/ExecuteOnce.h"

#include "fb/Attachment.h"
#include "fb/Client.h"
#include "fb/Transaction.h"

#include <cstring>
#include <ibase.h>

using namespace Qt::StringLiterals;

namespace fb {

namespace {

constexpr unsigned kUtf8 = 4;

struct Message
{
    Firebird::IMessageMetadata *meta = nullptr;
    QByteArray buffer;
    ~Message()
    {
        if (meta)
            meta->release();
    }
};

// A nullable column: the API marks it by the type's lowest bit.
void describe(Firebird::ThrowStatusWrapper *st, Firebird::IMetadataBuilder *b, unsigned i, unsigned type,
              unsigned length)
{
    b->setType(st, i, type | 1);
    b->setLength(st, i, length);
    if (type == SQL_VARYING)
        b->setCharSet(st, i, kUtf8);
}

void finish(Firebird::ThrowStatusWrapper *st, Firebird::IMetadataBuilder *b, Message &m)
{
    // getMetadata() fixes the offsets and the message length, so the columns must be described
    // before this point. Message then owns the layout and releases it.
    m.meta = b->getMetadata(st);
    m.buffer = QByteArray(static_cast<qsizetype>(m.meta->getMessageLength(st)), '\0');
    // Null until a row says otherwise.
    for (unsigned i = 0; i < m.meta->getCount(st); ++i) {
        // The indicator is a short: -1 for null, 0 for present. A null parameter is later skipped
        // and simply keeps this mark.
        const short null = -1;
        std::memcpy(m.buffer.data() + m.meta->getNullOffset(st, i), &null, sizeof null);
    }
}

} // namespace

QVariantList executeOnce(Transaction &tr, const QString &sql, const QVariantList &params,
                         const QList<Returned> &returns)
{
    Message in;
    Message out;
    // Keeps the UTF-8 form between two passes over the parameters: the first needs its byte length
    // for the layout, the second copies the same bytes into the buffer.
    QList<QByteArray> texts(params.size());
    callDirect([&](Firebird::ThrowStatusWrapper *st) {
        Firebird::IMaster *master = Client::master();
        if (!params.isEmpty()) {
            Firebird::IMetadataBuilder *b = master->getMetadataBuilder(st, static_cast<unsigned>(params.size()));
            for (qsizetype i = 0; i < params.size(); ++i) {
                const QVariant &v = params[i];
                const auto idx = static_cast<unsigned>(i);
                // Null is tested before the type, so a null QVariant of a type that would
                // otherwise be refused is still sent as NULL.
                switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                    describe(st, b, idx, SQL_INT64, 8);
                    break;
                case QMetaType::QString:
                    texts[i] = v.toString().toUtf8();
                    // The length counts bytes, not characters: "Ayşe" needs 5. An empty text
                    // declares 1 byte but is sent with length 0, which keeps it distinct from
                    // NULL.
                    describe(st, b, idx, SQL_VARYING, static_cast<unsigned>(qMax<qsizetype>(texts[i].size(), 1)));
                    break;
                case QMetaType::UnknownType:
                    describe(st, b, idx, SQL_VARYING, 1);
                    break;
                default:
                    // The builder is released by hand, so that has to happen before the throw.
                    // callDirect() catches only FbException, and this Error passes through it
                    // unchanged, before anything was executed.
                    b->release();
                    throw Error(u"Desteklenmeyen parametre türü: %1"_s.arg(QString::fromLatin1(v.typeName())));
                }
            }
            finish(st, b, in);
            b->release();
            for (qsizetype i = 0; i < params.size(); ++i) {
                const QVariant &v = params[i];
                if (v.isNull())
                    continue;
                const auto idx = static_cast<unsigned>(i);
                char *at = in.buffer.data() + in.meta->getOffset(st, idx);
                // describe() set the lowest bit as the nullable mark, so it is masked off before
                // the type is compared.
                if ((in.meta->getType(st, idx) & ~1u) == SQL_INT64) {
                    const qint64 x = v.toLongLong();
                    std::memcpy(at, &x, sizeof x);
                } else {
                    // A SQL_VARYING value is a two-byte length followed by the text without a
                    // terminator, so "Ayşe" is stored as the number 5 and then its 5 bytes.
                    const auto n = static_cast<unsigned short>(texts[i].size());
                    std::memcpy(at, &n, sizeof n);
                    std::memcpy(at + sizeof n, texts[i].constData(), n);
                }
                const short present = 0;
                std::memcpy(in.buffer.data() + in.meta->getNullOffset(st, idx), &present, sizeof present);
            }
        }
        Firebird::IMetadataBuilder *b = master->getMetadataBuilder(st, static_cast<unsigned>(returns.size()));
        // Returned counts characters, while the layout counts bytes, and UTF-8 takes up to 4 bytes
        // for a character: text(50) declares 200 bytes. A count of 0 is raised to 1.
        for (qsizetype i = 0; i < returns.size(); ++i) {
            const Returned &r = returns[i];
            if (r.kind == Returned::Kind::Integer)
                describe(st, b, static_cast<unsigned>(i), SQL_INT64, 8);
            else
                describe(st, b, static_cast<unsigned>(i), SQL_VARYING, qMax(r.chars, 1u) * 4);
        }
        finish(st, b, out);
        b->release();
    });
    Firebird::IAttachment *att = tr.attachment().handle();
    Firebird::ITransaction *t = tr.handle();
    const QByteArray text = sql.toUtf8();
    call([&](Firebird::ThrowStatusWrapper *st) {
        // The 3 is the SQL dialect. Without parameters both the input layout and its buffer are
        // passed as null. On a helper thread the captured references stay valid, because
        // runWatched() waits for the job to end before it returns.
        att->execute(st, t, static_cast<unsigned>(text.size()), text.constData(), 3, in.meta,
                     in.meta ? in.buffer.data() : nullptr, out.meta, out.buffer.data());
    });
    QVariantList row;
    callDirect([&](Firebird::ThrowStatusWrapper *st) {
        for (qsizetype i = 0; i < returns.size(); ++i) {
            const auto idx = static_cast<unsigned>(i);
            short null = 0;
            // The indicator is read before the value, since the value bytes of a null column carry
            // no meaning.
            std::memcpy(&null, out.buffer.constData() + out.meta->getNullOffset(st, idx), sizeof null);
            const char *at = out.buffer.constData() + out.meta->getOffset(st, idx);
            if (null) {
                row << QVariant();
            } else if (returns[i].kind == Returned::Kind::Integer) {
                qint64 x = 0;
                std::memcpy(&x, at, sizeof x);
                row << QVariant(x);
            } else {
                unsigned short n = 0;
                std::memcpy(&n, at, sizeof n);
                row << QVariant(QString::fromUtf8(at + sizeof n, n));
            }
        }
    });
    return row;
}

} // namespace fb
