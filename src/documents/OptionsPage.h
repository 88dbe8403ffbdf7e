#pragma once

#include <QWidget>

namespace kv {

class DocumentLines;
class Dataset;

namespace ui {
class DataGrid;
}

// "Opsiyonel Ürünler" of a quotation: optional products beside the lines, with the
// line commands of the editor (added from the product selector, a package or empty,
// deleted, copied, moved) and a column chooser. Options never enter the totals.
class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    OptionsPage(Dataset *header, Dataset *options, QWidget *parent = nullptr);
    ~OptionsPage() override;

    ui::DataGrid *grid() const { return m_grid; }
    void setReadOnly(bool on);
    // The settings' custom fields 1..3 of the product card: shown with their captions
    // when switched on.
    void applyCustomFields();

public Q_SLOTS:
    void urunEkle();        // "Ürün/Hizmet Ekle" and the ellipsis of "Kodu" / "Ürün / Hizmet Adı"
    void bosSatirEkle();    // "Boş Satır Ekle"
    void stokPaketEkle();   // "Stok Paket Ekle"
    void satirSil();        // "Satır Sil"
    void satirKopyala();    // "Satır Kopyala"
    void satirAsagi();      // "Satır Aşağı"
    void satirYukari();     // "Satır Yukarı"
    void kolonGizleGoster(); // "Kolon Gizle/Göster"

private:
    bool customerChosen();

    Dataset *m_header;
    Dataset *m_options;
    DocumentLines *m_lines;
    ui::DataGrid *m_grid;
    QList<QWidget *> m_commands;
};

} // namespace kv
