/*
 * Draws monthly stacked bars from an analysis view's rows, one colour per quotation status, and
 * saves the picture as PNG. setRows turns the dataset into a month axis and a private list of
 * rows, so later changes of measure or currency need no dataset. Each such change ends in rebuild,
 * which refills the choosers, sums the stored rows per status and month, and makes new series and
 * axes. The choosers feed back into the setters, and a filling flag stops that loop while rebuild
 * itself changes them.
 */
#include "followup/AnalizGrafik.h"

#include "data/Dataset.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/Icons.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QLocale &turkish()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

QString monthLabel(const QDate &first) { return turkish().monthName(first.month(), QLocale::ShortFormat) + u' ' + QString::number(first.year()); }

} // namespace

AnalysisChart::AnalysisChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"analizGrafigi"_s);
    m_measureBox = new QComboBox(this);
    m_measureBox->setObjectName(u"grafikDegeri"_s);
    m_currencyBox = new QComboBox(this);
    m_currencyBox->setObjectName(u"grafikParaBirimi"_s);
    m_currencyLabel = new QLabel(u"Para Birimi :"_s, this);
    // Filling the box moves its index as well; without the flag that would call setMeasure, and so
    // rebuild, from inside a rebuild.
    connect(m_measureBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            setMeasure(Measure(m_measureBox->currentData().toInt()));
    });
    connect(m_currencyBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            setCurrency(m_currencyBox->currentText());
    });

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setLocale(turkish());
    chart->legend()->setAlignment(Qt::AlignRight); // the statuses read in full beside the bars
    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(360, 260);

    auto *choosers = new QHBoxLayout;
    choosers->addWidget(new QLabel(u"Grafik :"_s, this));
    choosers->addWidget(m_measureBox);
    choosers->addWidget(m_currencyLabel);
    choosers->addWidget(m_currencyBox);
    choosers->addStretch(1);
    ui::addCommand(this, choosers, u"Grafiği Kaydet"_s, &AnalysisChart::grafigiKaydet);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choosers);
    layout->addWidget(m_view, 1);
    // Gives the new widget its empty state: no bars, no title, no legend, and empty choosers.
    clear();
}

AnalysisChart::~AnalysisChart() = default;

QChart *AnalysisChart::chart() const { return m_view->chart(); }

// A measure exists when the view named a field for it, whether or not the rows hold values. Before
// the first setRows both answers are false.
bool AnalysisChart::hasMeasure(Measure measure) const
{
    return measure == Measure::Count ? !m_fields.count.isEmpty() : !m_fields.amount.isEmpty();
}

// Drops the data but keeps the fields, measure and currency, so the next setRows can carry on with
// the same choice.
void AnalysisChart::clear()
{
    m_rows.clear();
    m_months.clear();
    m_currencies.clear();
    rebuild();
}

void AnalysisChart::setRows(const Dataset &rows, const Fields &fields, const QDate &from, const QDate &to)
{
    m_fields = fields;
    m_rows.clear();
    m_months.clear();
    // Every month of the dates, the empty ones too, so that the bars keep to the calendar.
    QList<QPair<int, int>> keys; // year, month
    // Starts on the first of the month so that stepping never skips a short month: 31 January to 1
    // March gives January, February and March. An invalid date on either side, or a reversed
    // range, gives no months, and then no row finds a place below.
    for (QDate m(from.year(), from.month(), 1); from.isValid() && to.isValid() && m <= to; m = m.addMonths(1)) {
        keys.append({m.year(), m.month()});
        m_months << monthLabel(m);
    }
    const int year = rows.fieldIndex(u"YIL"_s);
    const int month = rows.fieldIndex(u"AY"_s);
    const int status = rows.fieldIndex(u"TEKLIF_SON_DURUM"_s);
    // -1 marks a field the view does not have; the loop then uses zero or an empty text for it.
    const int count = fields.count.isEmpty() ? -1 : rows.fieldIndex(fields.count);
    const int amount = fields.amount.isEmpty() ? -1 : rows.fieldIndex(fields.amount);
    const int currency = fields.currency.isEmpty() ? -1 : rows.fieldIndex(fields.currency);
    QStringList currencies;
    // A closed dataset, or one without the year or month column, yields no rows rather than an
    // error.
    for (int r = 0; rows.isActive() && year >= 0 && month >= 0 && r < rows.rowCount(); ++r) {
        Row row;
        // The position in keys equals the position in m_months, as both were filled together. Rows
        // outside the dates get -1 and are skipped, since rebuild uses this number as an index
        // without checking it.
        row.month = static_cast<int>(keys.indexOf(qMakePair(rows.valueAt(r, year).toInt(), rows.valueAt(r, month).toInt())));
        if (row.month < 0)
            continue;
        row.status = status >= 0 ? rows.valueAt(r, status).toString() : QString();
        row.count = count >= 0 ? rows.valueAt(r, count).toDouble() : 0.0;
        row.amount = amount >= 0 ? rows.valueAt(r, amount).toDouble() : 0.0;
        // One NaN would spread through the sums of its month and spoil the axis range.
        if (std::isnan(row.amount))
            row.amount = 0;
        row.currency = currency >= 0 ? rows.valueAt(r, currency).toString() : QString();
        // Currencies are gathered only from rows inside the dates, and an empty currency counts as
        // one of its own. A view without amounts offers none.
        if (amount >= 0 && !currencies.contains(row.currency))
            currencies << row.currency;
        m_rows.push_back(row);
    }
    std::sort(currencies.begin(), currencies.end());
    m_currencies = currencies;
    // Falls back when the new view lacks the shown measure. With neither field present Amount is
    // left selected, which is why rebuild asks hasMeasure again.
    if (!hasMeasure(m_measure))
        m_measure = hasMeasure(Measure::Count) ? Measure::Count : Measure::Amount;
    if (!m_currencies.contains(m_currency)) {
        // The currency with the most rows first.
        QString best;
        // Starting at -1 lets the first currency win at any count, and the strict comparison
        // leaves ties to the earlier one in sorted order: with EUR 3, TRY 5 and USD 5 rows, TRY is
        // chosen. No currencies leave the choice empty.
        qsizetype most = -1;
        for (const QString &c : std::as_const(m_currencies)) {
            const auto n = std::count_if(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.currency == c; });
            if (n > most) {
                most = n;
                best = c;
            }
        }
        m_currency = best;
    }
    rebuild();
}

void AnalysisChart::setMeasure(Measure measure)
{
    // Returning on an unchanged value avoids a needless rebuild.
    if (!hasMeasure(measure) || measure == m_measure)
        return;
    m_measure = measure;
    rebuild();
}

void AnalysisChart::setCurrency(const QString &currency)
{
    if (!m_currencies.contains(currency) || currency == m_currency)
        return;
    m_currency = currency;
    rebuild();
}

QList<QPair<QString, QList<double>>> AnalysisChart::series() const { return m_series; }

QString AnalysisChart::title() const { return chart()->title(); }

// Brings both boxes in line with the current fields, measure and currency. It must run under
// m_filling from the first clear to the last index change, because each of these can emit
// currentIndexChanged.
void AnalysisChart::fillChoosers()
{
    m_filling = true;
    m_measureBox->clear();
    if (hasMeasure(Measure::Count))
        m_measureBox->addItem(m_fields.countCaption, int(Measure::Count));
    if (hasMeasure(Measure::Amount))
        m_measureBox->addItem(m_fields.amountCaption, int(Measure::Amount));
    // findData gives -1 when the measure is not offered, which leaves the box without a selection.
    m_measureBox->setCurrentIndex(m_measureBox->findData(int(m_measure)));
    m_measureBox->setEnabled(m_measureBox->count() > 1);
    m_currencyBox->clear();
    for (const QString &c : std::as_const(m_currencies))
        m_currencyBox->addItem(c);
    m_currencyBox->setCurrentIndex(static_cast<int>(m_currencies.indexOf(m_currency)));
    const bool amounts = m_measure == Measure::Amount;
    m_currencyBox->setVisible(amounts);
    m_currencyLabel->setVisible(amounts);
    m_filling = false;
}

// Redraws everything from m_rows and the current choice. It can be called at any time, also with
// no rows or months, and leaves m_series matching the bars on screen.
void AnalysisChart::rebuild()
{
    fillChoosers();
    const bool amounts = m_measure == Measure::Amount && hasMeasure(Measure::Amount);

    // Status -> value per month, the statuses in their order of progress, then any other.
    QStringList statuses;
    for (const ui::QuotationStatus &s : ui::quotationStatuses())
        statuses << s.status;
    m_series.clear();
    QHash<QString, qsizetype> slot;
    // Finds or creates the list of a status, with a zero for every month so that gaps stay in
    // place. The returned reference holds only until the next append to m_series, so it is used at
    // once. The slots are positions, hence the sorting comes after the summing.
    const auto seriesOf = [&](const QString &status) -> QList<double> & {
        auto it = slot.find(status);
        if (it == slot.end()) {
            it = slot.insert(status, m_series.size());
            m_series.append({status, QList<double>(m_months.size(), 0.0)});
        }
        return m_series[*it].second;
    };
    for (const Row &r : m_rows) {
        // Amounts are summed for the chosen currency alone; counts take the rows of every
        // currency.
        if (amounts && r.currency != m_currency)
            continue;
        seriesOf(r.status)[r.month] += amounts ? r.amount : r.count;
    }
    // A status missing from the known list ranks as the list's size: with five known ones it gets
    // 5, behind 0 to 4. Being stable, the sort keeps several unknown ones in the order they were
    // met.
    std::stable_sort(m_series.begin(), m_series.end(), [&](const auto &a, const auto &b) {
        const qsizetype ia = statuses.indexOf(a.first), ib = statuses.indexOf(b.first);
        return (ia < 0 ? statuses.size() : ia) < (ib < 0 ? statuses.size() : ib);
    });

    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis);
    auto *bars = new QStackedBarSeries;
    double top = 0;
    QList<double> totals(m_months.size(), 0.0);
    for (const auto &[status, values] : std::as_const(m_series)) {
        auto *set = new QBarSet(status.isEmpty() ? u"(durumsuz)"_s : status);
        const QColor color = ui::quotationStatusColor(status);
        // A status without a valid colour is drawn grey.
        set->setColor(color.isValid() ? color : QColor(0xb0, 0xb0, 0xb0));
        set->setBorderColor(set->color().darker(120));
        for (qsizetype i = 0; i < values.size(); ++i) {
            set->append(values.at(i));
            // The axis needs the height of the whole stack, so the values are added up per month
            // across the statuses.
            totals[i] += values.at(i);
        }
        bars->append(set);
    }
    for (const double t : std::as_const(totals))
        top = std::max(top, t);
    c->addSeries(bars);
    auto *x = new QBarCategoryAxis;
    x->append(m_months);
    auto *y = new QValueAxis;
    y->setLabelFormat(u"%.0f"_s);
    // Leaves five percent of room above the tallest bar, so 200 gives 210; with nothing to show
    // the range is 0 to 1 instead of empty.
    y->setRange(0, top > 0 ? top * 1.05 : 1);
    y->applyNiceNumbers();
    if (!amounts) {
        // Whole quotations: no ticks between two counts.
        y->setTickType(QValueAxis::TicksDynamic);
        y->setTickAnchor(0);
        // Read after applyNiceNumbers, which may have moved the maximum. The step is a whole
        // number of at least 1, for about eight ticks: a maximum of 40 gives 5, and 5 gives 1.
        y->setTickInterval(std::max(1.0, std::ceil(y->max() / 8)));
    }
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    // Series and axes must already belong to the chart before they can be attached.
    bars->attachAxis(x);
    bars->attachAxis(y);
    c->legend()->setVisible(!m_series.isEmpty());
    if (m_months.isEmpty())
        c->setTitle(QString());
    else if (m_series.isEmpty())
        c->setTitle(u"Seçilen tarihler arasında teklif yok"_s);
    else if (amounts)
        c->setTitle(u"Aylık %1 (%2)"_s.arg(m_fields.amountCaption, m_currency.isEmpty() ? u"para birimsiz"_s : m_currency));
    else
        c->setTitle(u"Aylık %1"_s.arg(m_fields.countCaption));
}

// Grabs the view as it is laid out now, so the picture has the size of the widget on screen.
bool AnalysisChart::savePng(const QString &path) const
{
    return m_view->grab().save(path, "PNG");
}

void AnalysisChart::grafigiKaydet()
{
    // Shared by all charts and kept until the program ends; the pictures folder is only the first
    // offer.
    static QString lastFolder;
    if (lastFolder.isEmpty())
        lastFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The chart's name in the folder: a bare folder would be offered as the file's name.
    static const QRegularExpression refused(uR"([/\\:*?"<>|]+)"_s);
    // A run of characters that file names cannot hold becomes a single dash, so "A/B" turns into
    // "A-B". An empty title or the notice about no quotations gives way to a general name.
    QString name = title().replace(refused, u"-"_s).simplified();
    if (name.isEmpty() || name == u"Seçilen tarihler arasında teklif yok"_s)
        name = u"Teklif Analizi"_s;
    const QString path = ui::Dialogs::instance().saveFileName(this, u"Grafiği Kaydet"_s,
                                                              lastFolder + u'/' + name + u".png"_s,
                                                              u"PNG Resmi (*.png)|*.png"_s, u"png"_s);
    if (path.isEmpty())
        return;
    // Remembered before saving, so the folder is offered again even when writing fails.
    lastFolder = QFileInfo(path).absolutePath();
    if (!savePng(path))
        ui::Dialogs::instance().message(
            this, u"Uyarı"_s,
            u"Grafik \"%1\" dosyasına yazılamadı. Klasörün var olduğunu ve yazılabildiğini denetleyin."_s.arg(
                QDir::toNativeSeparators(path)),
            ui::Icon::Warning);
}

} // namespace kv
