#pragma once

#include <QDialog>

class QLineEdit;

namespace kv {

class Dataset;
namespace ui {
class FieldBinder;
class GroupTree;
} // namespace ui

// The product group tree (STOK_GRUP) edited in IBTransaction1 until "Kaydet".
class TFrm_Stok_Grup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Stok_Grup(QWidget *parent = nullptr);
    ~TFrm_Stok_Grup() override;

    ui::GroupTree *tree() const { return m_tree; }
    QLineEdit *nameEdit() const { return m_name; }

public Q_SLOTS:
    void grupEkle();    // "Grup Ekle": sibling of the focused group, or a top-level one
    void altGrupEkle(); // "Alt Grup Ekle": child of the focused group
    void grupSil();     // "Grup Sil"
    void kaydet();      // "Kaydet"
    void vazgec();      // "Vazgeç"

protected:
    void reject() override; // closing discards as "Vazgeç"

private:
    void addGroup(const QVariant &parent);

    Dataset *m_ds;
    ui::GroupTree *m_tree;
    ui::FieldBinder *m_binder;
    QLineEdit *m_name;
    bool m_closing = false;
};

} // namespace kv
