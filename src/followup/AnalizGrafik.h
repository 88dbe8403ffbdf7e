#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class Dataset;

// The chart beside an analysis view: one bar per month of the dates the view ran
// with, stacked by quotation status in the quotation list's colours. It shows counts,
// or the amounts of one currency at a time: amounts of different currencies are never
// added together.
class AnalysisChart : public QWidget
{
    Q_OBJECT
public:
    enum class Measure
    {
        Count,
        Amount
    };

    // Where a view's rows keep what the chart needs; an empty field is a measure the
    // view does not have.
    struct Fields
    {
        QString count;      // e.g. TEKLIF_SAYISI
        QString amount;     // e.g. TUTAR
        QString currency;   // the amount's currency
        QString countCaption;
        QString amountCaption;
    };

    explicit AnalysisChart(QWidget *parent = nullptr);
    ~AnalysisChart() override;

    // Takes the view's rows (grouped by month, year and status among others) for the
    // months from..to; the measure and currency shown stay when the new rows have them.
    void setRows(const Dataset &rows, const Fields &fields, const QDate &from, const QDate &to);
    void clear();

    Measure measure() const { return m_measure; }
    void setMeasure(Measure measure);
    bool hasMeasure(Measure measure) const;
    QStringList currencies() const { return m_currencies; }
    QString currency() const { return m_currency; }
    void setCurrency(const QString &currency);

    // What the bars show: the month labels, and per status its value in each month.
    QStringList months() const { return m_months; }
    QList<QPair<QString, QList<double>>> series() const;
    QString title() const;

    QChart *chart() const;
    QChartView *view() const { return m_view; }
    bool savePng(const QString &path) const;

public Q_SLOTS:
    void grafigiKaydet(); // "Grafiği Kaydet": asks for a PNG file name

private:
    struct Row
    {
        int month = -1; // index into m_months
        QString status;
        double count = 0;
        double amount = 0;
        QString currency;
    };

    void rebuild();
    void fillChoosers();

    Fields m_fields;
    std::vector<Row> m_rows;
    QStringList m_months;
    QStringList m_currencies;
    Measure m_measure = Measure::Count;
    QString m_currency;
    QList<QPair<QString, QList<double>>> m_series;

    QComboBox *m_measureBox = nullptr;
    QComboBox *m_currencyBox = nullptr;
    QLabel *m_currencyLabel = nullptr;
    QChartView *m_view = nullptr;
    bool m_filling = false;
};

} // namespace kv
