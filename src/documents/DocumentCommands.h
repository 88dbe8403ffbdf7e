#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace kv {

class Dataset;

// Pieces of the quotation and order list commands that do the same on either document.
namespace documents {

// A side table copied with its document: rows read in `order`, written through ds with
// the named computations switched off for this connection (stored values kept).
struct ChildTable
{
    QString table;
    Dataset *ds;
    QStringList triggers;
    QString order;
};

// Copies the side rows of document `from` to `to` (docField is their key to the header),
// showing progress; the header is re-read at the end.
void copyChildren(Dataset *header, const QList<ChildTable> &children, const QString &docField, const QVariant &from,
                  const QVariant &to, const QString &progressText);

// A clone of the current header row (new ID from the generator), posted; its ID.
QVariant cloneHeader(Dataset *h);

// The header in its single-row form: the document `id` (null: none yet, a row is inserted next).
void openHeaderRow(Dataset *h, const QString &table, const QVariant &id);
// The condition openHeaderRow puts after the header's select.
QString headerRowCondition();

// Settings and the user list, which the editors read.
void openSettingsAndUsers();

// When an opening fails before the editor is shown, what it wrote goes away.
void undoOpening(Dataset *h);

// The row the list shows as current, or none (an empty or filtered-out list).
Dataset *focused(Dataset *list);

void info(QWidget *parent, const QString &text);

// Commits the main transaction and reads the list again.
void commitAndRefresh(Dataset *list);

// A status menu item (administrators): writes value into field of the list's focused row.
void setStatus(QWidget *parent, Dataset *list, const QString &field, const QVariant &value);

// A new header row in the editor's transaction: number, the user as representative, the
// settings' values of settingsFields and, with a customer, that customer dated today;
// left in edit state for the caller's own values.
void insertHeader(Dataset *h, const QString &table, const QString &number, const QStringList &settingsFields,
                  const QVariant &customerId);

} // namespace documents
} // namespace kv
