#pragma once

#include <QString>
#include <vector>

namespace bench {

struct ImportFigures
{
    int rows = 0;
    int columns = 0;
    qint64 fileBytes = 0;
    std::vector<double> rawMs;    // one prepared INSERT per row in one transaction, committed
    std::vector<double> importMs; // the product import from the .xlsx file to its commit
};

// Writes `rows` products of `columns` fields into an .xlsx in folder (libxlsxwriter,
// outside the timing), then measures alternately, rounds times each, on the database
// at dbPath: the same rows inserted with one prepared statement in one transaction
// (values converted beforehand, a generator value per row inside the statement), and
// the product import (Sheet::open, then ExcelImport through Tbl_Stok_Kart: read,
// check, write, commit). The rows added are deleted again at the end.
ImportFigures measureImport(const QString &dbPath, const QString &folder, int rows, int rounds);

} // namespace bench
