#pragma once

#include <QDialog>

#include "app/OwnerAccount.h"

class QTabWidget;
class QLineEdit;
class QCheckBox;
class QPushButton;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
class FieldBinder;
class PictureBox;
class PhoneEdit;
} // namespace ui

// The users window: the registry's users in a list and a form. Passwords are
// never shown: the form's "Şifre" sets a new one (kept as a hash) and stays empty
// when the password is not being changed.
class TFrm_Kullanici : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        None,
        New,
        Change
    };

    explicit TFrm_Kullanici(QWidget *parent = nullptr);
    ~TFrm_Kullanici() override;

    Mode mode() const { return m_mode; }
    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *fullNameEdit() const { return m_fullName; }
    QCheckBox *administratorBox() const { return m_admin; }
    ui::PictureBox *stampBox() const { return m_stamp; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    ui::DataGrid *list() const { return m_grid; }

public Q_SLOTS:
    void kullaniciEkle();     // "Kullanıcı Ekle"
    void kullaniciDegistir(); // "Kullanıcı Değiştir"
    void kullaniciSil();      // "Kullanıcı Sil"
    bool kaydet();            // "Kaydet"
    void vazgec();            // "Vazgeç"
    void kapat();             // "Kapat"

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void setEditing(bool on);
    void reopen();

    Dataset *m_ds;
    Mode m_mode = Mode::None;
    QTabWidget *m_tabs;
    ui::DataGrid *m_grid;
    ui::FieldBinder *m_binder;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_fullName;
    ui::PhoneEdit *m_gsm;
    ui::PictureBox *m_stamp;
    QCheckBox *m_admin;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPushButton *m_close;
    QList<QWidget *> m_formWidgets;
    OwnerAccount m_owner;
    QString m_oldName; // the sign-in name before this change
};

} // namespace kv
