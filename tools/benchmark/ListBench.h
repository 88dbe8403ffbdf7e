#pragma once

#include <QElapsedTimer>
#include <QString>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

class QWidget;

namespace kv {
class Dataset;
}

namespace bench {

// Milliseconds since t started, with the timer's own resolution.
inline double msSince(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

struct RawFetch
{
    qint64 rows = 0;
    double prepareMs = 0;
    double totalMs = 0; // prepare + openCursor + every fetchNext + close
};

// The baseline: the statement fetched through the OO API into one message
// buffer, keeping nothing. sql must have no parameters.
RawFetch rawFetch(fb::Attachment &att, fb::Transaction &tr, const QString &sql);

struct RawSize
{
    qint64 rows = 0;
    int columns = 0;
    qint64 bytes = 0;
};

// The bytes the fetched values occupy: per column a 2-byte null indicator, plus
// for a value the UTF-8 length + 2 of text, 8 for double/int64/timestamp/blob
// id, 4 for int/float/date/time, 2 for smallint, 1 for boolean.
RawSize rawRowData(fb::Attachment &att, fb::Transaction &tr, const QString &sql);

// Time of one Dataset::open() after close() and of reading every row, in milliseconds.
double datasetOpenMs(kv::Dataset &ds);

// A window over a list read in the background: its first paint, every row in and painted,
// and the longest the window went without handling events meanwhile (ms).
struct ReadTimes
{
    double firstPaintMs = 0;
    double allRowsMs = 0;
    double longestPauseMs = 0;
};

// From a first paint now (t running since the window was made) until ds has every row,
// handling events as the program's event loop does, then paints w once more.
ReadTimes readRest(kv::Dataset &ds, QWidget &w, const QElapsedTimer &t);

// Allocated heap bytes (arenas and malloc's own mmapped blocks), after trimming.
qint64 heapInUse();

double median(std::vector<double> v);

} // namespace bench
