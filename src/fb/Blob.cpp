/*
 * Moves whole blobs between memory and the database, inside the caller's transaction. A read
 * appends segment after segment until the server has no more; a write cuts the data into pieces
 * and hands back the id of the new blob. loadBlobValue sits on top of readBlob and picks text or
 * bytes by the sub type in the id.
 */
#include "fb/Blob.h"

#include "fb/Attachment.h"
#include "fb/Client.h"
#include "fb/Transaction.h"

#include <QVariant>
#include <ibase.h>

namespace fb {

QByteArray readBlob(Transaction &tr, const BlobId &id)
{
    ISC_QUAD quad;
    quad.gds_quad_high = static_cast<ISC_LONG>(id.high);
    quad.gds_quad_low = id.low;
    Firebird::IAttachment *att = tr.attachment().handle();
    Firebird::ITransaction *t = tr.handle();
    return call([&](Firebird::ThrowStatusWrapper *st) {
        Firebird::IBlob *blob = att->openBlob(st, t, &quad, 0, nullptr);
        QByteArray out;
        char buf[32768];
        for (;;) {
            unsigned got = 0;
            // RESULT_SEGMENT means the segment was larger than the buffer: the part read is kept
            // and the next call fetches the rest.
            const int rc = blob->getSegment(st, sizeof(buf), buf, &got);
            if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT)
                out.append(buf, static_cast<qsizetype>(got));
            else
                break;
        }
        blob->close(st);
        return out;
    });
}

BlobId writeBlob(Transaction &tr, const QByteArray &data, short subType)
{
    Firebird::IAttachment *att = tr.attachment().handle();
    Firebird::ITransaction *t = tr.handle();
    ISC_QUAD quad{};
    call([&](Firebird::ThrowStatusWrapper *st) {
        Firebird::IBlob *blob = att->createBlob(st, t, &quad, 0, nullptr);
        // A segment's length has 16 bits, so a piece must stay below 65536. 70000 bytes go out as
        // 32000, 32000 and 6000; empty data still creates a blob, without segments.
        constexpr qsizetype chunk = 32000;
        for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
            const qsizetype len = qMin(chunk, data.size() - pos);
            blob->putSegment(st, static_cast<unsigned>(len), data.constData() + pos);
        }
        blob->close(st);
    });
    BlobId id;
    id.high = static_cast<quint32>(quad.gds_quad_high);
    id.low = quad.gds_quad_low;
    id.subType = subType;
    return id;
}

QVariant loadBlobValue(Transaction &tr, const BlobId &id)
{
    const QByteArray bytes = readBlob(tr, id);
    if (id.isText())
        return QString::fromUtf8(bytes);
    return bytes;
}

} // namespace fb
