/*
 * Opens the editor of one cell in the grid's current row, in whichever band view shows that
 * column.
 */
#include "ui/GridEditing.h"

#include "ui/DataGrid.h"

#include <QTableView>

namespace kv::ui {

void editCell(DataGrid *grid, const QString &field)
{
    const int col = grid->proxyModel()->columnOf(field);
    const int row = grid->proxyModel()->proxyRow(grid->currentSourceRow());
    // Nothing happens for a field the grid lacks, or when the current row is filtered out or under
    // a collapsed group.
    if (col < 0 || row < 0)
        return;
    // The band view that shows the column.
    for (DataGrid::Band band : {DataGrid::Band::Left, DataGrid::Band::Middle, DataGrid::Band::Right}) {
        QTableView *v = grid->view(band);
        if (!v || v->isColumnHidden(col))
            continue;
        const QModelIndex index = grid->proxyModel()->index(row, col);
        v->setFocus();
        v->setCurrentIndex(index);
        v->edit(index);
        return;
    }
}

} // namespace kv::ui
