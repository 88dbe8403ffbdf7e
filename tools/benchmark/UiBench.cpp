#include "UiBench.h"

#include "ListBench.h"
#include "app/Ana_Form.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "ui/DataGrid.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_sec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The list statement of the main window with the whole tree chosen (every current quotation).
const QString kAllCurrent = u"select TEKLIF.*, rehber.unvani from teklif"
                            " left outer join rehber on (teklif.cari_kart_id = rehber.id)"
                            " where ISLEM_TIPI=1 AND REVIZYON=0 ORDER BY TEKLIF.TARIH,TEKLIF.ID"_s;

void paintNow(kv::TFrm_Ana_Form &w)
{
    QTableView *v = w.grid(kv::TFrm_Ana_Form::PageTeklif)->view();
    v->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Creates, shows and paints the window with the quotation list for status (empty = all).
double openWindowMs(const QString &status, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    kv::TFrm_Ana_Form w;
    w.show();
    w.applyQuotationFilter(status);
    paintNow(w);
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (rows)
        *rows = kv::Frm_DataModule->Tbl_Teklif_Liste->rowCount();
    w.close();
    return ms;
}

} // namespace

UiFigures measureMainWindow(const QString &dbPath, const QString &programFolder, int rounds)
{
    UiFigures f;
    kv::ProgramFolder::setOverride(programFolder);
    kv::TFrm_DataModule dm;
    kv::Frm_DataModule = &dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});

    rawFetch(dm.IBDatabase, dm.IBTransaction, kAllCurrent); // warm-up
    openWindowMs(QString(), nullptr);
    std::vector<double> raw, full, empty;
    for (int i = 0; i < rounds; ++i) {
        raw.push_back(rawFetch(dm.IBDatabase, dm.IBTransaction, kAllCurrent).totalMs);
        full.push_back(openWindowMs(QString(), &f.rows));
        empty.push_back(openWindowMs(u"(yok)"_s, nullptr));
    }
    f.rawFetchMs = median(raw);
    f.fullWindowMs = median(full);
    f.emptyWindowMs = median(empty);

    // Typing a customer name into the filter row, one key at a time, then deleting it.
    {
        kv::TFrm_Ana_Form w;
        w.show();
        w.applyQuotationFilter(QString());
        paintNow(w);
        kv::ui::DataGrid *grid = w.grid(kv::TFrm_Ana_Form::PageTeklif);
        f.typed = u"yıldız enerji"_s;
        QString text;
        auto key = [&](const QString &t) {
            QElapsedTimer timer;
            timer.start();
            grid->setFilterText(u"UNVANI"_s, t);
            grid->applyFiltersNow();
            paintNow(w);
            f.keyMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        };
        for (const QChar c : f.typed) {
            text += c;
            key(text);
        }
        while (!text.isEmpty()) {
            text.chop(1);
            key(text);
        }
        w.close();
    }
    dm.disconnect();
    kv::Frm_DataModule = nullptr;
    kv::ProgramFolder::setOverride(QString());
    return f;
}

namespace {

template <typename Selector> double openSelectorMs(bool all, qint64 *rows, kv::Dataset *list)
{
    QElapsedTimer t;
    t.start();
    Selector w;
    w.show();
    if (all)
        w.tumunuGoster();
    QCoreApplication::processEvents();
    w.repaint();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (rows)
        *rows = list->rowCount();
    w.reject();
    return ms;
}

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

} // namespace bench
