#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>

namespace kv {

// The first worksheet of a workbook as the imports read it: the text of a cell by
// row and column, both counted from 1 (column A is 1), whatever the file's format.
class Sheet
{
public:
    virtual ~Sheet() = default;

    // The last row / column that holds a value; 0 for an empty sheet.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;

    // A cell's text as a Turkish copy of the office program shows it: text as it
    // stands; numbers in their shortest exact decimal form with a decimal comma and
    // no grouping ("12,5", "8690123456789"); dates and times in the short forms
    // "dd.MM.yyyy", "HH:mm:ss" and "dd.MM.yyyy HH:mm:ss"; truth values "DOĞRU" /
    // "YANLIŞ"; error cells as their code ("#DIV/0!"). Empty for an empty cell and
    // for any cell outside the sheet.
    virtual QString text(int row, int column) const = 0;

    // Opens the first worksheet of an Excel 97-2003 (.xls) or Office Open XML (.xlsx)
    // workbook, told apart by content, not by name. nullptr when it cannot be read
    // (missing, damaged, password-protected, not a workbook), with a Turkish message
    // that names the file in *error.
    static std::unique_ptr<Sheet> open(const QString &path, QString *error);

    // The texts text() gives for numbers, dates and times, shared by the readers.
    static QString numberText(double value);
    enum class DateForm
    {
        Date,
        Time,
        DateTime
    };
    static QString dateTimeText(const QDate &date, const QTime &time, DateForm form);
};

} // namespace kv
