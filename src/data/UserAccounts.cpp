/*
 * Keeps Firebird's accounts, roles and rights in step with the program's users. The KULLANICI rows
 * of the registry, FIRMA.FDB, are the source: programUsers reads them as server names, and
 * grantUsers makes a database's role members match. Accounts belong to the whole server while
 * roles and rights are set database by database, so work on several databases attaches to them one
 * after another. The roles must exist before members or rights can be given, which is why
 * grantCompanyAccess and grantRegistryAccess create them first. moveToOwnAccounts strings all of
 * this together: checks, company upgrades, accounts, registry rights, then members everywhere.
 */
#include "data/UserAccounts.h"

#include "data/CompanyDatabases.h"
#include "data/CompanySchema.h"
#include "data/DatabaseUser.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/SchemaScript.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Services.h"
#include "fb/SqlParams.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kv::UserAccounts {

namespace {

// Reads the first column of a query into a set. The trim matters because Firebird's system tables
// can hand back names padded with blanks, which would never equal a plain name. Callers run their
// DDL over the finished set, not while a cursor on the system tables is still open.
QSet<QString> names(fb::Transaction &tr, const QString &sql)
{
    QSet<QString> out;
    fb::Statement st(tr.attachment(), tr, sql);
    st.open();
    while (st.fetch())
        out.insert(st.value(0).toString().trimmed());
    return out;
}

// Creates just the roles that are missing, since CREATE ROLE fails for a name that exists; this
// lets the grant functions run repeatedly. The commit is left to the caller.
void createRoles(fb::Transaction &tr)
{
    const QSet<QString> roles = names(tr, u"SELECT RDB$ROLE_NAME FROM RDB$ROLES"_s);
    for (const QString &role : {kUserRole, kAdminRole})
        if (!roles.contains(role))
            fb::executeImmediate(tr, u"CREATE ROLE "_s + role);
}

// The company databases of the registry and the template, as files of the data folder.
QStringList companyFiles(fb::Attachment &registry)
{
    // The template heads the list, so it is handled even when the registry holds no company. A row
    // whose DATA_YOL is not a plain name is passed over without an error; "F001" becomes
    // "F001.FDB".
    QStringList files{u"Bos_Data/DATA.FDB"_s};
    fb::Transaction tr(registry);
    fb::Statement st(registry, tr, u"SELECT DATA_YOL FROM FIRMA_TANIM ORDER BY ID"_s);
    st.open();
    while (st.fetch())
        if (const QString dataYol = st.value(0).toString().trimmed(); CompanyDatabases::isPlainName(dataYol))
            files << dataYol + u".FDB"_s;
    return files;
}

// Gives each account statement a transaction of its own. What it has committed stays, so a failure
// later in saveServerUser or moveToOwnAccounts does not take back accounts already changed.
void run(fb::Attachment &att, const QString &sql)
{
    fb::Transaction tr(att);
    fb::executeImmediate(tr, sql);
    tr.commit(); // user management takes effect (and fails) here
}

} // namespace

// Server names end at 31 characters: 25 of the owner's plus the 6 of "_LISTE" just fit. An owner
// name longer than 25 is cut, a shorter one is used whole.
QString listUserOf(const QString &owner) { return DatabaseUser::checkedName(owner.left(25) + u"_LISTE"_s); }

bool isValidServerName(const QString &signInName)
{
    // One letter and up to 30 further characters make the limit of 31. An empty or blank name
    // fails for want of the first letter. The pattern is static, so it is built once and not for
    // each row checked.
    static const QRegularExpression valid(u"^[A-Za-z][A-Za-z0-9_$]{0,30}$"_s);
    return valid.match(signInName.trimmed()).hasMatch();
}

// Asks isValidServerName itself, so the answer and its explanation cannot drift apart. An empty
// string means the name is usable.
QString serverNameProblem(const QString &signInName)
{
    if (isValidServerName(signInName))
        return {};
    return u"\"%1\" sunucuda kullanıcı adı olamaz. Kullanıcı adı bir harfle başlamalı; yalnız İngiliz "
                        "alfabesinin harflerini (ç, ğ, ı, ö, ş, ü olmadan), rakamları ve _ işaretini içermeli ve en "
                        "çok 31 karakter olmalı."_s.arg(signInName.trimmed());
}

// The name is checked as typed, before it is capitalised. The other way round a dotless "ı" would
// become a plain "I" and slip through, giving the user a server name he never typed. " ali_1 "
// gives "ALI_1".
QString serverName(const QString &signInName)
{
    if (!isValidServerName(signInName))
        throw fb::Error(serverNameProblem(signInName));
    return signInName.trimmed().toUpper();
}

QList<ProgramUser> programUsers(fb::Attachment &registry)
{
    fb::Transaction tr(registry);
    fb::Statement st(registry, tr, u"SELECT KULLANICI_ADI, ADI_SOYADI, YONETICI FROM KULLANICI ORDER BY ID"_s);
    st.open();
    QList<ProgramUser> out;
    while (st.fetch()) {
        const QString name = st.value(0).toString();
        // Names the server cannot take are skipped, not refused, so serverName cannot throw here
        // and one odd row does not stop the others. Such a user gets no role in grantUsers.
        // YONETICI is text: a null or anything other than exactly "True" makes an ordinary user.
        if (isValidServerName(name))
            out.append({serverName(name), st.value(1).toString(), st.value(2).toString() == u"True"_s});
    }
    return out;
}

namespace {

// What an ordinary user may not do, whichever client he connects with: the program
// connects him in kUserRole, and only that role is restricted (administrators work in
// kAdminRole; the owner and embedded use in none). He may not touch another
// representative's quotation or order, hand one to another representative, change its
// status or delete it. Lines update their document and are refused with it; the other
// parts (options, payment plan, files, pictures, deliveries) follow their document.
// Made from one pattern per kind here rather than written out for each table.
void createRightsTriggers(fb::Transaction &tr)
{
    struct Document
    {
        // The four texts deleting, others, handing and changing are put between single quotes in
        // the trigger source without escaping, so they must contain no apostrophe.
        QString table, status, deleting, others, handing, changing;
        QString insertStatus; // a condition on a new row's status, or none
        QStringList parts;
    };
    // A part table is expected to have a column named after its document, TEKLIF_ID or SIPARIS_ID,
    // because the part trigger builds that name. A quotation must begin as BEKLEMEDE; IS DISTINCT
    // FROM refuses a null status too. Orders have no such condition on a new row.
    const Document documents[] = {
        {u"TEKLIF"_s, u"TEKLIF_SON_DURUM"_s, u"Teklifleri yalnız yöneticiler silebilir."_s,
         u"Başka bir satış temsilcisinin teklifini değiştiremezsiniz."_s,
         u"Teklifin satış temsilcisini yalnız yöneticiler değiştirebilir."_s,
         u"Teklifin durumunu yalnız yöneticiler değiştirebilir."_s,
         u"NEW.TEKLIF_SON_DURUM IS DISTINCT FROM 'BEKLEMEDE'"_s,
         {u"TEKLIF_OPSIYON"_s, u"ODEME_PLANI"_s, u"DOSYALAR"_s, u"TRESIM"_s}},
        // The delivery state STATU follows the deliveries and stays open to everybody.
        {u"SIPARIS"_s, u"KAPANDI"_s, u"Siparişleri yalnız yöneticiler silebilir."_s,
         u"Başka bir satış temsilcisinin siparişini değiştiremezsiniz."_s,
         u"Siparişin satış temsilcisini yalnız yöneticiler değiştirebilir."_s,
         u"Siparişin durumunu yalnız yöneticiler değiştirebilir."_s, QString(),
         {u"SIPARIS_ODEME_PLANI"_s, u"SIPARIS_DOSYALAR"_s, u"SIPARIS_TESLIMAT"_s}},
    };
    // The table name fills both places: T_TEKLIF_YETKI FOR TEKLIF. CREATE OR ALTER lets the whole
    // set be made again over existing triggers, and BEFORE means a refused change is never
    // written.
    const QString head = u"CREATE OR ALTER TRIGGER T_%1_YETKI FOR %1 ACTIVE BEFORE INSERT OR UPDATE OR DELETE "
                         "POSITION 0 AS "_s;
    // Opens each trigger body: in a role other than kUserRole, or in none, the trigger ends at
    // once and the checks after it do not apply.
    const QString ordinary = u"IF (CURRENT_ROLE IS DISTINCT FROM '%1') THEN EXIT; "_s.arg(kUserRole);
    // Gives the connected user's ADI_SOYADI, the value SATIS_TEMSILCISI is compared with, or null
    // when he has no row. Documents are thus owned by full name: it must be spelled alike in both
    // places.
    const QString self = u"(SELECT ADI_SOYADI FROM PROGRAM_KULLANICI WHERE KULLANICI = CURRENT_USER)"_s;
    for (const Document &d : documents) {
        // For quotations the status test becomes (INSERTING AND NEW.TEKLIF_SON_DURUM IS DISTINCT
        // FROM 'BEKLEMEDE') OR (UPDATING AND ...); for orders the first half is empty and just the
        // update is tested.
        const QString newStatus = d.insertStatus.isEmpty() ? QString() : u"(INSERTING AND %1) OR "_s.arg(d.insertStatus);
        // The order of the tests decides the message. DELETING comes before the tests on NEW,
        // which is null in a delete. OLD is tested before NEW: if A edits B's quotation he is told
        // it is another's, while if A puts B's name on his own he is told that he may not hand it
        // over. An insert skips the OLD test, but NEW must still carry the user's own name.
        fb::executeImmediate(
            tr, head.arg(d.table) + u"DECLARE VARIABLE KIM VARCHAR(200); BEGIN "_s + ordinary + u"KIM = "_s + self
                    + u"; IF (KIM IS NULL) THEN EXCEPTION E_KV 'Bu firmada kullanıcı kaydınız yok; yöneticinize "
                      "başvurunuz.'; "
                      "IF (DELETING) THEN EXCEPTION E_KV '%1'; "
                      "IF (UPDATING AND OLD.SATIS_TEMSILCISI IS DISTINCT FROM KIM) THEN EXCEPTION E_KV '%2'; "
                      "IF (NEW.SATIS_TEMSILCISI IS DISTINCT FROM KIM) THEN EXCEPTION E_KV '%3'; "
                      "IF (%4(UPDATING AND NEW.%5 IS DISTINCT FROM OLD.%5)) THEN EXCEPTION E_KV '%6'; END"_s
                          .arg(d.deleting, d.others, d.handing, newStatus, d.status, d.changing));
        // Both NEW and OLD are looked up, so a part can neither be moved into another
        // representative's document nor out of it. In an insert OLD is null and in a delete NEW is
        // null; that half then matches no document.
        for (const QString &part : d.parts)
            fb::executeImmediate(
                tr, head.arg(part) + u"BEGIN "_s + ordinary
                        + u"IF (EXISTS (SELECT 1 FROM %1 D WHERE (D.ID = NEW.%1_ID OR D.ID = OLD.%1_ID) AND "
                          "D.SATIS_TEMSILCISI IS DISTINCT FROM %2)) THEN EXCEPTION E_KV '%3'; END"_s
                              .arg(d.table, self, d.others));
    }
}

} // namespace

// The roles come first because the grants name them. The rights triggers refer to E_KV and
// PROGRAM_KULLANICI, so the company schema must already be in place. Nothing is committed here;
// the caller's commit makes roles, triggers and rights take effect together.
void grantCompanyAccess(fb::Transaction &tr)
{
    createRoles(tr);
    createRightsTriggers(tr);
    const QString roles = kUserRole + u", "_s + kAdminRole;
    // Rights are given on what the database holds at this moment, so a table added later has none
    // until this runs again. The system flag may be null for user objects, hence the COALESCE.
    // Names go into the statement unquoted and so must be ordinary identifiers.
    for (const QString &table :
         names(tr, u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s)) {
        // The name table is the owner's to write: through it a user would be another.
        const QString rights = table == u"PROGRAM_KULLANICI"_s ? u"SELECT"_s : u"SELECT, INSERT, UPDATE, DELETE"_s;
        fb::executeImmediate(tr, u"GRANT %1 ON %2 TO %3"_s.arg(rights, table, roles));
    }
    for (const QString &p : names(tr, u"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s))
        fb::executeImmediate(tr, u"GRANT EXECUTE ON PROCEDURE %1 TO %2"_s.arg(p, roles));
    for (const QString &g : names(tr, u"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s))
        fb::executeImmediate(tr, u"GRANT USAGE ON SEQUENCE %1 TO %2"_s.arg(g, roles));
    // The rights triggers raise E_KV in the user's own session, so both roles are given the use of
    // exceptions as well.
    for (const QString &e : names(tr, u"SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s))
        fb::executeImmediate(tr, u"GRANT USAGE ON EXCEPTION %1 TO %2"_s.arg(e, roles));
}

// Works in two transactions: the first creates and commits whatever objects and roles are missing,
// the second grants rights on them. The registry must be attached as its owner.
void grantRegistryAccess(fb::Attachment &registry, const QString &listUser)
{
    const QString list = DatabaseUser::checkedName(listUser);
    {
        // Registries made before the rights get the script's objects for them.
        fb::Transaction tr(registry);
        // Tables, views, triggers and exceptions go into one set, as the loop below asks just
        // whether a name is taken.
        const QSet<QString> present =
            names(tr, u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS UNION SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS "
                      "UNION SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS"_s);
        for (const QString &object : {u"E_YETKI"_s, u"FIRMA_LISTESI"_s, u"T_KULLANICI_YETKI"_s}) {
            if (present.contains(object))
                continue;
            // The script is the one source of these objects' definitions; the statements naming
            // the object are picked out of it. The name must stand between spaces, so a longer
            // name containing it does not match, and a script with a line break beside the name
            // would not be found.
            for (const QString &statement : splitSqlScript(registrySchemaScript()))
                if (statement.contains(u' ' + object + u' '))
                    fb::executeImmediate(tr, statement);
        }
        createRoles(tr);
        tr.commit();
    }
    fb::Transaction tr(registry);
    const QString roles = kUserRole + u", "_s + kAdminRole;
    fb::executeImmediate(tr, u"GRANT SELECT ON FIRMA_TANIM TO "_s + kUserRole);
    // changeOwnPassword clears the one-time mark as the signed-in user himself, so ordinary users
    // need to write SIFRE; the grant covers that column alone.
    fb::executeImmediate(tr, u"GRANT SELECT, UPDATE (SIFRE) ON KULLANICI TO "_s + kUserRole);
    fb::executeImmediate(tr, u"GRANT SELECT, INSERT, UPDATE, DELETE ON FIRMA_TANIM TO "_s + kAdminRole);
    fb::executeImmediate(tr, u"GRANT SELECT, INSERT, UPDATE, DELETE ON KULLANICI TO "_s + kAdminRole);
    // New company and user rows take their ID from these sequences, and the ordinary role has no
    // INSERT on either table, so the administrators' role alone gets them.
    fb::executeImmediate(tr, u"GRANT USAGE ON SEQUENCE GEN_FIRMA_TANIM_ID TO "_s + kAdminRole);
    fb::executeImmediate(tr, u"GRANT USAGE ON SEQUENCE GEN_KULLANICI_ID TO "_s + kAdminRole);
    fb::executeImmediate(tr, u"GRANT USAGE ON EXCEPTION E_YETKI TO "_s + roles);
    // The list account is in neither role; this view is all it is granted here.
    fb::executeImmediate(tr, u"GRANT SELECT ON FIRMA_LISTESI TO USER "_s + list);
    // The owner manages the server's users from here, in role RDB$ADMIN.
    fb::executeImmediate(tr, u"GRANT RDB$ADMIN TO USER "_s + DatabaseUser::checkedName(registry.params().user));
    tr.commit();
}

// Compares the members the database has with those wanted and issues just the difference. With A
// and B as members and B and C wanted, A is revoked, C is granted and B is left alone. The roles
// must exist already.
void grantUsers(fb::Attachment &att, const QList<ProgramUser> &users, bool company)
{
    fb::Transaction tr(att);
    QSet<QString> holding[2]; // members of kUserRole, kAdminRole
    {
        fb::Statement st(att, tr,
                         u"SELECT RDB$USER, RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$PRIVILEGE = 'M' "
                         "AND RDB$USER_TYPE = 8 AND RDB$RELATION_NAME IN (:U, :A)"_s);
        st.setParam(u"U"_s, kUserRole);
        st.setParam(u"A"_s, kAdminRole);
        st.open();
        // The comparison gives 0 or 1 and so picks the set: kAdminRole goes to holding[1],
        // kUserRole to holding[0]. The same numbering runs through wanted and roles and must stay
        // in step.
        while (st.fetch())
            holding[st.value(1).toString().trimmed() == kAdminRole].insert(st.value(0).toString().trimmed());
    }
    QSet<QString> wanted[2];
    for (const ProgramUser &u : users) {
        wanted[0].insert(u.server);
        if (u.admin)
            wanted[1].insert(u.server);
    }
    const QString roles[2] = {kUserRole, kAdminRole};
    for (int r = 0; r < 2; ++r) {
        // These names come from the database and not from serverName, so they are checked before
        // they enter the statement. The wanted names below were already validated by programUsers.
        for (const QString &user : holding[r] - wanted[r])
            fb::executeImmediate(tr, u"REVOKE %1 FROM USER %2"_s.arg(roles[r], DatabaseUser::checkedName(user)));
        for (const QString &user : wanted[r] - holding[r])
            fb::executeImmediate(tr, u"GRANT %1 TO USER %2"_s.arg(roles[r], user));
    }
    if (company) {
        // The name table is emptied and refilled in the same transaction as the roles, so other
        // connections never see it empty in between, which would make the rights triggers refuse
        // everybody.
        fb::executeImmediate(tr, u"DELETE FROM PROGRAM_KULLANICI"_s);
        fb::Statement ins(att, tr, u"INSERT INTO PROGRAM_KULLANICI (KULLANICI, ADI_SOYADI) VALUES (:K, :A)"_s);
        for (const ProgramUser &u : users) {
            ins.setParam(u"K"_s, u.server);
            ins.setParam(u"A"_s, u.fullName);
            ins.execute();
        }
    }
    tr.commit();
}

bool serverUserExists(fb::Attachment &att, const QString &name) { return DatabaseUser::exists(att, name); }

void createServerUser(fb::Attachment &att, const QString &name, const QString &password)
{
    if (password.isEmpty())
        throw fb::Error(u"Sunucudaki kullanıcı için bir şifre gerekli."_s);
    // User management takes no parameters: the password goes as a quoted literal.
    run(att, u"CREATE USER %1 PASSWORD %2 USING PLUGIN Srp"_s.arg(DatabaseUser::checkedName(name), fb::sqlLiteral(password)));
}

void setServerPassword(fb::Attachment &att, const QString &name, const QString &password)
{
    if (password.isEmpty())
        throw fb::Error(u"Sunucudaki kullanıcı için bir şifre gerekli."_s);
    // Firebird keeps the users of each authentication plugin apart. Creating, altering and
    // dropping must therefore all name Srp, or they would deal with different accounts of the same
    // name.
    run(att, u"ALTER USER %1 PASSWORD %2 USING PLUGIN Srp"_s.arg(DatabaseUser::checkedName(name), fb::sqlLiteral(password)));
}

// Looks before it drops, as DROP USER fails for a name the server does not know.
void dropServerUser(fb::Attachment &att, const QString &name)
{
    if (serverUserExists(att, name))
        run(att, u"DROP USER %1 USING PLUGIN Srp"_s.arg(DatabaseUser::checkedName(name)));
}

// The server's password changes first and the mark goes second. If the second step fails the mark
// stays, and the user is merely asked again; in the other order he could keep the one-time
// password unnoticed.
void changeOwnPassword(fb::Attachment &registry, const QString &password)
{
    if (password.isEmpty())
        throw fb::Error(u"Şifre boş olamaz."_s);
    run(registry, u"ALTER CURRENT USER SET PASSWORD %1 USING PLUGIN Srp"_s.arg(fb::sqlLiteral(password)));
    fb::Transaction tr(registry);
    // The stored sign-in name is trimmed and capitalised as serverName does it, to meet
    // CURRENT_USER. Without the mark in his row nothing is updated, which is no error.
    fb::Statement st(registry, tr,
                     u"UPDATE KULLANICI SET SIFRE = NULL WHERE UPPER(TRIM(KULLANICI_ADI)) = CURRENT_USER "
                     "AND SIFRE = :MARK"_s);
    st.setParam(u"MARK"_s, kOneTimePassword);
    st.execute();
    tr.commit();
}

// This is one half of the owner's right to manage users, kept with the server's accounts. The
// other half is the RDB$ADMIN grant in the registry from grantRegistryAccess; userManager needs
// both.
void allowManagingUsers(fb::Attachment &serverAdmin, const QString &owner)
{
    run(serverAdmin, u"ALTER USER %1 GRANT ADMIN ROLE USING PLUGIN Srp"_s.arg(DatabaseUser::checkedName(owner)));
}

// Asks the server for the role in force, not the one requested, since Firebird accepts a
// connection with an ungranted role. The comparison is exact, so the role must be given in
// capitals.
bool worksInRole(fb::Attachment &att, const QString &role)
{
    fb::Transaction tr(att);
    fb::Statement st(att, tr, u"SELECT CURRENT_ROLE FROM RDB$DATABASE"_s);
    st.executeSingleton();
    const bool granted = st.value(0).toString().trimmed() == role;
    st.close();
    tr.commit();
    return granted;
}

void requireRole(fb::Attachment &att, const QString &role)
{
    if (worksInRole(att, role))
        return;
    fb::Transaction tr(att);
    // Tells two causes apart: if the role exists, the user was not made a member and an
    // administrator can help; if it does not, the database itself needs the owner's upgrade.
    const bool made = names(tr, u"SELECT RDB$ROLE_NAME FROM RDB$ROLES"_s).contains(role);
    tr.commit();
    if (made)
        throw fb::Error(fb::Error::Kind::NoPermission,
                        u"Bu firmanın veri tabanında kullanıcınıza hak verilmemiş. Yöneticiniz kullanıcılar "
                        "penceresinde kullanıcınızı yeniden kaydetsin."_s);
    // No roles at all: made before them, by an older version of the program.
    throw fb::Error(fb::Error::Kind::NoPermission, upgradeNeeded());
}

QString upgradeNeeded()
{
    return u"Bu firmanın veri tabanı programın önceki bir sürümüyle hazırlanmış ve güncellenmesi gerekiyor. "
           "Güncellemeyi veri tabanlarının sahibi yapar (velvora-kurulum --veri-tabanlarini-guncelle); "
           "yöneticinize başvurunuz."_s;
}

// A path without a server part is opened locally, where an empty password does not mean separate
// accounts. With a password in the settings everybody connects as the one account named there.
bool perUserAccounts(const DbSettings &settings)
{
    return settings.password.isEmpty() && !fb::Services::locate(settings.databasePath(u"FIRMA.FDB"_s)).server.isEmpty();
}

QStringList applyRegistryToDatabases(const DbSettings &owner)
{
    const fb::ConnectionParams registryParams{owner.databasePath(u"FIRMA.FDB"_s), owner.effectiveUser(),
                                              owner.password};
    fb::Attachment registry;
    registry.attach(registryParams);
    const QList<ProgramUser> users = programUsers(registry);
    // The registry has no PROGRAM_KULLANICI to fill, hence false. An error up to this point
    // propagates, as without the registry's user list no company can be done.
    grantUsers(registry, users, false);
    const QStringList files = companyFiles(registry);
    registry.detach();
    QStringList failed;
    for (const QString &file : std::as_const(files)) {
        // Caught for each file, so a company that cannot be opened is reported as "file: message"
        // while the rest still get their members.
        try {
            fb::Attachment att;
            att.attach({owner.databasePath(file), owner.effectiveUser(), owner.password});
            grantUsers(att, users, true);
            att.detach();
        } catch (const fb::Error &e) {
            failed << u"%1: %2"_s.arg(file, e.message());
        }
    }
    return failed;
}

namespace {

// Connects the owner in RDB$ADMIN. Firebird lets him manage users only while he works in that
// role; an ordinary connection of the same owner would be refused.
fb::ConnectionParams userManager(const DbSettings &owner)
{
    fb::ConnectionParams p{owner.databasePath(u"FIRMA.FDB"_s), owner.effectiveUser(), owner.password};
    p.role = u"RDB$ADMIN"_s;
    return p;
}

// The server's own and the installation's accounts are never a program user's.
bool reserved(const QString &serverName, const DbSettings &owner)
{
    // The comparisons are exact, so the name must arrive in capitals, as both callers pass it.
    const QString ownerName = owner.effectiveUser().toUpper();
    return serverName == u"SYSDBA"_s || serverName == ownerName || serverName == listUserOf(ownerName);
}

} // namespace

void saveServerUser(const DbSettings &owner, const QString &oldSignInName, const QString &signInName,
                    const QString &password)
{
    const QString name = serverName(signInName);
    // The old name is capitalised but not validated: it may be one that never could have had an
    // account, and that must not stop its correction.
    const QString old = oldSignInName.trimmed().isEmpty() ? QString() : oldSignInName.trimmed().toUpper();
    if (reserved(name, owner))
        throw fb::Error(u"%1 sunucunun ya da kurulumun kendi hesabı; kullanıcı adı olarak başka bir ad yazınız."_s.arg(name));
    fb::Attachment mgr;
    mgr.attach(userManager(owner));
    // Both names are in capitals, so changing "ali" to "Ali" is no rename. An empty password then
    // means that the present one stays.
    if (old == name) {
        if (!password.isEmpty())
            setServerPassword(mgr, name, password);
        return;
    }
    if (serverUserExists(mgr, name))
        throw fb::Error(u"Sunucuda %1 adlı bir kullanıcı zaten var; başka bir kullanıcı adı yazınız."_s.arg(name));
    if (password.isEmpty())
        throw fb::Error(u"Yeni ya da adı değişen kullanıcı için bir şifre yazınız: sunucudaki hesabı bu şifreyle "
                        "açılır."_s);
    // The new account is made before the old one goes, so a failed creation leaves the user able
    // to sign in as before. It starts without roles; grantUsers gives him those.
    createServerUser(mgr, name, password);
    if (!old.isEmpty() && isValidServerName(old) && !reserved(old, owner))
        dropServerUser(mgr, old);
}

void removeServerUser(const DbSettings &owner, const QString &signInName)
{
    // The validity test must stand first: serverName throws for an unusable name, and the short
    // circuit keeps it from being called.
    if (!isValidServerName(signInName) || reserved(serverName(signInName), owner))
        return; // never had a server user of its own
    fb::Attachment mgr;
    mgr.attach(userManager(owner));
    dropServerUser(mgr, serverName(signInName));
}

void upgradeCompanies(const DbSettings &owner)
{
    fb::Attachment registry;
    registry.attach({owner.databasePath(u"FIRMA.FDB"_s), owner.effectiveUser(), owner.password});
    const QStringList files = companyFiles(registry);
    registry.detach();
    // The first exception ends the loop: companies earlier in the list keep their upgrade, later
    // ones are untouched, and a new call passes over those already current.
    for (const QString &file : files) {
        fb::Attachment att;
        att.attach({owner.databasePath(file), owner.effectiveUser(), owner.password});
        // Stands before the upgrade so that company tables are never written into some other kind
        // of database.
        requireCompanyDatabase(att);
        if (!upgradeCompanySchema(att)) {
            // Current already: its rights may still be missing (made before the roles).
            fb::Transaction tr(att);
            grantCompanyAccess(tr);
            tr.commit();
        }
        att.detach();
    }
}

MoveResult moveToOwnAccounts(const DbSettings &owner, const QString &serverAdmin, const QString &serverAdminPassword)
{
    const QString registryPath = owner.databasePath(u"FIRMA.FDB"_s);
    const QString ownerName = DatabaseUser::checkedName(owner.effectiveUser());
    const QString listUser = listUserOf(ownerName);
    fb::Attachment registry;
    registry.attach({registryPath, ownerName, owner.password});

    // Every check before the first change.
    QStringList signInNames;
    {
        fb::Transaction tr(registry);
        fb::Statement users(registry, tr, u"SELECT KULLANICI_ADI FROM KULLANICI ORDER BY ID"_s);
        users.open();
        QStringList refused;
        // All unusable names are gathered before refusing, so they can be put right in one go. The
        // result keeps the name as typed; capitals serve just the comparison.
        while (users.fetch()) {
            const QString name = users.value(0).toString().trimmed();
            const QString upper = name.toUpper();
            if (!isValidServerName(name) || upper == ownerName || upper == listUser || upper == u"SYSDBA"_s)
                refused << u'"' + name + u'"';
            else
                signInNames << name;
        }
        if (!refused.isEmpty())
            throw fb::Error(u"Şu kullanıcı adları sunucuda kullanıcı adı olamaz: %1. Adlar bir harfle başlamalı; yalnız "
                            "İngiliz alfabesinin harflerini (ç, ğ, ı, ö, ş, ü olmadan), rakamları ve _ işaretini "
                            "içermeli, en çok 31 karakter olmalı ve veri tabanının sahibinin, liste hesabının ya da "
                            "SYSDBA'nın adı olmamalı. Kullanıcılar penceresinden adlarını değiştirip yeniden "
                            "deneyiniz; hiçbir şey değiştirilmedi."_s.arg(refused.join(u", "_s)));
        // The trigger alone does not prove a finished move, because grantRegistryAccess creates it
        // before the hashes are replaced. With the trigger and no hashes left the move is refused;
        // with the trigger and 3 hashes an earlier run stopped halfway and may be repeated.
        fb::Statement moved(registry, tr,
                            u"SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T_KULLANICI_YETKI'), "
                            "(SELECT COUNT(*) FROM KULLANICI WHERE SIFRE IS NOT NULL AND SIFRE <> :MARK) FROM RDB$DATABASE"_s);
        moved.setParam(u"MARK"_s, kOneTimePassword);
        moved.executeSingleton();
        // Once moved the server keeps every password: a second run would reset them all.
        if (moved.value(0).toInt() > 0 && moved.value(1).toInt() == 0)
            throw fb::Error(u"Bu kurulumun kullanıcıları zaten sunucudaki hesaplarıyla çalışıyor; hiçbir şey "
                            "değiştirilmedi. Bir kullanıcının şifresini kullanıcılar penceresinden değiştiriniz."_s);
        moved.close();
        tr.commit();
    }

    // The company databases first: an upgrade refused while someone works changes nothing else.
    upgradeCompanies(owner);

    // A second connection, as the server's administrator, does the account work, since the owner
    // may not manage users until allowManagingUsers has run.
    fb::Attachment admin;
    admin.attach({registryPath, serverAdmin, serverAdminPassword});
    allowManagingUsers(admin, ownerName);
    if (!serverUserExists(admin, listUser))
        createServerUser(admin, listUser, kListPassword);
    MoveResult result;
    for (const QString &name : std::as_const(signInNames)) {
        const QString password = PasswordHash::generate(12);
        // An account may be left from an interrupted run or belong to the name already; it then
        // gets the new password, where creating it again would fail.
        if (serverUserExists(admin, name))
            setServerPassword(admin, name, password);
        else
            createServerUser(admin, name, password);
        // KULLANICI receives just the mark, so this list is what the caller has for telling users
        // their passwords.
        result.oneTimePasswords.append({name, password});
    }
    admin.detach();

    grantRegistryAccess(registry, listUser);
    {
        // The hashes go: the server keeps the passwords now.
        fb::Transaction tr(registry);
        // There is no WHERE on purpose: rows without a password are marked too, so everybody has
        // to choose one at the next sign-in.
        fb::Statement mark(registry, tr, u"UPDATE KULLANICI SET SIFRE = :MARK"_s);
        mark.setParam(u"MARK"_s, kOneTimePassword);
        mark.execute();
        tr.commit();
    }
    registry.detach();
    // Accounts and registry are committed by now. A failure here concerns just the databases
    // named, and giving them their members can be repeated, as grantUsers works by difference.
    const QStringList failed = applyRegistryToDatabases(owner);
    if (!failed.isEmpty())
        throw fb::Error(u"Kullanıcıların hakları şu veri tabanlarında verilemedi: %1"_s.arg(failed.join(u"; "_s)));
    return result;
}

} // namespace kv::UserAccounts
