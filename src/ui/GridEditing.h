#pragma once

#include <QString>

namespace kv::ui {

class DataGrid;

// Puts the cursor into field's cell of the grid's current row and opens its editor,
// as after "Satır Ekle" in the windows whose grids are edited in place.
void editCell(DataGrid *grid, const QString &field);

} // namespace kv::ui
