#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace kv::ui {

class Progress;

// Writes the rows of a model, in the model's own row order, to an .xlsx workbook:
// one header row with the captions, then one row per model row with the given
// columns in the given order. Numbers stay numbers and dates stay dates (the raw
// value role is preferred over the display text). The workbook is written to a
// temporary file beside the target and renamed at the end, so a failure or a
// cancel leaves nothing half-written. Returns false with a Turkish message in
// *error on failure; a cancel from progress returns false with an empty error.
// decimals, per column, gives the decimals a column's numbers show (and are rounded to)
// as the list shows them; a column without one (or -1) keeps every digit.
bool exportModelToXlsx(const QAbstractItemModel *model, const QList<int> &columns, const QStringList &headers,
                       const QString &path, Progress *progress, QString *error, const QList<int> &decimals = {});

} // namespace kv::ui
