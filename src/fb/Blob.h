#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace fb {

class Attachment;
class Transaction;

// A blob column value as fetched: its id, read only when a cell or field needs it.
struct BlobId
{
    quint32 high = 0;
    quint32 low = 0;
    short subType = 0; // 1 = text
    bool isText() const { return subType == 1; }
    bool operator==(const BlobId &o) const { return high == o.high && low == o.low; }
};

QByteArray readBlob(Transaction &tr, const BlobId &id);
BlobId writeBlob(Transaction &tr, const QByteArray &data, short subType);

// Reads a blob into the value the program uses: QString for text, QByteArray for binary.
QVariant loadBlobValue(Transaction &tr, const BlobId &id);

} // namespace fb

Q_DECLARE_METATYPE(fb::BlobId)
