#pragma once

#include <QDialog>
#include <QPoint>
#include <QVariant>

class QMenu;
class QPushButton;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
class GroupTree;
class NumberEdit;
} // namespace ui

// The product selector: appends one line per pick for the focused product of
// Tbl_Stok_Liste to the target dataset and stays open.
class TFrm_Stok_Sec : public QDialog
{
    Q_OBJECT
public:
    enum Target
    {
        TeklifSatir = 1,   // quotation lines, Tbl_Teklif_Satir under Tbl_Teklif
        TeklifOpsiyon = 2, // quotation option lines, Tbl_Teklif_Opsiyon under Tbl_Teklif
        CagriUrun = 3,     // products of a call, Tbl_Cagri_Urun under Tbl_Cagri
        SiparisSatir = 4   // order lines, Tbl_Siparis_Satir under Tbl_Siparis
    };

    // Stays as last set until an opener sets it again.
    static void setTarget(int target, const QPoint &position);
    static void setTarget(int target); // the call window gives no position
    static int target();
    static QPoint position();
    // The dataset a target appends to, and the header whose ID becomes the parent key.
    static Dataset *targetDataset(int target);
    static Dataset *headerDataset(int target);

    explicit TFrm_Stok_Sec(QWidget *parent = nullptr);
    ~TFrm_Stok_Sec() override;

    ui::DataGrid *grid() const { return m_grid; }
    ui::GroupTree *tree() const { return m_tree; }
    ui::NumberEdit *quantityBox() const { return m_quantity; }
    QMenu *commandsMenu() const { return m_menu; }

public Q_SLOTS:
    void urunSec();           // "<< Ürün / Hizmet Seç", Enter or a double click
    void urunResminiGoster(); // "Ürün Resmini Göster"
    void tumunuGoster();      // "Tümünü Göster" / "Gruplandır"
    void kayitAra();          // "Kayıt Ara"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void applyColumns();

    ui::DataGrid *m_grid;
    ui::GroupTree *m_tree;
    ui::NumberEdit *m_quantity;
    QMenu *m_menu;
    QPushButton *m_grouping;
    bool m_grouped = true;
    QVariant m_focusedGroup;
};

} // namespace kv
