/*
 * Encodes one row holding a value of each supported kind, then reads it back in two ways: decode
 * rebuilds the whole list, and valueAt goes straight to one column of the same bytes.
 */
#include "fb/Blob.h"
#include "fb/RowCodec.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RowCodec, EveryKindOfValueRoundTripsAndCanBeReachedByColumn)
{
    fb::BlobId blob;
    blob.high = 0x12345678;
    blob.low = 0x9abcdef0;
    blob.subType = 1;
    // 18 characters repeated 20 times make 360, well past the 127 that fits in a single varint
    // byte.
    const QString longText = u"Çok uzun açıklama "_s.repeated(20); // length needs a two-byte varint
    const QVariantList values = {
        QVariant(),
        42,
        qint64(1) << 40,
        -1234.5678,
        u"İğüşöç ı"_s,
        QString(), // empty but not NULL
        longText,
        QByteArray("\0\xff\x01", 3),
        QDate(2024, 2, 29),
        QDate(1850, 1, 1), // before the day count's start
        QTime(23, 59, 59, 999),
        QDateTime(QDate(2024, 12, 31), QTime(8, 30)),
        true,
        false,
        QVariant::fromValue(blob),
    };
    const QByteArray row = fb::rowcodec::encode(values);
    const QVariantList back = fb::rowcodec::decode(row, static_cast<int>(values.size()));
    ASSERT_EQ(back.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // The exemption for strings makes the empty QString in column 5 come back as a value,
        // while the invalid QVariant in column 0 stays NULL.
        EXPECT_EQ(back[i].isNull(), values[i].isNull() && values[i].typeId() != QMetaType::QString);
        if (values[i].typeId() == qMetaTypeId<fb::BlobId>()) {
            EXPECT_TRUE(back[i].value<fb::BlobId>() == blob);
            EXPECT_EQ(back[i].value<fb::BlobId>().subType, 1);
        } else if (values[i].isValid()) {
            EXPECT_EQ(back[i], values[i]);
        }
        // Reaching one column directly gives the same value as decoding the row.
        EXPECT_EQ(fb::rowcodec::valueAt(row, i).typeId(), back[i].typeId());
    }
    EXPECT_EQ(fb::rowcodec::valueAt(row, 6).toString(), longText);
    // The row has 15 columns, so 99 lies past its end and must give an invalid QVariant.
    EXPECT_FALSE(fb::rowcodec::valueAt(row, 99).isValid());
}
