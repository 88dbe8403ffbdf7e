#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kvtest {

// Rows of a test worksheet, row 1 first. A cell is text (QString), a number (double,
// int), a date, a time or both (QDate, QTime, QDateTime: written with a date format),
// a truth value (bool), or nothing (an invalid QVariant).
using SheetRows = QList<QVariantList>;

// Writes the rows into the first worksheet of an .xlsx with libxlsxwriter, as an
// office program would; `second` fills a second worksheet.
void writeXlsx(const QString &path, const SheetRows &rows, const SheetRows &second = {});

// An OLE compound file holding up to three streams of up to 6 MiB (each padded to 4 KiB,
// so that no mini stream is needed), as .xls files and encrypted .xlsx files are kept.
void writeCompoundFile(const QString &path, const QList<QPair<QString, QByteArray>> &streams);

// What Excel writes for a workbook saved with a password to open it: an .xlsx is an
// OLE container of EncryptionInfo and EncryptedPackage; an .xls has FILEPASS
// (RC4 encryption) right after the workbook's first record.
void writeEncryptedXlsx(const QString &path);
void writeProtectedXls(const QString &path);
// A small BIFF8 workbook whose first worksheet has rows x columns cells, each showing
// the one shared string text (Latin-1, at most 8,200 characters; as few bytes as the file holds, however often it shows).
void writeSharedStringXls(const QString &path, const QString &text, int rows, int columns);

} // namespace kvtest
