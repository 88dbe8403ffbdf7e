#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>

namespace kv {

namespace history {
class Batch;
}

namespace ui {
class DataGrid;
}

// "Teklif Ürün/Hizmet Seçim": the lines of the order customer's current quotations
// (only what others committed), copied into the open order line by line. The copy
// keeps the quotation line's product, prices, discounts and texts; the database then
// computes the order line with the order's rate.
class TFrm_Teklif_Sec : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Teklif_Sec(QWidget *parent = nullptr);
    ~TFrm_Teklif_Sec() override;

    ui::DataGrid *grid() const { return m_grid; }

    // A quotation line's unit price in the order's currency: unchanged in the same
    // currency, else through TL at both documents' rates; refused without a rate.
    static QVariant transferredPrice(const QVariant &price, const QString &fromCurrency, const QVariant &fromRate,
                                     const QString &toCurrency, const QVariant &toRate);
    // One quotation line (a row of Tbl_Teklif_Sec) into the open order, as the order's last
    // line; whileOff runs while the order-line computations are off for this connection.
    static void transfer(int row, const std::function<void()> &whileOff = {}, bool reread = true);
    // Several rows in their order, the order re-read once at the end; step is told of
    // each half line done and stops the work by returning false.
    static void transferRows(const QList<int> &rows, const std::function<bool()> &step);

    // The one history row of a transfer: how many lines came from which quotation.
    static void writeSummary(history::Batch &batch, const QList<int> &rows);

public Q_SLOTS:
    void seciliAktar(); // "Seçili Ürünü\r\nAktar"
    void tumunuAktar(); // "Tümünü \r\nAktar"
    void kapat();       // "Kapat"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    ui::DataGrid *m_grid;
    bool m_shown = false;
};

} // namespace kv
