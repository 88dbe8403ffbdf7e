#pragma once

#include <QList>
#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace kv {

struct DbSettings;

// Program users as users of the Firebird server. On a server each program user signs in
// with his own name and password; the name on the server is the sign-in name in
// capitals, which is what CURRENT_USER gives inside the databases. The databases stay
// the owner account's; what the others may do comes from two roles of every database:
// ordinary users work in kUserRole, administrators in kAdminRole. The company
// databases' table PROGRAM_KULLANICI maps CURRENT_USER to the user's ADI_SOYADI there.
// Everything throws fb::Error with a Turkish sentence.
namespace UserAccounts {

inline const QString kUserRole = QStringLiteral("VELVORA_KULLANICI");
inline const QString kAdminRole = QStringLiteral("VELVORA_YONETICI");

// The account that reads the company list of the sign-in window (codes and titles, no
// more): the owner's name with "_LISTE". Its password is no secret: kListPassword.
QString listUserOf(const QString &owner);
inline const QString kListPassword = QStringLiteral("FirmaListesi");

// The server's name for a program user's sign-in name, or a Turkish refusal when the
// name cannot be one (the server takes letters of the English alphabet, digits, '_' and
// '$', 31 at most, a letter first).
QString serverName(const QString &signInName);
bool isValidServerName(const QString &signInName);
// Why the name cannot be a server user's (the refusal's sentence); empty when it can.
QString serverNameProblem(const QString &signInName);

// KULLANICI.SIFRE of a user whose server password is a one-time one: he sets his own at
// his next sign-in. (With accounts on the server the column holds no hash.)
inline const QString kOneTimePassword = QStringLiteral("*BIR_KERELIK*");

// The connected user's own new password on the server, and his row's one-time mark
// cleared; both committed.
void changeOwnPassword(fb::Attachment &registry, const QString &password);

struct ProgramUser
{
    QString server;   // name on the server
    QString fullName; // ADI_SOYADI
    bool admin = false;
};
// Every KULLANICI row of the registry whose name can be a server user.
QList<ProgramUser> programUsers(fb::Attachment &registry);

// The roles and their rights in a company database, as its owner, and the triggers that
// refuse ordinary users the parts of others' documents; adding what is missing, so it
// may run again (after every schema upgrade, which makes procedures anew).
void grantCompanyAccess(fb::Transaction &tr);
// The same for the registry: its roles and rights, the list view for listUser, and the
// owner's right to manage the server's users from it (role RDB$ADMIN).
void grantRegistryAccess(fb::Attachment &registry, const QString &listUser);

// Makes the database's role members exactly these users (administrators in both roles),
// as its owner; in a company database PROGRAM_KULLANICI as well.
void grantUsers(fb::Attachment &att, const QList<ProgramUser> &users, bool company);

// Server users, through an attachment allowed to manage them (the server's
// administrator, or the owner on the registry in role RDB$ADMIN).
bool serverUserExists(fb::Attachment &att, const QString &name);
void createServerUser(fb::Attachment &att, const QString &name, const QString &password);
void setServerPassword(fb::Attachment &att, const QString &name, const QString &password);
void dropServerUser(fb::Attachment &att, const QString &name); // a missing one is no error
// Lets the owner manage the server's users (run by the server's administrator).
void allowManagingUsers(fb::Attachment &serverAdmin, const QString &owner);

// Whether the connection works in this role (the server leaves one it has not granted
// without any).
bool worksInRole(fb::Attachment &att, const QString &role);
// Refuses, with a Turkish sentence, a connection the server left without the role asked
// for: the user has no rights in that database.
void requireRole(fb::Attachment &att, const QString &role);
// What a user of his own account is told of a company database that needs an upgrade.
QString upgradeNeeded();

// Whether the settings name a server folder without a password: each user then signs in
// with his own account.
bool perUserAccounts(const DbSettings &settings);

// What the registry says, made true on the server, as the owner (owner.password set):
// the registry's and every company database's (and the template's) role members and
// name table. Companies whose database cannot be opened are named in the result.
QStringList applyRegistryToDatabases(const DbSettings &owner);

// The users window's work on the server, as the owner (owner.password set), who manages
// the server's users from the registry in role RDB$ADMIN. A new or renamed user
// (oldSignInName empty or another name) gets a server user with password, and the old
// one goes; otherwise a non-empty password replaces his. Throws (wrong owner password,
// a name taken on the server) before anything is changed.
void saveServerUser(const DbSettings &owner, const QString &oldSignInName, const QString &signInName,
                    const QString &password);
void removeServerUser(const DbSettings &owner, const QString &signInName);

// Brings the template and every company database of the registry to the program's
// schema, with their roles and rights, as the owner (owner.password set). Refused while
// anybody works in one that needs it; those done before stay done.
void upgradeCompanies(const DbSettings &owner);

// Moves an office whose workstations connect as the owner over to accounts of their
// own: the owner may manage the server's users, the list account is made, every program
// user gets a server user with a one-time password (changed at his next sign-in), every
// company database (and the template) is brought to the current schema with its roles,
// and the registry's rights and role members are set. owner holds the owner's password;
// serverAdmin the server administrator's name and password. Nothing is changed when a
// user name cannot be a server user's (the exception names them) or a company database
// is in use.
struct MoveResult
{
    QList<QPair<QString, QString>> oneTimePasswords; // sign-in name, password
};
MoveResult moveToOwnAccounts(const DbSettings &owner, const QString &serverAdmin, const QString &serverAdminPassword);

} // namespace UserAccounts
} // namespace kv
