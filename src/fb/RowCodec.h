#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

namespace fb {

// A compact byte form of one row: a tag byte per value, then the value (text as
// UTF-8 with a varint length). Lists keep their rows in this form, so a listed
// row costs about what its data weighs, not a QVariant per cell.
namespace rowcodec {

enum Tag : char
{
    NullTag = 0,
    Int32 = 1,
    Int64 = 2,
    Double = 3,
    Text = 4,
    Bytes = 5,
    Date = 6,     // int32 days since 1858-11-17 (the database's own day count)
    Time = 7,     // int32 milliseconds since midnight
    DateTime = 8, // Date then Time
    FalseTag = 9,
    TrueTag = 10,
    Blob = 11, // uint32 high, uint32 low, int16 sub type
};

void appendVarint(QByteArray &out, quint32 v);
void appendText(QByteArray &out, const char *utf8, qsizetype len, bool binary);
void appendValue(QByteArray &out, const QVariant &v);
QByteArray encode(const QVariantList &values);

// Reads the value at p and moves p past it.
QVariant read(const char *&p);
void skip(const char *&p);
QVariant valueAt(const QByteArray &row, int column);
QVariantList decode(const QByteArray &row, int columns);

} // namespace rowcodec
} // namespace fb
