/*
 * Compares the report windows with a plain fetch of the statements behind them. The line report is
 * opened as a new window each time and timed until its background reading ends, while the analysis
 * keeps one window and reruns each view in it. Both alternate raw fetches and window runs within a
 * round, after an unrecorded warm-up, and report medians. The windows read through the data
 * module's shared datasets, so a Session must be alive around them.
 */
#include "RaporBench.h"

#include "BenchSession.h"
#include "ListBench.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "followup/Rapor_Filtre.h"
#include "followup/Raporlar.h"
#include "ui/DataGrid.h"
#include "ui/FieldBinder.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// repaint() draws the widget at once; processEvents() then handles what showing and drawing left
// in the queue.
void paint(QWidget &w)
{
    w.repaint();
    QCoreApplication::processEvents();
}

// Opens, shows and paints the line report, then lets it read every line; a product
// restriction of -1 lists nothing.
ReadTimes openReport(bool empty, qint64 *rows)
{
    // Started before the window is constructed, so the first paint time includes building it.
    QElapsedTimer t;
    t.start();
    kv::TFrm_Raporlar w(kv::ReportKind::QuotationLines,
                        empty ? kv::ReportRestriction::Product : kv::ReportRestriction::None, -1);
    w.show();
    paint(w);
    const ReadTimes r = readRest(*kv::Frm_DataModule->Tbl_Raporlar, w, t);
    // Taken after readRest, because the count is complete only once the background reading has
    // ended.
    if (rows)
        *rows = kv::Frm_DataModule->Tbl_Raporlar->rowCount();
    return r;
}

} // namespace

ReportListFigures measureLineReport(const QString &dbPath, const QString &programFolder, int rounds)
{
    ReportListFigures f;
    Session s(dbPath, programFolder);
    const QString sql =
        kv::TFrm_Raporlar::selectSql(kv::ReportKind::QuotationLines, kv::ReportRestriction::None, false);
    rawFetch(s.dm.IBDatabase, s.dm.IBTransaction, sql); // warm-up
    // Warms up the window's path as well as the raw one.
    openReport(false, nullptr);
    std::vector<double> raw, first, open, pause, empty;
    for (int i = 0; i < rounds; ++i) {
        raw.push_back(rawFetch(s.dm.IBDatabase, s.dm.IBTransaction, sql).totalMs);
        const ReadTimes r = openReport(false, &f.rows);
        first.push_back(r.firstPaintMs);
        open.push_back(r.allRowsMs);
        pause.push_back(r.longestPauseMs);
        empty.push_back(openReport(true, nullptr).allRowsMs);
    }
    f.rawFetchMs = median(raw);
    f.firstPaintMs = median(first);
    f.openMs = median(open);
    // The worst round, not the median: pauses of 12, 15 and 40 ms give 40. This needs rounds to be
    // at least 1, as an empty vector has no element to dereference.
    f.longestPauseMs = *std::max_element(pause.begin(), pause.end());
    f.emptyOpenMs = median(empty);

    f.rawRowBytes = rawRowData(s.dm.IBDatabase, s.dm.IBTransaction, sql).bytes;
    // The windows of the timed rounds are destroyed by now, so the growth is that of the single
    // window below.
    const qint64 before = heapInUse();
    {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<kv::TFrm_Raporlar>(kv::ReportKind::QuotationLines);
        w->show();
        paint(*w);
        // Only the reading matters here; the times it returns are dropped.
        readRest(*s.dm.Tbl_Raporlar, *w, t);
        // Must be read while the window still exists, with all its rows loaded.
        f.heapGrowth = heapInUse() - before;
    }
    return f;
}

std::vector<AnalysisFigures> measureAnalysis(const QString &dbPath, const QString &programFolder, int rounds)
{
    std::vector<AnalysisFigures> out;
    Session s(dbPath, programFolder);
    // Fixed once, so the window and the raw statements cover the same period.
    const QDate to = QDate::currentDate();
    const QDate from = to.addDays(-365);
    kv::TFrm_Analiz w;
    w.startDate()->setValue(from);
    w.endDate()->setValue(to);
    w.show();
    for (int v = 0; v < kv::TFrm_Analiz::ViewCount; ++v) {
        AnalysisFigures f;
        f.view = kv::TFrm_Analiz::viewName(v);
        // The raw path reads the same statement with the two dates written in.
        const QString sql = QString(kv::TFrm_Analiz::selectSql(v))
                                .replace(u":D1"_s, u"'%1'"_s.arg(from.toString(Qt::ISODate)))
                                .replace(u":D2"_s, u"'%1'"_s.arg(to.toString(Qt::ISODate)));
        // Selects the view that the raporla() calls below run again.
        w.showView(v); // warm-up
        rawFetch(s.dm.IBDatabase, s.dm.IBTransaction, sql);
        std::vector<double> raw, run;
        for (int i = 0; i < rounds; ++i) {
            const RawFetch r = rawFetch(s.dm.IBDatabase, s.dm.IBTransaction, sql);
            raw.push_back(r.totalMs);
            f.rows = r.rows;
            // The window already exists, so its creation is not part of the run time.
            QElapsedTimer t;
            t.start();
            w.raporla();
            paint(w);
            run.push_back(msSince(t));
        }
        f.rawFetchMs = median(raw);
        f.runMs = median(run);
        out.push_back(f);
    }
    w.reject();
    return out;
}

} // namespace bench
