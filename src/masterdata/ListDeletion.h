#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace fb {
class Transaction;
}

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
}

// How many rows of other tables point at a record: the sum of what these count
// statements give, each with the record's ID as :p1 (on the scratch dataset Tbl_Temp).
int countUses(const QStringList &countStatements, const QVariant &id);

// "Tümünü Sil" of a master-data list page: after the two confirmations, deletes every
// record the grid shows (its filter applied: what the user does not see is not
// touched), keeps those whose uses() is not 0 and says how many were kept, commits
// `list` once and re-reads. Cancelling the progress deletes nothing.
void deleteAllShown(QWidget *parent, ui::DataGrid *grid, fb::Transaction &list,
                    const std::function<int(const QVariant &id)> &uses);

// "Kayıt Sil" of a small list window: after the delete question, the row the list shows
// is deleted and the list re-read. Nothing when no row shows or the answer is no.
void deleteShownRow(QWidget *parent, Dataset *ds);

} // namespace kv
