#pragma once

#include "sheet/Sheet.h"

namespace kv {

// The first worksheet of an Excel 97-2003 (.xls, BIFF) workbook, read with FreeXL by
// velvora-xls in a process of its own; a crash or a hang there refuses the file.
std::unique_ptr<Sheet> openXls(const QString &path, QString *error);

} // namespace kv
