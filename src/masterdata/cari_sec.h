#pragma once

#include <QDialog>
#include <QPoint>

class QPushButton;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
class GroupTree;
} // namespace ui

// The customer selector of the document editors: the shared group tree and customer
// list; the pick goes into the header of the open quotation or order.
class TFrm_Cari_Sec : public QDialog
{
    Q_OBJECT
public:
    enum Target
    {
        Quotation = 1, // TEKLIF of Tbl_Teklif
        Order = 2      // SIPARIS of Tbl_Siparis
    };
    // Set by the opener; kept until the next opener sets them.
    static int target;
    static QPoint position;

    explicit TFrm_Cari_Sec(QWidget *parent = nullptr);
    ~TFrm_Cari_Sec() override;

    ui::DataGrid *grid() const { return m_grid; }
    ui::GroupTree *tree() const { return m_tree; }
    QPushButton *allButton() const { return m_all; }

public Q_SLOTS:
    void musteriSec();   // "<< Müşteri Seç "
    void kayitAra();     // "Kayıt Ara"
    void tumunuGoster(); // "Tümünü Göster" / "Gruplandır"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    ui::DataGrid *m_grid;
    ui::GroupTree *m_tree;
    QPushButton *m_all;
};

} // namespace kv
