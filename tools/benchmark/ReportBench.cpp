/*
 * Times a quotation's way from the open datasets to a PDF file. It creates a quotation of the
 * wanted length, opens and prepares it through the template window's functions, loads the layout,
 * then runs the engine and the PDF export repeatedly, timing the two apart. The data module is a
 * local object published through the global Frm_DataModule, so that pointer is cleared again
 * before returning.
 */
#include "ReportBench.h"

#include "ListBench.h"
#include "UiBench.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "documents/TeklifKomutlari.h"
#include "printing/Yazdir.h"
#include "report/Engine.h"
#include "report/PreparedReport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace bench {

ReportFigures measureReport(const QString &dbPath, const QString &programFolder, const QString &layout, int lines,
                            int rounds)
{
    ReportFigures f;
    f.lines = lines;
    kv::ProgramFolder::setOverride(programFolder);
    kv::TFrm_DataModule dm;
    kv::Frm_DataModule = &dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});
    const qint64 id = makeQuotation(dm, lines);
    kv::teklif::openHeader(id, {});
    kv::teklif::openDetails();
    kv::yazdir::prepareQuotation(0, true);
    kv::report::Engine &engine = kv::yazdir::engine();
    QString error;
    // A load that reports success but leaves no file name counts as a failure too, so no empty
    // layout gets timed.
    if (!engine.load(layout, &error) || engine.fileName().isEmpty())
        throw std::runtime_error(QString(u"layout: "_s + layout + u" "_s + error).toStdString());

    // The PDF is overwritten each round and removed together with this directory.
    QTemporaryDir out;
    std::vector<double> prepare, pdf;
    // Runs rounds + 1 times: 5 rounds make 6 runs, of which the first is not recorded.
    for (int i = 0; i <= rounds; ++i) { // the first round warms up
        QElapsedTimer t;
        t.start();
        std::unique_ptr<kv::report::PreparedReport> r = engine.prepare();
        const double p = static_cast<double>(t.nsecsElapsed()) / 1e6;
        t.restart();
        if (!r->exportPdf(out.filePath(u"teklif.pdf"_s), &error))
            throw std::runtime_error(error.toStdString());
        const double w = static_cast<double>(t.nsecsElapsed()) / 1e6;
        f.pages = r->pageCount();
        if (i > 0) {
            prepare.push_back(p);
            pdf.push_back(w);
        }
    }
    f.prepareMs = median(prepare);
    f.pdfMs = median(pdf);
    // The sum of two medians, not the median of the sums. With 40 ms, 60 ms and 5 pages the total
    // is 100 ms, or 50 pages per second.
    f.totalMs = f.prepareMs + f.pdfMs;
    f.pagesPerSecond = f.totalMs > 0 ? f.pages * 1000.0 / f.totalMs : 0;
    for (kv::Dataset *d : dm.datasets())
        d->close();
    dm.disconnect();
    kv::Frm_DataModule = nullptr;
    kv::ProgramFolder::setOverride(QString());
    return f;
}

} // namespace bench
