#pragma once

#include <QDialog>
#include <functional>

#include "data/ProgramFolder.h"
#include "data/datamodul_firma.h"

class QComboBox;
class QLineEdit;
class QCheckBox;
class QPushButton;

namespace kv {

class TFrm_DataModule_Firma;
class TFrm_DataModule;

// The sign-in window: company code, user name and password tested against the
// registry; on success the company database is opened and the main window shown.
class TFrm_Giris : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Giris(QWidget *parent = nullptr);

    // What a successful sign-in opens; the default creates and shows the main window.
    // Tests replace it. Returns false when nothing could be opened.
    std::function<bool()> openMainWindow;

    QComboBox *companyCombo() const { return m_company; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void ok();     // "&Tamam"
    void cancel(); // "İ&ptal"
    // What showing the window does: registry opened, companies listed, remembered values
    // loaded. A caller that names its company (the command line) need not have them listed.
    void prepare(TFrm_DataModule_Firma::CompanyList list = TFrm_DataModule_Firma::CompanyList::Read);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openCompany(const QString &dataYol);
    // On a server whose users sign in as themselves: the registry opened as the user,
    // his one-time password replaced. False (said to the user) when that failed.
    bool signInToServer();
    bool replaceOneTimePassword();
    void loadRemembered();
    // A settings file holding a secret that every local account may read.
    void warnIfReadableByOthers(const QString &path, const QString &secret);
    // To an administrator: user names that fold alike and kept the registry's index away.
    void reportDuplicateUserNames();

    QComboBox *m_company;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    DbSettings m_settings; // read once each time the window is prepared
    TFrm_DataModule_Firma::CompanyList m_companyList = TFrm_DataModule_Firma::CompanyList::Read;
    DbSettings m_session;  // what the signed-in user's connections use
    bool m_legacyPassword = false;
};

} // namespace kv
