#pragma once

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
        double kur = 1;
        double dovizFiyat = 0;
        double dovizTutar = 0;
    };

    explicit TFrm_Fiyat_Doviz(Kind kind, QWidget *parent = nullptr);

    // The rows for these values: the document's amounts into the local currency by the
    // document's rate, then divided by each currency's latest buying rate (1 when it
    // has none, or 0). Division first; nothing rounded.
    static QList<Row> rows(double documentRate, double price, double amount);
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
    QLabel *m_count;
};

} // namespace kv
