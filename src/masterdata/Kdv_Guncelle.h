#pragma once

#include <QDialog>

namespace kv {

namespace ui {
class NumberEdit;
}

// "Kdv Güncelleme": one VAT rate replaced by another on every product at once. The
// settings' default rate and the rates already on document lines stay as they are.
class TFrm_Kdv_Guncelle : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Kdv_Guncelle(QWidget *parent = nullptr);
    ui::NumberEdit *oldRate() const { return m_old; }
    ui::NumberEdit *newRate() const { return m_new; }

public Q_SLOTS:
    void topluKdvGuncelle(); // "Toplu KDV Güncelle"

private:
    ui::NumberEdit *m_old;
    ui::NumberEdit *m_new;
};

} // namespace kv
