#pragma once

#include <QString>
#include <vector>

namespace bench {

struct ReportListFigures
{
    qint64 rows = 0;
    double rawFetchMs = 0;    // raw OO API fetch of the quotation-line report's statement
    double firstPaintMs = 0;  // report window created, shown and painted with its first screenful
    double openMs = 0;        // ... and every line read in the background and painted
    double longestPauseMs = 0; // the longest the window went without handling events meanwhile
    double emptyOpenMs = 0;   // the same restricted to a product without lines: the fixed cost
    qint64 heapGrowth = 0;    // heap growth of one window, open and painted
    qint64 rawRowBytes = 0;   // the bytes the fetched values occupy (see rawRowData)
};

struct AnalysisFigures
{
    QString view;
    qint64 rows = 0;
    double rawFetchMs = 0; // raw OO API fetch of the view's grouped statement
    double runMs = 0;      // "&Raporla": the statement, the grouped grid and the chart, painted
};

// The quotation-line report (every current quotation's lines) against its raw statement.
ReportListFigures measureLineReport(const QString &dbPath, const QString &programFolder, int rounds);

// Each analysis view run over the last year against its raw statement.
std::vector<AnalysisFigures> measureAnalysis(const QString &dbPath, const QString &programFolder, int rounds);

} // namespace bench
