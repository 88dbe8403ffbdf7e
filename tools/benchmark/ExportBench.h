#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {
class Dataset;
}

namespace bench {

struct ExportFigures
{
    qint64 rows = 0;
    int columns = 0;
    std::vector<double> modelMs; // exportModelToXlsx through kv::DatasetModel
    std::vector<double> rawMs;   // the same cells written with libxlsxwriter directly
    qint64 modelBytes = 0;
    qint64 rawBytes = 0;
};

// Exports the dataset's rows (the given fields, in that order) to .xlsx files in
// folder, rounds times each way, alternating: once through kv::DatasetModel and
// exportModelToXlsx, once as the same values with the same cell types and formats
// written straight from memory with libxlsxwriter (values read out beforehand,
// outside the timing). The files are removed afterwards.
ExportFigures measureExport(kv::Dataset &ds, const QStringList &fields, const QString &folder, int rounds);

} // namespace bench
