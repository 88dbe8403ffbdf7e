#pragma once

#include <QObject>
#include <memory>
#include <thread>

#include "data/Dataset.h"
#include "data/ProgramFolder.h"
#include "fb/Attachment.h"
#include "fb/Transaction.h"

namespace kv {

// The company registry: FIRMA.FDB in the data folder, its companies and users.
// Created at start, connected by the sign-in.
class TFrm_DataModule_Firma : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_DataModule_Firma(QObject *parent = nullptr);
    ~TFrm_DataModule_Firma() override;

    fb::Attachment IBDatabase;
    fb::Transaction IBTransaction;

    Dataset *Tbl_Firmalar;
    Dataset *Tbl_Kullanicilar;
    Dataset *Tbl_Firma_Tanim;
    Dataset *Tbl_Kullanici;
    Dataset *Tbl_Lkp_Kullanici;
    // The signed-in user for printed documents (name, title, stamp): one row, and no
    // password column, so no layout can print another user's details or any hash.
    Dataset *Tbl_Kase;
    // The signed-in company for printed documents (name, address, tax number, logo).
    Dataset *Tbl_Firma_Bilgi;

    // Closes the registry, then opens <data folder>/FIRMA.FDB with the settings' credentials.
    // A registry made before the unique index on user names gets it now; when users
    // whose names fold alike stand in the way, nothing is changed and
    // duplicateUserNames() names them. The unique index on DATA_YOL is added the same way.
    // On a server whose users sign in as themselves (no password in the settings) the
    // registry is opened as the list account, which reads company codes and titles only,
    // until signIn(); with CompanyList::NotNeeded (a caller that names its company, as the
    // command line does) it is not opened at all: that connection would only cost its
    // handshake.
    enum class CompanyList { Read, NotNeeded };
    void connectTo(const DbSettings &settings, CompanyList list = CompanyList::Read);
    // Opens the registry as this user, in the administrators' role where the server grants
    // it, else in the ordinary users' one. Returns the settings the user's connections
    // use (name, password, role). Throws fb::Error: LoginFailed for a wrong name or
    // password, NoPermission when the server user is no program user.
    DbSettings signIn(const DbSettings &settings, const QString &user, const QString &password);
    // After signIn(): whether the user's password is a one-time one (asked with the role).
    bool mustChangePassword() const { return m_oneTime; }
    // After signIn(): the user's own password on the server, his one-time mark cleared.
    void changeOwnPassword(const QString &password);
    // The signed-in user's new password (set by the owner), for the reconnects to come.
    void passwordChanged(const QString &password) { IBDatabase.setPassword(password); }
    // Connected as the list account: the datasets cannot be opened, companyCodes() works.
    bool isListOnly() const { return m_listOnly; }
    void disconnect();
    // As the main module's reconnect(): the registry after a lost connection. The
    // company and user rows that were current are current again; when the signed-in
    // user's row was deleted meanwhile, the users dataset stays closed (no rights at
    // all) and signedInUserGone() says so.
    void reconnect();
    bool signedInUserGone() const { return m_signedInUserGone; }
    // The connection the registry works on now: the list account's until signIn().
    const fb::Attachment &connection() const { return m_listOnly && m_list ? *m_list : IBDatabase; }
    // Connected, or ready for signIn() without the list account.
    bool isConnected() const { return IBDatabase.isAttached() || (m_listOnly && (!m_list || m_list->isAttached())); }
    QList<Dataset *> datasets() const;

    // FIRMA_KODU of every company, in the order the database returns them.
    QStringList companyCodes();

    // Opens Tbl_Kase on the user with this ID (none: no row).
    void openStamp(const QVariant &userId);
    // Opens Tbl_Firma_Bilgi on the company with this ID (none: no row).
    void openCompanyDetails(const QVariant &companyId);

    // A sign-in name as the registry's unique index compares it: surrounding spaces
    // dropped, lower case by the Turkish rules (I -> ı, İ -> i).
    static QString foldUserName(const QString &name);
    // Moves Tbl_Kullanicilar to the user who signs in with name: the exact name
    // first (older registries may hold names that differ only in case), else the
    // first whose folded name matches. False when there is none.
    bool locateUser(const QString &name);
    // KULLANICI_ADI of the other users (all but the row exceptId) whose names fold
    // like name, as the registry transaction sees them now.
    QStringList usersNamedLike(const QString &name, const QVariant &exceptId);
    // Names that fold alike, one list per name, found at connection when they kept
    // the unique index from being created. Empty when the index is there.
    const QList<QStringList> &duplicateUserNames() const { return m_duplicateUserNames; }

private:
    void ensureUserNameIndex();
    // Ends the list account's connection; after a sign-in on a thread of its own, as
    // nobody waits for it (two round trips over a slow link).
    void closeList(bool inBackground);
    // Ends IBDatabase's connection (the user's), the list account's stays.
    void closeConnection();
    void ensureDatabaseNameIndex();

    QList<QVariant> m_restore; // per dataset: invalid when closed, else the current ID
    QList<QStringList> m_duplicateUserNames;
    bool m_listOnly = false;
    // The list account's connection and its transaction, apart from IBDatabase so that
    // the user's own connection need not wait for it to end.
    std::unique_ptr<fb::Attachment> m_list;
    std::unique_ptr<fb::Transaction> m_listTr;
    std::thread m_listCloser;
    bool m_oneTime = false; // the signed-in user's password is a one-time one
    bool m_signedInUserGone = false;
};

extern TFrm_DataModule_Firma *Frm_DataModule_Firma;

} // namespace kv
