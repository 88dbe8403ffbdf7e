/*
 * Times two ways of writing the same dataset rows to an .xlsx file: the application's model
 * export, and a bare loop over libxlsxwriter calls that serves as the baseline. The wanted columns
 * are looked up first and their values converted to plain cells before any clock starts. Each
 * round then runs both writers, one after the other, and records a time for each. A missing field
 * or a failed write ends the measurement with an fb::Error.
 */
#include "ExportBench.h"

#include "ListBench.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "fb/Error.h"
#include "ui/XlsxExport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <string>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// One cell as the direct writer gets it: already in libxlsxwriter's terms.
struct Cell
{
    // Selects which member counts: number serves Integer, Double and Date, text serves Text, and
    // Empty uses neither.
    enum Kind : char
    {
        Empty,
        Integer,
        Double,
        Date,
        Text
    } kind = Empty;
    double number = 0;
    std::string text;
};

// Turns a date into Excel's day serial. Excel counts a 29 February 1900 that never existed, so
// dates before 1 March 1900 sit one lower than the plain distance from the base: 1 January 1900 is
// 2 days away and becomes 1, while 1 March 1900 is 61 days away and stays 61.
double excelDay(const QDate &d)
{
    static const QDate base(1899, 12, 30);
    qint64 days = base.daysTo(d);
    if (days < 61)
        --days; // Excel's 29 Feb 1900
    return static_cast<double>(days);
}

Cell toCell(const QVariant &v)
{
    Cell c;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        c.kind = Cell::Integer;
        c.number = v.toDouble();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.kind = Cell::Double;
        c.number = v.toDouble();
        break;
    case QMetaType::QDate:
        c.kind = Cell::Date;
        c.number = excelDay(v.toDate());
        break;
    // Types not listed above go out as their string form, in UTF-8 as libxlsxwriter expects; an
    // empty string counts as Empty, so no cell is written for it.
    default:
        c.text = v.toString().toStdString();
        c.kind = c.text.empty() ? Cell::Empty : Cell::Text;
        break;
    }
    return c;
}

// Expects cells row by row, with columns above zero because the row count comes from dividing by
// it, and at least that many headers.
double writeDirect(const QString &path, const QStringList &headers, const std::vector<Cell> &cells,
                   int columns)
{
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so cells must be written in row
    // order, header first.
    options.constant_memory = 1; // as the export writes
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sayfa1");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *dbl = workbook_add_format(wb);
    // Shows two to eight decimals: 1234.5 appears as 1,234.50.
    format_set_num_format(dbl, "#,##0.00######");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 14, nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), headers.at(c).toUtf8().constData(), bold);
    const size_t rows = cells.size() / static_cast<size_t>(columns);
    for (size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Cell &cell = cells[r * static_cast<size_t>(columns) + static_cast<size_t>(c)];
            // Sheet row 0 holds the headers. With 3 columns, r = 2 and c = 1 read cells[7] and
            // land in sheet row 3.
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
            case Cell::Empty:
                break;
            case Cell::Integer:
                worksheet_write_number(ws, row, col, cell.number, nullptr);
                break;
            case Cell::Double:
                worksheet_write_number(ws, row, col, cell.number, dbl);
                break;
            case Cell::Date:
                worksheet_write_number(ws, row, col, cell.number, date);
                break;
            case Cell::Text:
                worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr);
                break;
            }
        }
    }
    // Closing assembles the file and frees the workbook with its formats, so the time is taken
    // only afterwards.
    const lxw_error err = workbook_close(wb);
    const double ms = msSince(timer);
    if (err != LXW_NO_ERROR)
        throw fb::Error(u"libxlsxwriter: %1"_s.arg(QString::fromUtf8(lxw_strerror(err))));
    return ms;
}

} // namespace

ExportFigures measureExport(kv::Dataset &ds, const QStringList &fields, const QString &folder, int rounds)
{
    kv::DatasetModel model(&ds);
    QList<int> columns;
    for (const QString &f : fields) {
        const int c = model.columnOf(f);
        if (c < 0)
            throw fb::Error(u"Listede %1 alanı yok."_s.arg(f));
        columns << c;
    }
    ExportFigures fig;
    fig.rows = model.rowCount();
    fig.columns = static_cast<int>(columns.size());

    // Filled outside the timed rounds, so the direct figure leaves out dataset access and
    // conversion.
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(fig.rows) * static_cast<size_t>(fig.columns));
    for (int r = 0; r < ds.rowCount(); ++r)
        for (int c : std::as_const(columns))
            cells.push_back(toCell(ds.valueAt(r, c)));

    const QString modelPath = QDir(folder).filePath(u"export-model.xlsx"_s);
    const QString rawPath = QDir(folder).filePath(u"export-direct.xlsx"_s);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!kv::ui::exportModelToXlsx(&model, columns, fields, modelPath, nullptr, &error))
            throw fb::Error(error);
        fig.modelMs.push_back(msSince(timer));
        fig.rawMs.push_back(writeDirect(rawPath, fields, cells, fig.columns));
    }
    // Every round overwrites the same two files, so the sizes are those of the last round.
    fig.modelBytes = QFileInfo(modelPath).size();
    fig.rawBytes = QFileInfo(rawPath).size();
    QFile::remove(modelPath);
    QFile::remove(rawPath);
    return fig;
}

} // namespace bench
