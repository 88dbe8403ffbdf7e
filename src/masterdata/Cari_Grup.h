#pragma once

#include <QDialog>

class QMenu;

namespace kv {

class Dataset;
namespace ui {
class GroupTree;
}

// The customer group editor: the CARI_GRUP tree of Tbl_Cari_Grup, changed inside the
// uncommitted IBTransaction1 until "Kaydet".
class TFrm_Cari_Grup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Cari_Grup(QWidget *parent = nullptr);
    ~TFrm_Cari_Grup() override;

    ui::GroupTree *tree() const { return m_tree; }
    QMenu *menu() const { return m_menu; }
    // Writes a new name into the focused group (what typing into the node does).
    void renameFocused(const QString &name);

public Q_SLOTS:
    void reject() override;
    void grupEkle();    // "Grup Ekle"
    void altGrupEkle(); // "Alt Grup Ekle"
    void grupSil();     // "Grup Sil"
    void kaydet();      // "Kaydet"
    void vazgec();      // "Vazgeç"

protected:
    void done(int r) override;

private:
    void addGroup(const QVariant &parent);

    Dataset *m_ds;
    ui::GroupTree *m_tree;
    QMenu *m_menu;
    bool m_renaming = false;
};

} // namespace kv
