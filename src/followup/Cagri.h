#pragma once

#include "followup/FollowUpEditor.h"

namespace kv {

namespace ui {
class DataGrid;
}

// The call editor: CAGRI rows and their products (CAGRI_URUN) in Tr_Cagri, with the
// meeting kinds and levels offered from their own windows.
class TFrm_Cagri : public FollowUpEditor
{
    Q_OBJECT
public:
    explicit TFrm_Cagri(QWidget *parent = nullptr);

    ui::DataGrid *productGrid() const { return m_products; }

public Q_SLOTS:
    void listedenEkle();   // "Listeden Ekle": the product selector in call mode
    void satirEkle();      // "Satır Ekle"
    void stokPaketEkle();  // "Stok Paket Ekle": the package window in call mode
    void satirSil();       // "Satır Sil"
    void randevuEkle();    // "Randevu Ekle": a new appointment for the call's customer

protected:
    void edited(const QString &column) override;

private:
    QWidget *productsPage();
    // The drop-down of a column holding one of rows' names, with "..." beside it opening
    // the names in a window of their own.
    void addDefinition(const QString &column, const QString &caption, Dataset *rows);
    void rereadProducts();

    ui::DataGrid *m_products = nullptr;
};

} // namespace kv
