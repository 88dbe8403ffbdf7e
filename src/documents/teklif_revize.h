#pragma once

#include <QDialog>
#include <QVariant>

namespace kv {

namespace ui {
class DataGrid;
}

// The old revisions of the open quotation's chain, as saved (read on the secondary
// transaction); choosing one positions the editor's header on it.
class TFrm_Teklif_Revize : public QDialog
{
    Q_OBJECT
public:
    // chain: the REVIZYON_ID of the editor's current header row.
    explicit TFrm_Teklif_Revize(const QVariant &chain, QWidget *parent = nullptr);
    ~TFrm_Teklif_Revize() override;

    ui::DataGrid *grid() const { return m_grid; }

public Q_SLOTS:
    void revizyonTeklifiIncele(); // "Revizyon Teklifi İncele", double click

private:
    ui::DataGrid *m_grid;
};

} // namespace kv
