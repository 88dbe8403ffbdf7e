#pragma once

#include "sheet/Sheet.h"

namespace kv {

// The first worksheet of an Excel 97-2003 (.xls, BIFF) workbook, read with FreeXL by
// velvora-xls in a process of its own; a crash or a hang there refuses the file.
std::unique_ptr<Sheet> openXls(const QString &path, QString *error);

// The readers' messages: "cannot be read" with the reason, and "password-protected".
QString sheetUnreadable(const QString &path, const QString &reason);
QString sheetPasswordProtected(const QString &path);

} // namespace kv
