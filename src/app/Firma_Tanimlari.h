#pragma once

#include "app/ListFormWindow.h"
#include "app/OwnerAccount.h"
#include "data/ProgramFolder.h"

#include <QDateTime>
#include <functional>

class QLineEdit;

namespace kv {

// "Firma Bilgisi": the companies of the registry. Adding one creates its database from
// the data folder's template, deleting one drops it; "Yedekle" and "Yedekten Geri
// Yükle" keep and bring back a company's database in Firebird's own backup format.
// Works on Tbl_Firma_Tanim in the registry transaction.
class TFrm_Firma_Tanimlari : public ListFormWindow
{
    Q_OBJECT
public:
    explicit TFrm_Firma_Tanimlari(QWidget *parent = nullptr);

    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *titleEdit() const { return m_title; }
    // The list page's commands, by caption: "Firma Ekle", "Firma Sil", "Yedekle", ...
    QPushButton *command(const QString &caption) const;
    // The moment new database names are made of (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void firmaEkle();        // "Firma Ekle"
    void firmaDegistir();    // "Firma Değiştir"
    void firmaSil();         // "Firma Sil"
    bool kaydet() override;
    void vazgec() override;
    void yedekle();          // "Yedekle"
    void yedektenGeriYukle(); // "Yedekten Geri Yükle"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setEditing(bool on) override;
    // The databases' work needs their owner: m_settings with his password (asked once on a
    // server whose users sign in as themselves). False when not given.
    bool ownerReady();
    void reread();
    bool signedInTo(const QVariant &id) const;
    // Codes of the other companies whose rows name the current row's database.
    QStringList othersNaming(const QString &dataYol) const;
    void fitCodeColumn();
    bool refuseWhileEditing();

    DbSettings m_settings;
    OwnerAccount m_owner;
    QLineEdit *m_code;
    QLineEdit *m_title;
    QList<QPushButton *> m_listCommands; // off while a company is added or changed
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

} // namespace kv
