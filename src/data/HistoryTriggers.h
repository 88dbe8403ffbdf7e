#pragma once

#include <QString>
#include <QStringList>

namespace kv::history {

// The tables whose entered values the change history records, with the document
// table each belongs to ("TEKLIF_SATIR" -> "TEKLIF").
struct RecordedTable
{
    QString table;
    QString header;
};
const QList<RecordedTable> &recordedTables();

// The tables of one document kind's history ("TEKLIF": the header and its child tables).
QStringList tablesOf(const QString &header);

// The columns of table whose changes are recorded, the product's key first where it has one.
QStringList recordedColumns(const QString &table);

// Whether the history keeps only that a column changed, not its content (long texts).
bool isTextOnlyChanged(const QString &table, const QString &column);

// The AFTER INSERT OR UPDATE OR DELETE trigger of every recorded table, as script text
// (SET TERM blocks included), made from one table of the columns a user enters. The
// company schema script ends with it, so creation and upgrade both make the triggers.
QString triggerScript();

} // namespace kv::history
