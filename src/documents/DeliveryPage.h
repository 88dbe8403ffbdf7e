#pragma once

#include <QWidget>

class QPushButton;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
}

// "Sipariş Teslimat" of the order editor: the order's open lines and its deliveries.
// Deliveries are written in the editor's transaction; the database derives the lines'
// delivered and waiting quantities and states from them.
class DeliveryPage : public QWidget
{
    Q_OBJECT
public:
    explicit DeliveryPage(QWidget *parent = nullptr);

    ui::DataGrid *openLinesGrid() const { return m_openGrid; }
    ui::DataGrid *deliveriesGrid() const { return m_deliveryGrid; }
    Dataset *openLines() const { return m_open; }
    // View mode: only the delivery detail stays.
    void setReadOnly(bool on);
    // The open lines again (each time the tab is shown).
    void reread();
    void close();
    // Deliveries written or cancelled in this opening of the editor, not yet saved.
    bool hasUnsavedChanges() const { return m_unsaved; }

public Q_SLOTS:
    void seciliTeslimEt();   // "Seçili Ürünü\r\nTeslim Et"
    void tumunuTeslimEt();   // "Tüm Ürünleri\r\nTeslim Et"
    void seciliIptal();      // "Seçili Ürünü\r\nİptal Et"
    void tumunuIptal();      // "Tüm Ürünleri\r\nİptal Et"
    void teslimatDetay();    // "Seçili\r\nTeslimat\r\nDetay"

Q_SIGNALS:
    void changed(); // deliveries written: the header's state and totals may differ

private:
    void deliver(bool all);
    void setDeliveryColumns(bool editable);
    void rereadAll();

    Dataset *m_open; // Tbl_Teslimat
    ui::DataGrid *m_openGrid;
    ui::DataGrid *m_deliveryGrid;
    QList<QPushButton *> m_changing;
    bool m_writing = false; // our own posts re-read once, at the end
    bool m_unsaved = false;
};

} // namespace kv
