/*
 * Analyses quotations over a date range as grouped tables with a chart beside them. Fixed view
 * descriptions hold the SQL, grid columns, grouping and chart fields; the window makes a list row
 * and a grid page from each. Choosing a row leads through showView() to run(), which binds the two
 * dates, reopens the shared dataset Tbl_Analiz and gives it to the current grid and the chart. The
 * views take turns on that one dataset, so the previous grid is detached before the next is
 * filled.
 */
#include "followup/Rapor_Filtre.h"

#include "data/Clock.h"
#include "data/datamodul.h"
#include "followup/AnalizGrafik.h"
#include "runtime/Application.h"
#include "ui/ColumnFormats.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/FieldBinder.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using ui::GridColumn;
using ui::GridFooter;

TFrm_DataModule *dm() { return Frm_DataModule; }

// Month and year of a date as numbers.
QString monthOf(const QString &date) { return u"EXTRACT(MONTH FROM %1)"_s.arg(date); }
QString yearOf(const QString &date) { return u"EXTRACT(YEAR FROM %1)"_s.arg(date); }

// A grouped statement over current quotations dated from :D1 to :D2, ordered by year
// then month. dims are "expression AS NAME" pairs grouped by; values are aggregates.
QString groupedSql(const QList<QPair<QString, QString>> &dims, const QString &values, const QString &from,
                   const QString &date)
{
    QStringList select, group;
    // Positions in the select list, counted from 1 as ORDER BY expects. For the dims month, year,
    // status they become 1 and 2, giving "ORDER BY 2, 1". The dims must contain both AY and YIL,
    // or a 0 would end up in the ORDER BY.
    int month = 0, year = 0;
    for (qsizetype i = 0; i < dims.size(); ++i) {
        select << dims.at(i).first + u" AS "_s + dims.at(i).second;
        // Grouping repeats the bare expression, while the select list adds the alias that the grid
        // columns and the chart look up.
        group << dims.at(i).first;
        if (dims.at(i).second == u"AY"_s)
            month = static_cast<int>(i) + 1;
        if (dims.at(i).second == u"YIL"_s)
            year = static_cast<int>(i) + 1;
    }
    // The two arg() calls apply to the last literal alone, so the expressions joined before it are
    // not searched for place markers. Both range ends are included.
    return u"SELECT "_s + select.join(u", "_s) + u", "_s + values + u" FROM "_s + from
           + u" WHERE T.REVIZYON = 0 AND "_s + date + u" BETWEEN :D1 AND :D2 GROUP BY "_s + group.join(u", "_s)
           + u" ORDER BY %1, %2"_s.arg(year).arg(month);
}

// Brings in the aliases T and R that the dimensions and sums refer to. The outer join keeps
// quotations without a customer card.
const QString kQuotationsWithCustomer = u"TEKLIF T LEFT OUTER JOIN REHBER R ON R.ID = T.CARI_KART_ID"_s;

// Profit is amount less cost, with a missing cost as none; a group whose costs add up to
// 0 has no profit rate (not a division by zero).
const QString kProfit = u"SUM(COALESCE(T.GENEL_TOPLAM, 0) - COALESCE(T.M_TOPLAM, 0))"_s;
// With amounts 1000 and 500 and costs 800 and null, cost is 800, profit 700 and the rate 700 * 100
// / 800 = 87.5. When the cost is 0, NULLIF makes the divisor null and the rate null too.
const QString kCost = u"SUM(COALESCE(T.M_TOPLAM, 0))"_s;

// What one analysis needs. The names in groups, columns and chart must be aliases its statement
// selects, so an alias has to be changed in each place together.
struct ViewSpec
{
    QString name;
    QString sql;
    QStringList groups; // outermost first
    QList<GridColumn> columns;
    AnalysisChart::Fields chart;
};

GridColumn dimension(const QString &field, const QString &caption, int width = 110)
{
    return {.field = field, .caption = caption, .width = width};
}

// Group headers add up the counts of their rows. There is no split by currency here, because
// numbers of quotations can be added across currencies.
GridColumn count()
{
    return {.field = u"TEKLIF_SAYISI"_s, .caption = u"Teklif Sayısı"_s, .width = 90,
            .format = ui::numberPattern(u",0"_s), .footerFormat = u",0"_s, .groupSummary = GridFooter::Sum};
}

// An amount beside its currency: group headers sum it per currency.
GridColumn amount(const QString &field, const QString &caption, bool summary, const ui::CellFormat &format)
{
    // The rows must also carry PARA_BIRIMI, since sumPer separates the sums by it. Without a
    // summary the column shows its row values alone.
    return {.field = field, .caption = caption, .width = 110, .format = format, .footerFormat = u",0.00"_s,
            .groupSummary = summary ? GridFooter::Sum : GridFooter::None, .sumPer = u"PARA_BIRIMI"_s};
}

// Returned by value, so each view can append its own columns to the result without changing
// another's.
QList<GridColumn> timeAndStatus()
{
    return {dimension(u"TEKLIF_SON_DURUM"_s, u"Teklif Durumu"_s, 120), dimension(u"YIL"_s, u"Teklif : Yıl"_s, 80),
            dimension(u"AY"_s, u"Teklif : Ay"_s, 80)};
}

// Built on the first call and kept from then on. The position in the list is the view number used
// by viewName(), selectSql(), the list rows and the pages, so the order here must follow the view
// constants.
const QList<ViewSpec> &views()
{
    static const QList<ViewSpec> specs = [] {
        const QString tarih = u"T.TARIH"_s;
        const QPair<QString, QString> month{monthOf(tarih), u"AY"_s}, year{yearOf(tarih), u"YIL"_s},
            status{u"T.TEKLIF_SON_DURUM"_s, u"TEKLIF_SON_DURUM"_s}, currency{u"T.PARA_BIRIMI"_s, u"PARA_BIRIMI"_s};
        const GridColumn currencyColumn = dimension(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70);
        // Leaves the amount and currency fields empty, for a chart of counts alone.
        const AnalysisChart::Fields counted{u"TEKLIF_SAYISI"_s, {}, {}, u"Teklif Sayısı"_s, {}};
        const AnalysisChart::Fields both{u"TEKLIF_SAYISI"_s, u"TUTAR"_s, u"PARA_BIRIMI"_s, u"Teklif Sayısı"_s,
                                         u"Teklif Tutarı"_s};
        QList<ViewSpec> out;
        out << ViewSpec{u"Aylık Teklif Durumu"_s,
                        groupedSql({month, year, status}, u"COUNT(*) AS TEKLIF_SAYISI"_s, u"TEKLIF T"_s, tarih),
                        {u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s},
                        timeAndStatus() << count(),
                        counted};
        // Currency is grouped by but is not a group level. Three quotations in one currency and
        // two in another, in the same month and status, give two rows; the header counts 5 and
        // keeps the two amounts apart.
        out << ViewSpec{u"Teklif Toplam Durumu"_s,
                        groupedSql({month, year, status, currency},
                                   u"SUM(T.GENEL_TOPLAM) AS TUTAR, COUNT(*) AS TEKLIF_SAYISI"_s, u"TEKLIF T"_s, tarih),
                        {u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s},
                        timeAndStatus() << amount(u"TUTAR"_s, u"Teklif Tutar"_s, true, ui::moneyFormat())
                                        << currencyColumn << count(),
                        both};
        // The customer group is reached through the customer card, so its join has to follow the
        // one on R. Cost, profit and rate have no header sums; a rate could not be added up
        // anyway, as 10 and 20 percent do not make 30.
        out << ViewSpec{u"Satış Temsilcisi Teklifler"_s,
                        groupedSql({{u"T.SATIS_TEMSILCISI"_s, u"SATIS_TEMSILCISI"_s},
                                    {u"G.PR_NAME"_s, u"CARI_GRUP"_s},
                                    status,
                                    currency,
                                    month,
                                    year},
                                   u"SUM(T.GENEL_TOPLAM) AS TUTAR, "_s + kCost + u" AS MALIYET, "_s + kProfit
                                       + u" AS KAR, "_s + kProfit + u" * 100 / NULLIF("_s + kCost
                                       + u", 0) AS KAR_ORANI, COUNT(*) AS TEKLIF_SAYISI"_s,
                                   kQuotationsWithCustomer + u" LEFT OUTER JOIN CARI_GRUP G ON G.PR_ID = R.CARI_GRUP_ID"_s,
                                   tarih),
                        {u"SATIS_TEMSILCISI"_s, u"CARI_GRUP"_s, u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s},
                        QList<GridColumn>{dimension(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 140),
                                          dimension(u"CARI_GRUP"_s, u"Cari Grup"_s, 140)}
                            << timeAndStatus() << amount(u"TUTAR"_s, u"Teklif Tutar"_s, true, ui::moneyFormat())
                            << currencyColumn << count()
                            << amount(u"MALIYET"_s, u"Maliyet"_s, false, ui::moneyFormat())
                            << amount(u"KAR"_s, u"Kar"_s, false, ui::moneyFormat())
                            << GridColumn{.field = u"KAR_ORANI"_s, .caption = u"Kar Oranı"_s, .width = 80,
                                          .format = ui::moneyFormat()},
                        both};
        // Grouped by name, not by ID: customers with the same UNVANI share a row, and quotations
        // without a customer card gather under a null name.
        out << ViewSpec{u"Müşteri Teklifleri"_s,
                        groupedSql({{u"R.UNVANI"_s, u"UNVANI"_s}, status, currency, month, year},
                                   u"SUM(T.GENEL_TOPLAM) AS TUTAR, COUNT(*) AS TEKLIF_SAYISI"_s,
                                   kQuotationsWithCustomer, tarih),
                        {u"UNVANI"_s, u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s},
                        QList<GridColumn>{dimension(u"UNVANI"_s, u"Müşteri"_s, 220)}
                            << timeAndStatus() << amount(u"TUTAR"_s, u"Teklif Tutar"_s, true, ui::moneyFormat())
                            << currencyColumn << count(),
                        both};
        // Line totals are in the quotation's currency, which the line carries; the line's own
        // PARA_BIRIMI is its product price's currency, so amounts are kept apart by the former.
        const QString satirTarih = u"L.TARIH"_s;
        // The product card's name comes first, the line's own name when the card is missing or has
        // none. Month, year and range go by the line's date. The REVIZYON test also drops lines
        // whose quotation is not found, since null = 0 does not hold, despite the outer join. The
        // chart gets no count field, because the statement selects none.
        out << ViewSpec{u"Ürün Teklif Durumu"_s,
                        groupedSql({{u"COALESCE(S.STOK_ADI, L.STOK_ADI)"_s, u"STOK_ADI"_s},
                                    {u"R.UNVANI"_s, u"UNVANI"_s},
                                    status,
                                    {u"T.SATIS_TEMSILCISI"_s, u"SATIS_TEMSILCISI"_s},
                                    {u"L.TEKLIF_PARA_BIRIMI"_s, u"PARA_BIRIMI"_s},
                                    {monthOf(satirTarih), u"AY"_s},
                                    {yearOf(satirTarih), u"YIL"_s}},
                                   u"SUM(L.SATIR_TOPLAM) AS TUTAR, SUM(L.MIKTAR) AS MIKTAR"_s,
                                   u"TEKLIF_SATIR L LEFT OUTER JOIN REHBER R ON R.ID = L.CARI_KART_ID "
                                   "LEFT OUTER JOIN STOK_KARTI S ON S.ID = L.STOK_KART_ID "
                                   "LEFT OUTER JOIN TEKLIF T ON T.ID = L.TEKLIF_ID"_s,
                                   satirTarih),
                        {u"STOK_ADI"_s, u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s},
                        QList<GridColumn>{dimension(u"STOK_ADI"_s, u"Ürün Adı"_s, 220)}
                            << timeAndStatus() << dimension(u"UNVANI"_s, u"Müşteri"_s, 220)
                            << GridColumn{.field = u"MIKTAR"_s, .caption = u"Miktar"_s, .width = 80,
                                          .format = ui::quantityFormat()}
                            << amount(u"TUTAR"_s, u"Tutar"_s, true, ui::numberPattern(u",0.00 ;-,0.00 "_s))
                            << currencyColumn << dimension(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 140),
                        {{}, u"TUTAR"_s, u"PARA_BIRIMI"_s, {}, u"Teklif Tutarı"_s}};
        return out;
    }();
    return specs;
}

} // namespace

// A number out of range gives an empty text; at() would assert on it.
QString TFrm_Analiz::viewName(int view) { return view >= 0 && view < ViewCount ? views().at(view).name : QString(); }

// The statement still holds :D1 and :D2, which have to be bound before it is opened.
QString TFrm_Analiz::selectSql(int view) { return view >= 0 && view < ViewCount ? views().at(view).sql : QString(); }

QString TFrm_Analiz::hintText()
{
    return u"Gruplandırmak istediğiniz kolonları sürüleyin veya konumlarını fare ile değiştiriniz."_s;
}

TFrm_Analiz::TFrm_Analiz(QWidget *parent) : ReportDialog(parent)
{
    setObjectName(u"TFrm_Analiz"_s);
    setWindowTitle(u"Teklif Analiz"_s);
    // Takes the close and help buttons off the title bar; "Kapat" at the bottom calls reject().
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    ui::keepWindowSize(this, u"TFrm_Rapor_Filtre"_s, {1280, 690});

    auto *top = new QHBoxLayout;
    m_start = new ui::DateEdit(this);
    m_start->setObjectName(u"baslangicTarihi"_s);
    m_end = new ui::DateEdit(this);
    m_end->setObjectName(u"bitisTarihi"_s);
    // Both ends start at today, so the run at the end of the constructor covers a single day.
    m_start->setValue(Clock::today());
    m_end->setValue(Clock::today());
    top->addWidget(new QLabel(u"Başlangıç Tarihi :"_s, this));
    top->addWidget(m_start);
    top->addSpacing(12);
    top->addWidget(new QLabel(u"Bitiş Tarihi :"_s, this));
    top->addWidget(m_end);
    top->addSpacing(12);
    ui::addCommand(this, top, u"&Raporla"_s, &TFrm_Analiz::raporla);
    ui::addCommand(this, top, u"Excel'e Aktar"_s, &TFrm_Analiz::excelAktar);
    top->addStretch(1);

    m_views = new QListWidget(this);
    m_views->setObjectName(u"analizler"_s);
    m_pages = new QStackedWidget(this);
    // List row, grid and page are added together so that one index addresses all three, which
    // showView() relies on. The grids get no dataset here; run() attaches it to the shown one.
    for (int v = 0; v < ViewCount; ++v) {
        const ViewSpec &spec = views().at(v);
        m_views->addItem(spec.name);
        auto *g = new ui::DataGrid(this);
        g->setObjectName(spec.name);
        g->setColumns(spec.columns);
        g->setFilterRowEnabled(false);
        g->setGroupBy(spec.groups);
        g->setGroupPanelVisible(true);
        m_grids << g;
        m_pages->addWidget(g);
    }
    // Measured after the names are added, so the widest one decides the width.
    m_views->setFixedWidth(m_views->sizeHintForColumn(0) + 24);
    // From here on selecting a row runs a report, which needs the grids and m_chart. The first row
    // is therefore selected as the last step, when the chart exists.
    connect(m_views, &QListWidget::currentRowChanged, this, &TFrm_Analiz::showView);

    m_chart = new AnalysisChart(this);
    auto *split = new QSplitter(this);
    split->addWidget(m_pages);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_views);
    middle->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    auto *hint = new QLabel(hintText(), this);
    hint->setObjectName(u"ipucu"_s);
    bottom->addWidget(hint, 1);
    ui::addCommand(this, bottom, u"Kapat"_s, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // The first view, run at once.
    m_views->setCurrentRow(Monthly);
}

// Called here while m_grids and the overrides of this class still exist; a virtual call from the
// base destructor would no longer reach them.
TFrm_Analiz::~TFrm_Analiz() { release(); }

void TFrm_Analiz::showView(int view)
{
    // The list reports row -1 when nothing is current; that is ignored and the shown view stays.
    if (view < 0 || view >= ViewCount)
        return;
    // A direct call for another view first moves the list selection, whose signal calls again with
    // the row matching, so the report runs once and the list agrees with the page.
    if (m_views->currentRow() != view) {
        m_views->setCurrentRow(view); // comes back here
        return;
    }
    // Only the shown view's grid follows the data: the others keep their columns.
    if (m_view >= 0 && m_view != view)
        m_grids[m_view]->setDataset(nullptr);
    // Set before run(), which picks the statement and the chart fields by it.
    m_view = view;
    m_pages->setCurrentIndex(view);
    run();
}

void TFrm_Analiz::raporla()
{
    // With a date missing the button does nothing and the last result stays. Changing the view
    // with a date missing goes straight to run(), which closes the data and empties the chart.
    if (m_start->value().isNull() || m_end->value().isNull())
        return;
    run();
}

void TFrm_Analiz::run()
{
    Dataset *ds = dm()->Tbl_Analiz;
    ui::DataGrid *g = currentGrid();
    const QDate from = m_start->value().toDate();
    const QDate to = m_end->value().toDate();
    const bool ok = Application::guarded([&] {
        // The grid is detached while the dataset is closed, given another statement and opened, so
        // it does not follow the states in between. It is attached again after the guarded block,
        // whether or not rows were read.
        g->setDataset(nullptr);
        ds->close();
        // Leaves the lambda alone, with the dataset closed; the code after the block still runs.
        if (!from.isValid() || !to.isValid())
            return;
        ds->setSelectSql(views().at(m_view).sql);
        ds->setParam(u"D1"_s, from);
        ds->setParam(u"D2"_s, to);
        ds->open();
    });
    g->setDataset(ds);
    // Remember the range of the data shown, or null dates when there is none. The test of ok is
    // not enough by itself, because an invalid date ends the block without an error and without
    // opening anything.
    m_ranFrom = ok && ds->isActive() ? from : QDate();
    m_ranTo = ok && ds->isActive() ? to : QDate();
    if (ds->isActive())
        m_chart->setRows(*ds, views().at(m_view).chart, from, to);
    else
        m_chart->clear();
}

void TFrm_Analiz::excelAktar()
{
    if (ui::DataGrid *g = currentGrid())
        g->exportToExcel();
}

void TFrm_Analiz::releaseData()
{
    // Every grid lets go before the dataset closes, so none is left attached to it. The const view
    // keeps the loop from copying a shared list.
    for (ui::DataGrid *g : std::as_const(m_grids))
        g->setDataset(nullptr);
    Application::guarded([] { dm()->Tbl_Analiz->close(); });
}

} // namespace kv
