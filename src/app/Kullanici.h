#pragma once

#include "app/ListFormWindow.h"
#include "app/OwnerAccount.h"

class QCheckBox;
class QLineEdit;

namespace kv {

namespace ui {
class PictureBox;
class PhoneEdit;
} // namespace ui

// The users window: the registry's users in a list and a form. Passwords are
// never shown: the form's "Şifre" sets a new one (kept as a hash) and stays empty
// when the password is not being changed.
class TFrm_Kullanici : public ListFormWindow
{
    Q_OBJECT
public:
    explicit TFrm_Kullanici(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *fullNameEdit() const { return m_fullName; }
    QCheckBox *administratorBox() const { return m_admin; }
    ui::PictureBox *stampBox() const { return m_stamp; }

public Q_SLOTS:
    void kullaniciEkle();     // "Kullanıcı Ekle"
    void kullaniciDegistir(); // "Kullanıcı Değiştir"
    void kullaniciSil();      // "Kullanıcı Sil"
    bool kaydet() override;
    void vazgec() override;

private:
    void setEditing(bool on) override;
    void editEnded() override;
    void reopen();

    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_fullName;
    ui::PhoneEdit *m_gsm;
    ui::PictureBox *m_stamp;
    QCheckBox *m_admin;
    QList<QWidget *> m_formWidgets;
    OwnerAccount m_owner;
    QString m_oldName; // the sign-in name before this change
};

} // namespace kv
