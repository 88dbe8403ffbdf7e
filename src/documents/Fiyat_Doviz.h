#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QTableWidget;

namespace kv {

// "Fiyat Döviz Çevir": one price and one amount of the open quotation in every
// currency of the currency table, at each currency's latest buying rate. Reads only.
class TFrm_Fiyat_Doviz : public QDialog
{
    Q_OBJECT
public:
    enum Kind
    {
        Line = 1,  // the focused line's unit price and line total
        Totals = 2 // the header's total and grand total
    };

    struct Row
    {
        QString doviz;
        double kur = 1;  // 0: no usable rate, and so no price in this currency
        QDate tarih; // the rate's date; invalid when the currency has no usable rate
        double dovizFiyat = 0;
        double dovizTutar = 0;
        bool hasRate() const { return kur > 0; }
    };

    explicit TFrm_Fiyat_Doviz(Kind kind, QWidget *parent = nullptr);

    // The rows for these values: the document's amounts into the local currency by the
    // document's rate, then divided by each currency's latest buying rate. A currency
    // without one (none, or 0) gets no price: nothing is converted 1:1. Division first;
    // nothing rounded.
    static QList<Row> rows(double documentRate, double price, double amount);
    // The caption above the table: which rates convert, and of which day.
    static QString rateCaption(const QList<Row> &rows);
    QTableWidget *table() const { return m_table; }
    QLabel *rateNote() const { return m_rateNote; }

private:
    QTableWidget *m_table;
    QLabel *m_rateNote;
    QLabel *m_count;
};

} // namespace kv
