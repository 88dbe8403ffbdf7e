#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

// How a sheet shows a number cell, from its style's number format.
enum class XlsxNumberKind
{
    Plain,
    Date,
    Time,
    DateTime
};

struct XlsxSheet
{
    QString name;
    bool isWorksheet = false; // not a chart sheet or another kind
    // rows[r][c] with 0-based r and c; a missing cell is an invalid QVariant and a
    // row holds cells up to its last value only.
    QList<QVariantList> rows;
    int columnCount = 0;
    // Number cells whose format shows a date or time, by (row - 1) * 16384 + (column - 1).
    QHash<qint64, XlsxNumberKind> numberKinds;
};

// Reads the cell values of an .xlsx workbook (Office Open XML), as any office
// program or library writes it. Formulas give their last computed value; styles,
// merged cells and pictures are not read. Date cells stay numbers (see excelDate).
class XlsxReader
{
public:
    // Reads the whole workbook; false with a Turkish message in errorString().
    // With worksheetLimit >= 0 only the cells of that many worksheets are read (the
    // first in the workbook's order); the other sheets are listed without cells.
    bool open(const QString &path, int worksheetLimit = -1);
    QString errorString() const { return m_error; }

    // Sheets in the workbook's own order; a sheet index is 0-based.
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    QStringList sheetNames() const;
    const XlsxSheet &sheet(int sheet) const { return m_sheets.at(sheet); }

    // The last row / column that holds a value (1-based), 0 for an empty sheet.
    int rowCount(int sheet) const;
    int columnCount(int sheet) const;
    // 1-based row and column as in Excel ("B3" is row 3, column 2). Numbers come as
    // double, text as QString, booleans as bool, error cells as their text
    // ("#DIV/0!"); an empty or absent cell is an invalid QVariant.
    QVariant cell(int sheet, int row, int column) const;
    // Whether a number cell shows as a date, a time or both (Plain for any other cell).
    XlsxNumberKind numberKind(int sheet, int row, int column) const;
    // The number format a format code describes ("dd.mm.yyyy" is a date, "0.00" plain).
    static XlsxNumberKind kindOfFormat(QStringView formatCode);

    // The workbook counts days from 1904 (old Mac files) instead of 1900.
    bool uses1904Dates() const { return m_date1904; }

    // The date of a day number of the 1900 system. Excel takes 1900 for a leap year:
    // serial 60 is a 29 February 1900 that never was (invalid here), and serials
    // above it are one day ahead of a plain count. Invalid below 1 and past 9999.
    static QDate excelDate(double serial);

private:
    QList<XlsxSheet> m_sheets;
    QString m_error;
    bool m_date1904 = false;
};

} // namespace kv
