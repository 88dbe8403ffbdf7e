#pragma once

#include <QDialog>

class QLabel;

namespace kv {

namespace ui {
class DataGrid;
}

// The report templates of one kind of document (SABLON, on its own transaction), and
// printing or designing the open document with the chosen one.
class TFrm_Sablon : public QDialog
{
    Q_OBJECT
public:
    enum EditorMode
    {
        NewDocument, // a number check runs before printing
        EditDocument,
        ViewDocument // the stored state is printed, nothing is stored first
    };
    // kind: 1 quotations, 2 orders; the editor's header and details are open.
    TFrm_Sablon(int kind, EditorMode mode, QWidget *parent = nullptr);
    ~TFrm_Sablon() override;

    static int belgeTuru(); // the kind while a template window is open, 0 otherwise
    // Choosing a layout for another use (e-mail): "Seç" in place of the print commands;
    // after an accepted window chosenPath() and chosenOrder() say what was picked.
    void setChoosing(bool on);
    QString chosenPath() const { return m_chosenPath; }
    int chosenOrder() const { return m_chosenOrder; }
    ui::DataGrid *grid() const { return m_grid; }
    QLabel *pathLabel() const { return m_path; }

public Q_SLOTS:
    void sablonEkle();   // "Şablon Ekle"
    void duzenle();      // "Düzenle"
    void kopyala();      // "Kopyala"
    void sablonSil();    // "Şablon Sil"
    void yazdir();       // "Yazdır", Ctrl+P
    void ciktiTasarla(); // "Çıktı Tasarla"
    void sec();          // "Seç" while choosing

protected:
    void done(int r) override;

private:
    void openRecord();
    void updatePath();
    bool prepare();
    QString currentPath() const;

    int m_kind;
    EditorMode m_mode;
    ui::DataGrid *m_grid;
    QLabel *m_path;
    QList<QWidget *> m_printCommands;
    QWidget *m_choose = nullptr;
    bool m_choosing = false;
    QString m_chosenPath;
    int m_chosenOrder = 0;
};

} // namespace kv
