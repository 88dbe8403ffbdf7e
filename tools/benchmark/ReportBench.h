#pragma once

#include <QString>

namespace bench {

struct ReportFigures
{
    int lines = 0;
    int pages = 0;
    double prepareMs = 0; // the engine's run over the bound datasets
    double pdfMs = 0;     // prepared pages written as one PDF file
    double totalMs = 0;   // prepare + PDF: a quotation printed to PDF
    double pagesPerSecond = 0;
};

// Prints a quotation of `lines` lines with the layout as the template window does
// (document preparation, then the engine) and writes it to PDF; medians of rounds.
ReportFigures measureReport(const QString &dbPath, const QString &programFolder, const QString &layout, int lines,
                            int rounds);

} // namespace bench
