#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QPushButton;
class QStyledItemDelegate;
class QWidget;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
} // namespace ui

// Product packages: named product lists kept in IBTransaction1 until "Kaydet".
// In the picker modes the chosen package's lines are appended to the open document.
class TFrm_Stok_Paket : public QDialog
{
    Q_OBJECT
public:
    enum Mode
    {
        Closed = 0,
        Maintenance = 1,
        QuotationLines = 2,
        QuotationOptions = 3,
        CallProducts = 4,
        OrderLines = 5,
    };

    explicit TFrm_Stok_Paket(QWidget *parent = nullptr, int mode = Maintenance);
    ~TFrm_Stok_Paket() override;

    int mode() const { return m_mode; }
    bool isPicker() const { return m_mode >= QuotationLines && m_mode <= OrderLines; }

    ui::DataGrid *packageGrid() const { return m_paketGrid; }
    ui::DataGrid *lineGrid() const { return m_detayGrid; }
    QDoubleSpinBox *quantityBox() const { return m_miktar; }
    QPushButton *pickButton() const { return m_sec; }
    QStyledItemDelegate *productEditor() const { return m_productEditor; }
    QStyledItemDelegate *currencyEditor() const { return m_currencyEditor; }

    // The "Stok Paket" opener: the window in maintenance mode.
    static void open(QWidget *parent);

public Q_SLOTS:
    void paketEkle();      // "Paket Ekle"
    void paketSil();       // "Paket Sil"
    void paketSatirEkle(); // "Paket Satır Ekle"
    void paketSatirSil();  // "Paket Satır Sil"
    void kaydet();         // "Kaydet"
    void vazgec();         // "Vazgeç"
    void sec();            // "<< Stok Paket Seç"

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // closing the window discards as "Vazgeç" does
    void done(int result) override;

private:
    void postPending();
    void closeDatasets();
    void attachEditors();
    void appendLines(double quantity);

    int m_mode;
    Dataset *m_paket;
    Dataset *m_detay;
    ui::DataGrid *m_paketGrid;
    ui::DataGrid *m_detayGrid;
    QDoubleSpinBox *m_miktar;
    QWidget *m_pickBar;
    QPushButton *m_sec;
    QStyledItemDelegate *m_productEditor;
    QStyledItemDelegate *m_currencyEditor;
};

} // namespace kv
