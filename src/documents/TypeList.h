#pragma once

#include <QDialog>

class QPushButton;

namespace kv {

class Dataset;

namespace ui {
class DataGrid;
}

// The list of document types (quotation or order types) kept in one text column:
// rows added, renamed and deleted in place, then "Kaydet" keeps and "Vazgeç" undoes
// everything done in the window. The windows differ only in names and captions.
class TypeListWindow : public QDialog
{
    Q_OBJECT
public:
    struct Kind
    {
        QString objectName;   // TFrm_Teklif_Tipi
        QString caption;      // "Teklif Tipi"
        QString field;        // TEKLIF_TIPI
        QString addCaption;   // "Kayıt Ekle"
        QString deleteCaption;
        bool deleteKey;       // the grid's Delete key deletes the row, after asking
    };

    TypeListWindow(Dataset *types, const Kind &kind, QWidget *parent);
    ui::DataGrid *grid() const { return m_grid; }

public Q_SLOTS:
    void kayitEkle();
    void kayitSil();
    void kaydet();
    void vazgec();
    void reject() override; // the window is left through "Kaydet" or "Vazgeç"

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dataset *m_ds;
    Kind m_kind;
    ui::DataGrid *m_grid;
    bool m_leaving = false;
};

} // namespace kv
