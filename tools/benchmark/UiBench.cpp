/*
 * Measures windows as a user meets them: the main window with its filter row, the customer and
 * product selectors, the document editors, and the transfer of quotation lines into an order. The
 * measuring functions build a data module, publish it through kv::Frm_DataModule for the windows,
 * and reset that pointer and the program folder at the end. Raw fetches of comparable data serve
 * as the baseline for all but the transfer and the filter keys. makeQuotation and makeOrder commit
 * documents of a chosen length, so those runs leave new documents in the database.
 */
#include "UiBench.h"

#include "ListBench.h"
#include "app/Ana_Form.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "ui/DataGrid.h"
#include "documents/DocumentCommands.h"
#include "documents/SiparisKomutlari.h"
#include "documents/Siparis_Formu.h"
#include "documents/Teklif_Formu.h"
#include "documents/Teklif_Sec.h"
#include "documents/TeklifKomutlari.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_sec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The list statement of the main window with the whole tree chosen (every current quotation).
const QString kAllCurrent = u"select TEKLIF.*, rehber.unvani from teklif"
                            " left outer join rehber on (teklif.cari_kart_id = rehber.id)"
                            " where ISLEM_TIPI=1 AND REVIZYON=0 ORDER BY TEKLIF.TARIH,TEKLIF.ID"_s;

// Repaints the viewport of the quotation grid, which is where a table view draws its rows, and
// then handles the events still waiting.
void paintNow(kv::TFrm_Ana_Form &w)
{
    QTableView *v = w.grid(kv::TFrm_Ana_Form::PageTeklif)->view();
    v->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Creates, shows and paints the window with the quotation list for status (empty = all),
// then lets it read the rest of the list.
ReadTimes openWindow(const QString &status, qint64 *rows)
{
    // Started before the window is constructed, so creation, filter and first paint all count.
    QElapsedTimer t;
    t.start();
    kv::TFrm_Ana_Form w;
    w.show();
    w.applyQuotationFilter(status);
    paintNow(w);
    const ReadTimes r = readRest(*kv::Frm_DataModule->Tbl_Teklif_Liste, w, t);
    if (rows)
        *rows = kv::Frm_DataModule->Tbl_Teklif_Liste->rowCount();
    w.close();
    return r;
}

} // namespace

UiFigures measureMainWindow(const QString &dbPath, const QString &programFolder, int rounds)
{
    UiFigures f;
    kv::ProgramFolder::setOverride(programFolder);
    kv::TFrm_DataModule dm;
    // The windows find the data module through this global, so it is set before the first one is
    // created. It is reset below because dm is local and the pointer would outlive it.
    kv::Frm_DataModule = &dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});

    // One raw fetch and one window are run without being recorded, so that filling caches does not
    // burden the first round.
    rawFetch(dm.IBDatabase, dm.IBTransaction, kAllCurrent); // warm-up
    openWindow(QString(), nullptr);
    std::vector<double> raw, first, full, pause, empty;
    for (int i = 0; i < rounds; ++i) {
        raw.push_back(rawFetch(dm.IBDatabase, dm.IBTransaction, kAllCurrent).totalMs);
        const ReadTimes r = openWindow(QString(), &f.rows);
        first.push_back(r.firstPaintMs);
        full.push_back(r.allRowsMs);
        pause.push_back(r.longestPauseMs);
        // The same window filtered to the status "(yok)" is recorded as the empty case, which
        // shows how much of the full time belongs to the window and not to the rows.
        empty.push_back(openWindow(u"(yok)"_s, nullptr).allRowsMs);
    }
    f.rawFetchMs = median(raw);
    f.firstPaintMs = median(first);
    f.fullWindowMs = median(full);
    // The worst pause of all rounds is kept, since a median would hide a single long freeze. This
    // needs at least one round.
    f.longestPauseMs = *std::max_element(pause.begin(), pause.end());
    f.emptyWindowMs = median(empty);

    // Typing a customer name into the filter row, one key at a time, then deleting it.
    {
        kv::TFrm_Ana_Form w;
        w.show();
        w.applyQuotationFilter(QString());
        paintNow(w);
        // All rows are brought in before the first key, so the keys are timed against the complete
        // list and not against one still being read.
        kv::Frm_DataModule->Tbl_Teklif_Liste->fetchRemaining();
        paintNow(w); // the waiting sort applies in the turn after the last rows, before any key
        kv::ui::DataGrid *grid = w.grid(kv::TFrm_Ana_Form::PageTeklif);
        f.typed = u"yıldız enerji"_s;
        QString text;
        // One key press: the new filter text is set, applied at once and painted, all inside the
        // timed span.
        auto key = [&](const QString &t) {
            QElapsedTimer timer;
            timer.start();
            grid->setFilterText(u"UNVANI"_s, t);
            grid->applyFiltersNow();
            paintNow(w);
            f.keyMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        };
        // The filter grows by one character per key: "y", "yı", "yıl" and so on. The 13 characters
        // give 13 times here and another 13 while deleting, so keyMs ends with 26 entries.
        for (const QChar c : f.typed) {
            text += c;
            key(text);
        }
        // The text is shortened before each key, so the last one applies an empty filter and times
        // the return to the full list.
        while (!text.isEmpty()) {
            text.chop(1);
            key(text);
        }
        w.close();
    }
    // Reached after the block above has destroyed its window, so no window is left using the
    // connection.
    dm.disconnect();
    kv::Frm_DataModule = nullptr;
    kv::ProgramFolder::setOverride(QString());
    return f;
}

namespace {

// Works for any window type with show(), tumunuGoster(), repaint() and reject(). With all set, the
// complete list is requested after showing; otherwise the window stays as it opens.
template <typename Selector> double openSelectorMs(bool all, qint64 *rows, kv::Dataset *list)
{
    QElapsedTimer t;
    t.start();
    Selector w;
    w.show();
    if (all)
        w.tumunuGoster();
    // Pending events are handled before the repaint, so that work queued by show() is done when
    // the window is drawn, and once more after it.
    QCoreApplication::processEvents();
    w.repaint();
    QCoreApplication::processEvents();
    // The clock is read before the rows are counted and the window is closed, so neither is part
    // of the result.
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (rows)
        *rows = list->rowCount();
    w.reject();
    return ms;
}

// list has to be the dataset the selector fills, because the row count is read from it. allSql is
// the raw counterpart of the complete list only; the grouped opening has no baseline of its own.
template <typename Selector>
SelectorFigures measureOne(const QString &name, kv::TFrm_DataModule &dm, kv::Dataset *list, const QString &allSql,
                           int rounds)
{
    SelectorFigures f;
    f.name = name;
    rawFetch(dm.IBDatabase, dm.IBTransaction, allSql); // warm-up
    openSelectorMs<Selector>(true, nullptr, list);
    std::vector<double> raw, all, grouped;
    for (int i = 0; i < rounds; ++i) {
        raw.push_back(rawFetch(dm.IBDatabase, dm.IBTransaction, allSql).totalMs);
        all.push_back(openSelectorMs<Selector>(true, &f.rows, list));
        grouped.push_back(openSelectorMs<Selector>(false, nullptr, list));
    }
    f.rawFetchMs = median(raw);
    f.allMs = median(all);
    f.groupedMs = median(grouped);
    return f;
}

} // namespace

std::vector<SelectorFigures> measureSelectors(const QString &dbPath, const QString &programFolder, int rounds)
{
    kv::ProgramFolder::setOverride(programFolder);
    kv::TFrm_DataModule dm;
    kv::Frm_DataModule = &dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});
    // Group and item lists are opened before any selector exists, so this first opening falls
    // outside the timings.
    dm.Tbl_Cari_Grup_Liste->open();
    dm.Tbl_Cari_Liste->open();
    dm.Tbl_Stok_Grup_Liste->open();
    dm.Tbl_Stok_Liste->open();
    std::vector<SelectorFigures> out;
    out.push_back(measureOne<kv::TFrm_Cari_Sec>(u"Müşteri seçimi (customer selector)"_s, dm, dm.Tbl_Cari_Liste,
                                                u"select rehber.* from rehber ORDER BY rehber.ID"_s, rounds));
    out.push_back(measureOne<kv::TFrm_Stok_Sec>(u"Ürün seçimi (product selector)"_s, dm, dm.Tbl_Stok_Liste,
                                                u"select * from stok_karti ORDER BY ID"_s, rounds));
    dm.disconnect();
    kv::Frm_DataModule = nullptr;
    kv::ProgramFolder::setOverride(QString());
    return out;
}

namespace {

// Returns the first column of the first row, or 0 when the statement gives no row.
qint64 scalar(kv::TFrm_DataModule &dm, const QString &sql)
{
    fb::Statement st(dm.IBDatabase, dm.IBTransaction, sql);
    st.open();
    return st.fetch() ? st.value(0).toLongLong() : 0;
}

} // namespace

// A quotation of the generated data with `lines` lines of real products, committed.
qint64 makeQuotation(kv::TFrm_DataModule &dm, int lines)
{
    // The ID is drawn before the insert because the header, its document number and every line
    // need it. RDB$DATABASE holds exactly one row, so the generator advances once.
    const qint64 id = scalar(dm, u"SELECT GEN_ID(GEN_TEKLIF_ID, 1) FROM RDB$DATABASE"_s);
    // The lowest ID gives the same customer on each run over the same data.
    const qint64 customer = scalar(dm, u"SELECT MIN(ID) FROM REHBER"_s);
    fb::Statement h(dm.IBDatabase, dm.IBTransaction,
                    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
                    "UYGULANAN_KUR, TEKLIF_SON_DURUM) VALUES (:ID, 1, 0, :NO, CURRENT_DATE, :C, 'TL', 1, 'BEKLEMEDE')"_s);
    h.setParam(u"ID"_s, id);
    h.setParam(u"NO"_s, u"BENCH-%1"_s.arg(id));
    h.setParam(u"C"_s, customer);
    h.execute();
    // Each execution copies one product into a line: N = 0 takes the first product by ID, N = 1
    // the second. Once N reaches the number of products the select is empty and no line is
    // inserted, so the document can be shorter than asked.
    fb::Statement l(dm.IBDatabase, dm.IBTransaction,
                    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_KUR, TEKLIF_PARA_BIRIMI, CARI_KART_ID, "
                    "STOK_KART_ID, MIKTAR) SELECT FIRST 1 SKIP :N GEN_ID(GEN_TEKLIF_SATIR_ID, 1), :T, CURRENT_DATE, 1, "
                    "'TL', :C, ID, 2 FROM STOK_KARTI ORDER BY ID"_s);
    // The statement is built once and only its parameters change. With lines = 0 the loop is
    // skipped and a header without lines remains.
    for (int i = 0; i < lines; ++i) {
        l.setParam(u"N"_s, i);
        l.setParam(u"T"_s, id);
        l.setParam(u"C"_s, customer);
        l.execute();
    }
    // Committed here, so a later rollback, as in measureTransfer, does not remove the document.
    dm.IBTransaction.commit();
    return id;
}

// An order of the generated data with `lines` lines of real products, committed.
qint64 makeOrder(kv::TFrm_DataModule &dm, int lines)
{
    // Follows the same steps as makeQuotation, with the generators and tables of orders.
    const qint64 id = scalar(dm, u"SELECT GEN_ID(GEN_SIPARIS_ID, 1) FROM RDB$DATABASE"_s);
    const qint64 customer = scalar(dm, u"SELECT MIN(ID) FROM REHBER"_s);
    fb::Statement h(dm.IBDatabase, dm.IBTransaction,
                    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
                    "KAPANDI) VALUES (:ID, 1, :NO, CURRENT_DATE, :C, 'TL', 1, '1')"_s);
    h.setParam(u"ID"_s, id);
    h.setParam(u"NO"_s, u"BENCH-%1"_s.arg(id));
    h.setParam(u"C"_s, customer);
    h.execute();
    // The order line has no customer column, so only N and T are set for each line.
    fb::Statement l(dm.IBDatabase, dm.IBTransaction,
                    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, SIPARIS_KUR, SIPARIS_PARA_BIRIMI, "
                    "STOK_KART_ID, MIKTAR) SELECT FIRST 1 SKIP :N GEN_ID(GEN_SIPARIS_SATIR_ID, 1), :T, CURRENT_DATE, 1, "
                    "'TL', ID, 2 FROM STOK_KARTI ORDER BY ID"_s);
    for (int i = 0; i < lines; ++i) {
        l.setParam(u"N"_s, i);
        l.setParam(u"T"_s, id);
        l.execute();
    }
    dm.IBTransaction.commit();
    return id;
}

namespace {

// Times one opening of an existing document, from reading its header to the painted editor. The
// data module must be connected and published in kv::Frm_DataModule.
double openEditorMs(qint64 id, bool order)
{
    QElapsedTimer t;
    t.start();
    double ms = 0;
    // Shared by both editors. The time is taken after the second round of events and before
    // vazgec(), so leaving the editor is not counted.
    const auto shown = [&](kv::DocumentEditor &e) {
        e.show();
        QCoreApplication::processEvents();
        e.repaint();
        QCoreApplication::processEvents();
        ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        e.vazgec();
    };
    if (order) {
        // Header and details are opened before the editor is constructed, and since the clock
        // already runs, their reading is part of the figure.
        kv::documents::openHeaderRow(kv::Frm_DataModule->Tbl_Siparis, u"SIPARIS"_s, id);
        kv::siparis::openDetails();
        kv::TFrm_Siparis e(kv::TFrm_Siparis::Edit);
        shown(e);
    } else {
        kv::teklif::openHeader(id, {});
        kv::teklif::openDetails();
        kv::TFrm_Teklif e(kv::TFrm_Teklif::Edit);
        shown(e);
    }
    return ms;
}

} // namespace

EditorFigures measureDocumentEditor(const QString &dbPath, const QString &programFolder, int lines, int rounds,
                                    bool order)
{
    EditorFigures f;
    f.lines = lines;
    kv::ProgramFolder::setOverride(programFolder);
    kv::TFrm_DataModule dm;
    kv::Frm_DataModule = &dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});
    // Two documents that differ in their number and their lines: one has the requested lines, the
    // other none. The empty one shows the cost of the editor itself.
    const qint64 full = order ? makeOrder(dm, lines) : makeQuotation(dm, lines);
    const qint64 empty = order ? makeOrder(dm, 0) : makeQuotation(dm, 0);
    const qint64 group = scalar(dm, u"SELECT MIN(PR_ID) FROM STOK_GRUP"_s);

    // What one opening reads: the header and its details, the pick lists, and the
    // product tree and list the product selector shares.
    const QString id = QString::number(full);
    // rawFetch takes no parameters, so the value is written into a copy of the dataset's SQL. For
    // document 42, ":ID" becomes "42"; the dataset's own statement is not changed.
    const auto with = [](const kv::Dataset *ds, const QString &param, const QString &value) {
        return QString(ds->selectSql()).replace(param, value, Qt::CaseInsensitive);
    };
    QStringList statements = {
        kv::TFrm_DataModule::headerSelect(order ? u"SIPARIS"_s : u"TEKLIF"_s) + u" where T.ID = "_s + id,
        dm.Tbl_Lkp_Cari->selectSql(),
        dm.Tbl_Doviz_Lkp->selectSql(),
        dm.Tbl_Tanimlar->selectSql(),
        with(dm.Tbl_Cari_Notlar, u":ID"_s,
             QString::number(scalar(dm, u"SELECT COALESCE(CARI_KART_ID, 0) FROM %1 WHERE ID = %2"_s
                                            .arg(order ? u"SIPARIS"_s : u"TEKLIF"_s, id)))),
        dm.Tbl_Stok_Grup_Liste->selectSql(),
        with(dm.Tbl_Stok_Liste, u":PR_ID"_s, QString::number(group)),
    };
    // The detail datasets differ between orders and quotations, but each of them selects by the
    // document's ID, so one loop can fill them in.
    const QList<kv::Dataset *> details =
        order ? QList<kv::Dataset *>{dm.Tbl_Siparis_Satir, dm.Tbl_Siparis_OdemePlani, dm.Tbl_Siparis_Dosyalar,
                                     dm.Tbl_Siparis_Teslimat}
              : QList<kv::Dataset *>{dm.Tbl_Teklif_Satir, dm.Tbl_Teklif_Opsiyon, dm.Tbl_Odeme_Plani, dm.Tbl_Dosyalar,
                                     dm.Tbl_TResim};
    for (const kv::Dataset *d : details)
        statements << with(d, u":ID"_s, id);
    statements << (order ? dm.Tbl_Siparis_Tipi : dm.Tbl_Teklif_Tipi)->selectSql();
    // Runs the statements one after the other and adds up their times, which gives the cost of the
    // same reading without an editor.
    const auto rawAll = [&] {
        double ms = 0;
        for (const QString &sql : statements)
            ms += rawFetch(dm.IBDatabase, dm.IBTransaction, sql).totalMs;
        return ms;
    };
    rawAll(); // warm-up
    openEditorMs(full, order);
    std::vector<double> raw, open, bare;
    // The raw reading, the full document and the empty one alternate in every round, so that
    // changes in machine load spread over all three medians.
    for (int i = 0; i < rounds; ++i) {
        raw.push_back(rawAll());
        open.push_back(openEditorMs(full, order));
        bare.push_back(openEditorMs(empty, order));
    }
    f.rawFetchMs = median(raw);
    f.openMs = median(open);
    f.emptyOpenMs = median(bare);
    dm.disconnect();
    kv::Frm_DataModule = nullptr;
    kv::ProgramFolder::setOverride(QString());
    return f;
}

EditorFigures measureQuotationEditor(const QString &dbPath, const QString &programFolder, int lines, int rounds)
{
    return measureDocumentEditor(dbPath, programFolder, lines, rounds, false);
}

// Gives the time of one single run, with no warm-up and no median.
double measureTransfer(const QString &dbPath, const QString &programFolder, int lines)
{
    kv::ProgramFolder::setOverride(programFolder);
    kv::TFrm_DataModule dm;
    kv::Frm_DataModule = &dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});
    const qint64 quotation = makeQuotation(dm, lines);
    // The target order starts without lines. Both documents are made before the clock starts, so
    // creating them is not timed.
    const qint64 order = makeOrder(dm, 0);
    QElapsedTimer t;
    t.start();
    // The figure covers opening the order, building the selection window, finding the quotation's
    // lines and transferring them.
    kv::documents::openHeaderRow(dm.Tbl_Siparis, u"SIPARIS"_s, order);
    kv::siparis::openDetails();
    double ms = 0;
    {
        kv::TFrm_Teklif_Sec window;
        // The quotation's own lines, one after the other, as "Tümünü Aktar" does.
        kv::Dataset *rows = dm.Tbl_Raporlar;
        // The column is looked up once by name, so the loop over the rows can use its index.
        const int key = rows->fieldIndex(u"TEKLIF_ID"_s);
        QList<int> own;
        // The list may hold lines of other quotations too, so only row numbers whose TEKLIF_ID
        // matches the new quotation are collected, in list order.
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->valueAt(r, key).toLongLong() == quotation)
                own << r;
        kv::TFrm_Teklif_Sec::transferRows(own, [] { return true; });
        // Read inside the block, so destroying the window is not included.
        ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    }
    // Drops what the transfer left uncommitted. The quotation and the empty order were committed
    // earlier and stay.
    dm.IBTransaction.rollback();
    dm.disconnect();
    kv::Frm_DataModule = nullptr;
    kv::ProgramFolder::setOverride(QString());
    return ms;
}

} // namespace bench
