#pragma once

#include "app/OwnerAccount.h"
#include "data/ProgramFolder.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
class FieldBinder;
} // namespace ui

// "Firma Bilgisi": the companies of the registry. Adding one creates its database from
// the data folder's template, deleting one drops it; "Yedekle" and "Yedekten Geri
// Yükle" keep and bring back a company's database in Firebird's own backup format.
// Works on Tbl_Firma_Tanim in the registry transaction.
class TFrm_Firma_Tanimlari : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        None,
        New,
        Change
    };

    explicit TFrm_Firma_Tanimlari(QWidget *parent = nullptr);
    ~TFrm_Firma_Tanimlari() override;

    Mode mode() const { return m_mode; }
    QTabWidget *tabs() const { return m_tabs; }
    ui::DataGrid *list() const { return m_grid; }
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *titleEdit() const { return m_title; }
    QPushButton *closeButton() const { return m_close; }
    // The list page's commands, by caption: "Firma Ekle", "Firma Sil", "Yedekle", ...
    QPushButton *command(const QString &caption) const;
    // The moment new database names are made of (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void firmaEkle();        // "Firma Ekle"
    void firmaDegistir();    // "Firma Değiştir"
    void firmaSil();         // "Firma Sil"
    bool kaydet();           // "Kaydet"
    void vazgec();           // "Vazgeç"
    void kapat();            // "Kapat"
    void yedekle();          // "Yedekle"
    void yedektenGeriYukle(); // "Yedekten Geri Yükle"

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void setEditing(bool on);
    // The databases' work needs their owner: m_settings with his password (asked once on a
    // server whose users sign in as themselves). False when not given.
    bool ownerReady();
    void reread();
    bool signedInTo(const QVariant &id) const;
    // Codes of the other companies whose rows name the current row's database.
    QStringList othersNaming(const QString &dataYol) const;
    void fitCodeColumn();
    bool refuseWhileEditing();

    Dataset *m_ds;
    DbSettings m_settings;
    OwnerAccount m_owner;
    Mode m_mode = Mode::None;
    QTabWidget *m_tabs;
    ui::DataGrid *m_grid;
    ui::FieldBinder *m_binder;
    QLineEdit *m_code;
    QLineEdit *m_title;
    QList<QPushButton *> m_listCommands; // off while a company is added or changed
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPushButton *m_close;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

} // namespace kv
