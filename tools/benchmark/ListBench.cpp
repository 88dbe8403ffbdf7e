/*
 * Measures how fast and how large a query result is, once straight through Firebird's client
 * interface and once through the program's own dataset, and holds small helpers for timing and
 * memory figures. The raw side runs through one fetch loop: rawFetch gives it an empty callback
 * for pure time, rawRowData one that adds up bytes. The dataset side times either a full read at
 * once or a read in slices of the event loop, where the longest pause counts too. The caller
 * supplies the attachment, transaction, dataset and window.
 */
#include "ListBench.h"

#include "data/Dataset.h"
#include "fb/Attachment.h"
#include "fb/Client.h"
#include "fb/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <ibase.h>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Releases what the raw path holds even when a call throws.
struct RawHandles
{
    Firebird::IStatement *stmt = nullptr;
    Firebird::IMessageMetadata *meta = nullptr;
    Firebird::IResultSet *cursor = nullptr;
    ~RawHandles()
    {
        if (cursor)
            cursor->release();
        if (meta)
            meta->release();
        if (stmt)
            stmt->release();
    }
};

// Runs f(row buffer, metadata) for each row of sql; returns the row count.
template <typename F>
qint64 fetchEach(fb::Attachment &att, fb::Transaction &tr, const QString &sql, double *prepareMs, F &&onRow)
{
    const QByteArray text = sql.toUtf8();
    Firebird::IAttachment *a = att.handle();
    Firebird::ITransaction *t = tr.handle();
    // Declared outside the lambda, so an exception from any call below still releases whatever was
    // obtained up to then.
    RawHandles h;
    return fb::call([&](Firebird::ThrowStatusWrapper *st) {
        QElapsedTimer timer;
        timer.start();
        // Length 0 makes the client take the text up to its terminating zero, and 3 is the SQL
        // dialect. Prefetching the metadata puts its cost into the prepare, so prepareMs covers
        // both.
        h.stmt = a->prepare(st, t, 0, text.constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        h.meta = h.stmt->getOutputMetadata(st);
        if (prepareMs)
            *prepareMs = msSince(timer);
        // One buffer serves all rows: each fetch overwrites the last, so onRow must not keep the
        // pointer.
        std::vector<unsigned char> buf(h.meta->getMessageLength(st) + 8);
        h.cursor = h.stmt->openCursor(st, t, nullptr, nullptr, h.meta, 0);
        qint64 n = 0;
        while (h.cursor->fetchNext(st, buf.data()) == Firebird::IStatus::RESULT_OK) {
            onRow(buf.data(), h.meta, st);
            ++n;
        }
        // A successful close or free also releases the interface. The pointer is cleared
        // afterwards so that RawHandles does not release it a second time; if the call throws, it
        // is still set and gets released there.
        h.cursor->close(st);
        h.cursor = nullptr;
        h.stmt->free(st);
        h.stmt = nullptr;
        return n;
    });
}

} // namespace

RawFetch rawFetch(fb::Attachment &att, fb::Transaction &tr, const QString &sql)
{
    RawFetch r;
    QElapsedTimer timer;
    timer.start();
    r.rows =
        fetchEach(att, tr, sql, &r.prepareMs,
                  [](const unsigned char *, Firebird::IMessageMetadata *, Firebird::ThrowStatusWrapper *) {});
    // Includes the prepare, so prepareMs is a part of this figure and not an addition to it.
    r.totalMs = msSince(timer);
    return r;
}

RawSize rawRowData(fb::Attachment &att, fb::Transaction &tr, const QString &sql)
{
    RawSize size;
    struct Col
    {
        unsigned type, offset, nullOffset, length;
    };
    std::vector<Col> cols;
    size.rows = fetchEach(
        att, tr, sql, nullptr,
        [&](const unsigned char *buf, Firebird::IMessageMetadata *meta, Firebird::ThrowStatusWrapper *st) {
            // The layout is the same for the whole cursor, so it is read at the first row only.
            // With an empty result this never runs and the column count keeps its initial value.
            if (cols.empty()) {
                const unsigned n = meta->getCount(st);
                // The lowest bit of a Firebird type code only marks the column as nullable;
                // without clearing it, a nullable VARCHAR (449) would miss the SQL_VARYING case
                // (448).
                for (unsigned i = 0; i < n; ++i)
                    cols.push_back({meta->getType(st, i) & ~1u, meta->getOffset(st, i),
                                    meta->getNullOffset(st, i), meta->getLength(st, i)});
                size.columns = static_cast<int>(n);
            }
            for (const Col &c : cols) {
                size.bytes += 2; // null indicator
                short isNull;
                std::memcpy(&isNull, buf + c.nullOffset, sizeof(isNull));
                if (isNull)
                    continue;
                switch (c.type) {
                case SQL_VARYING: {
                    unsigned short l;
                    std::memcpy(&l, buf + c.offset, sizeof(l));
                    // The text's own bytes plus its length prefix: "ABC" adds 5 here, 7 with the
                    // null indicator.
                    size.bytes += l + 2;
                    break;
                }
                case SQL_TEXT: {
                    // Fixed-length text counts without its trailing blanks, as a program sees it.
                    unsigned l = c.length;
                    while (l > 0 && buf[c.offset + l - 1] == ' ')
                        --l;
                    size.bytes += l + 2;
                    break;
                }
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                case SQL_INT64:
                // A blob counts as its 8-byte id; its contents are not read.
                case SQL_BLOB:
                case SQL_TIMESTAMP:
                case SQL_QUAD:
                    size.bytes += 8;
                    break;
                case SQL_LONG:
                case SQL_FLOAT:
                case SQL_TYPE_DATE:
                case SQL_TYPE_TIME:
                    size.bytes += 4;
                    break;
                case SQL_SHORT:
                    size.bytes += 2;
                    break;
                case SQL_BOOLEAN:
                    size.bytes += 1;
                    break;
                default:
                    size.bytes += c.length;
                    break;
                }
            }
        });
    return size;
}

double datasetOpenMs(kv::Dataset &ds)
{
    // Closed before the clock starts, so the open runs the query anew and the closing is not
    // timed.
    ds.close();
    QElapsedTimer timer;
    timer.start();
    ds.open();
    ds.fetchRemaining();
    return msSince(timer);
}

// t must have been started by the caller before the open, and the call must come right after the
// first paint, since the time elapsed on entry is taken as firstPaintMs.
ReadTimes readRest(kv::Dataset &ds, QWidget &w, const QElapsedTimer &t)
{
    ReadTimes r;
    r.firstPaintMs = msSince(t);
    QElapsedTimer gap;
    while (ds.isFetching()) {
        gap.start();
        QCoreApplication::processEvents();
        r.longestPauseMs = std::max(r.longestPauseMs, msSince(gap));
    }
    // What the last rows leave to the next turns (the waiting sort or grouping, the
    // footers, the paint) is a pause of the window as well.
    gap.start();
    QCoreApplication::processEvents();
    r.longestPauseMs = std::max(r.longestPauseMs, msSince(gap));
    gap.start();
    w.repaint();
    QCoreApplication::processEvents();
    r.longestPauseMs = std::max(r.longestPauseMs, msSince(gap));
    r.allRowsMs = msSince(t);
    return r;
}

qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    // Blocks above the mmap threshold (a large row vector, say) are counted in hblkhd only.
    return static_cast<qint64>(m.uordblks + m.hblkhd);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // For example 5, 1, 3 gives 3, and 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace bench
