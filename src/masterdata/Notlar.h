#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kv {

class Dataset;
namespace ui {
class FieldBinder;
}

// A customer's notes (REHBER.NOTLAR), read-only until "Notları Güncelle".
class TFrm_Notlar : public QDialog
{
    Q_OBJECT
public:
    enum Mode
    {
        FocusedCustomer = 1, // the focused row of the customer list
        DocumentCustomer = 2 // the current row of Tbl_Cari_Notlar
    };
    static int mode;

    explicit TFrm_Notlar(QWidget *parent = nullptr);
    ~TFrm_Notlar() override;

    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *tamamButton() const { return m_tamam; }
    QPushButton *guncelleButton() const { return m_guncelle; }
    QPushButton *kaydetButton() const { return m_kaydet; }
    Dataset *dataset() const { return m_ds; }

public Q_SLOTS:
    void reject() override; // Escape: text typed but not saved is dropped
    void notlariGuncelle(); // "Notları Güncelle"
    void kaydet();          // "Kaydet"

protected:
private:
    Dataset *m_ds;
    ui::FieldBinder *m_binder;
    QPlainTextEdit *m_memo;
    QPushButton *m_tamam;
    QPushButton *m_guncelle;
    QPushButton *m_kaydet;
};

} // namespace kv
