#pragma once

#include <QString>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace kv {
class Dataset;
}

namespace bench {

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

// Time of one Dataset::open() after close(), in milliseconds.
double datasetOpenMs(kv::Dataset &ds);

// Allocated heap bytes (arenas and malloc's own mmapped blocks), after trimming.
qint64 heapInUse();

double median(std::vector<double> v);

} // namespace bench
