#pragma once

#include "sheet/Sheet.h"

namespace kv {

// The first worksheet of an Excel 97-2003 (.xls, BIFF) workbook, read with FreeXL by
// velvora-xls in a process of its own; a crash or a hang there refuses the file.
// Its answer is read as it comes: a cell longer than Excel holds (32,767 characters)
// or a sheet of more than kMaxXlsAnswerBytes refuses the file, and the reader runs
// with limits on memory, processor time and file writes.
std::unique_ptr<Sheet> openXls(const QString &path, QString *error);
constexpr qint64 kMaxXlsCellBytes = 32767 * 3; // the UTF-8 of Excel's longest cell
constexpr qint64 kMaxXlsAnswerBytes = qint64(32) << 20;
constexpr qint64 kXlsReaderAddressSpace = qint64(1) << 30;
// Tests: another program in velvora-xls's place.
void setXlsReaderProgram(const QString &path);

} // namespace kv
