#pragma once

#include <QDialog>

class QListWidget;

namespace kv {

namespace ui {
class DataGrid;
}

// "Kolon Gizle/Göster": one check box per column of a grid of an open editor, in the
// grid's order and hidden ones included; a check shows or hides its column at once.
// It stores nothing: the grid's layout file keeps the visibility.
class TFrm_Kolon_Ayarla : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Kolon_Ayarla(ui::DataGrid *grid, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();

    ui::DataGrid *m_grid;
    QListWidget *m_list;
};

} // namespace kv
