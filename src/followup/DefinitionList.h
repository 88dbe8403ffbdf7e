#pragma once

#include <QDialog>

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
}

// A short list of names kept in a transaction of its own (the meeting kinds and
// levels): rows in ID order, the name edited in the grid, "Kayıt Ekle", "Kayıt Sil",
// "Kaydet" (commit) and "Vazgeç" (roll back), neither touching any other window's work.
class DefinitionList : public QDialog
{
    Q_OBJECT
public:
    // name: the class name; caption: the window title and the column's caption.
    DefinitionList(const QString &name, const QString &caption, Dataset *rows, QWidget *parent);

    ui::DataGrid *grid() const { return m_grid; }

public Q_SLOTS:
    void kayitEkle(); // "Kayıt Ekle"
    void kayitSil();  // "Kayıt Sil"
    void kaydet();    // "Kaydet"
    void vazgec();    // "Vazgeç"
    void reject() override; // Escape discards as "Vazgeç" does

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    Dataset *m_rows;
    ui::DataGrid *m_grid;
    bool m_opened = false; // the rows were read for this window, not for an editor beneath
};

} // namespace kv
