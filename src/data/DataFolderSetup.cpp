/*
 * Sets up a fresh data folder: it makes an empty template company database, a first company from
 * that template and a registry that lists the company and its first user, on this machine or on a
 * Firebird server. run() drives it all and hands back paths, names and passwords in a Result. Its
 * order matters: server accounts come first, then the template, the company, the registry rows,
 * the rights and the demo data. What has been made is noted on the way, so that a failure can undo
 * that much and pass on the first error. The demo methods open connections of their own and write
 * invented but repeatable records.
 */
#include "data/DataFolderSetup.h"

#include "data/Clock.h"
#include "data/CompanyDatabases.h"
#include "data/DatabaseUser.h"
#include "data/History.h"
#include "data/PasswordHash.h"
#include "data/SchemaScript.h"
#include "data/UserAccounts.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Services.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDir>
#include <tuple>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Connection data for the static methods, where an empty user name means SYSDBA. run() applies the
// same default when it fills its DbSettings.
fb::ConnectionParams params(const QString &path, const QString &user, const QString &password)
{
    return {path, user.isEmpty() ? u"SYSDBA"_s : user, password};
}

} // namespace

namespace {

// Creates a database and runs the scripts in it; a failure drops the half-made file.
void createFromScripts(const fb::ConnectionParams &p, const QStringList &scripts)
{
    // Creation stands outside the try: when it fails, for instance because the file is already
    // there, nothing of ours exists and nothing may be dropped.
    fb::Attachment att;
    att.create(p);
    try {
        // The transaction lives inside the try block, so unwinding has already ended it when the
        // handler drops the database. One transaction covers the scripts in list order, which puts
        // the schema before the defaults that follow it.
        fb::Transaction tr(att);
        for (const QString &script : scripts)
            runSqlScript(tr, script);
        tr.commit();
    } catch (...) {
        // An error while dropping is swallowed, so that the bare throw below still passes on the
        // error that stopped the script.
        try {
            att.dropDatabase();
        } catch (const fb::Error &) {
        }
        throw;
    }
    // Closes the connection once the scripts are committed; createCompanyDatabase opens a new one
    // for its grants.
    att.detach();
}

} // namespace

// Works in two connections: the first creates the file and commits schema and defaults, the second
// grants the roles on tables that are by then committed.
void DataFolderSetup::createCompanyDatabase(const QString &path, const QString &user, const QString &password)
{
    createFromScripts(params(path, user, password), {companySchemaScript(), companyDefaultsScript()});
    // The roles come with the database: companies made from the template inherit them.
    fb::Attachment att;
    att.attach(params(path, user, password));
    fb::Transaction tr(att);
    UserAccounts::grantCompanyAccess(tr);
    tr.commit();
    att.detach();
}

// Runs the registry script only. The rights on the registry are granted in run(), after the first
// company and user have been written.
void DataFolderSetup::createRegistryDatabase(const QString &path, const QString &user, const QString &password)
{
    createFromScripts(params(path, user, password), {registrySchemaScript()});
}

// Writes two layout rows into the given company database. run() calls it on the template before
// the first company is made, so the company gets the rows too.
void DataFolderSetup::registerStandardTemplate(const QString &companyPath, const QString &user,
                                               const QString &password, const QString &layoutFolder)
{
    fb::Attachment att;
    att.attach(params(companyPath, user, password));
    fb::Transaction tr(att);
    fb::Statement st(att, tr,
                     u"INSERT INTO SABLON (ID, ACIKLAMA, DOSYA_YOLU, ISLEM_YERI, SORGU_GRUP) "
                     "VALUES (GEN_ID(GEN_SABLON_ID, 1), :ACIKLAMA, :YOL, :YER, 0)"_s);
    // Document kinds: 1 quotations, 2 orders.
    for (const auto &[kind, caption, file] : {std::tuple{1, u"Standart Teklif"_s, u"Standart_Teklif.fr3"_s},
                                              std::tuple{2, u"Standart Sipariş"_s, u"Standart_Siparis.fr3"_s}}) {
        st.setParam(u"ACIKLAMA"_s, caption);
        // The path is stored in absolute form and is not checked for existence. A layout folder of
        // /opt/layouts gives /opt/layouts/Standart_Teklif.fr3 for kind 1.
        st.setParam(u"YOL"_s, QDir(layoutFolder).absoluteFilePath(file));
        st.setParam(u"YER"_s, kind);
        st.execute();
    }
    tr.commit();
    att.detach();
}

namespace {

// The server's administrator for the setup's own statements. The security database takes
// no remote connections (Debian's default), so they run in a scratch database of the
// data folder, dropped again at the end.
class ServerAdmin
{
public:
    // Creating the scratch database is also the test of the login and of the folder. If it throws,
    // the destructor does not run, which is right because there is nothing to drop.
    ServerAdmin(const DbSettings &folder, const QString &user, const QString &password)
    {
        // A random 32-bit number as eight hex digits with leading zeros, so 255 becomes 000000ff.
        // It keeps two setups in one folder from meeting in the same file name.
        const QString name =
            u"velvora-kurulum-%1.FDB"_s.arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        try {
            att.create({folder.databasePath(name), user, password});
        } catch (const fb::Error &e) {
            // A wrong password or an unreachable server says nothing about the folder, so these
            // two kinds pass through unchanged. Other errors get the message about the folder.
            if (e.kind() == fb::Error::Kind::LoginFailed || e.kind() == fb::Error::Kind::ConnectFailed)
                throw;
            // section(0, -2) cuts off the last path part: /srv/data/x.FDB is shown as /srv/data.
            throw e.withMessage(u"Sunucudaki %1 klasörüne veri tabanı yazılamadı. Klasör sunucuda olmalı ve Firebird "
                                "sunucusu (firebird kullanıcısı) ona yazabilmeli."_s
                                    .arg(fb::Services::locate(folder.databasePath(name)).path.section(u'/', 0, -2)));
        }
    }
    ~ServerAdmin()
    {
        // The error has to end here: a destructor is noexcept by default, and an exception leaving
        // it would terminate the program. This matters most when run() is already unwinding from
        // another error.
        try {
            att.dropDatabase();
        } catch (const fb::Error &) {
        }
    }
    // Public because run() passes this connection to DatabaseUser and UserAccounts. It is usable
    // for as long as the ServerAdmin lives.
    fb::Attachment att;
};

// A server's files cannot be seen from this machine, so there the question goes to Firebird with
// the given login. Locally a look at the file system is enough.
bool databaseExists(const fb::ConnectionParams &p, bool onServer)
{
    return onServer ? fb::Attachment::databaseExists(p) : QFileInfo::exists(p.database);
}

// Used for undoing only, so a failure is not reported. On a server the file can only go through a
// connection, which means that the login in p must still work at this point.
void removeDatabase(const fb::ConnectionParams &p, bool onServer)
{
    if (!onServer) {
        QFile::remove(p.database);
        return;
    }
    try {
        fb::Attachment att;
        att.attach(p);
        att.dropDatabase();
    } catch (const fb::Error &) {
        // Not made after all, or already gone.
    }
}

} // namespace

// Checks the input, prepares the server accounts, then creates the databases inside one try block
// whose handler undoes them. Existing databases are refused and not overwritten. The result is
// returned only when every step has succeeded, including the caller's lastStep.
DataFolderSetup::Result DataFolderSetup::run() const
{
    // Progress is optional; without a callback the messages are dropped.
    auto say = [this](const QString &s) {
        if (progress)
            progress(s);
    };
    // These checks come before the first change to disk or server, so a refusal here needs no
    // undoing.
    if (dataFolder.trimmed().isEmpty())
        throw fb::Error(u"Veri klasörü belirtilmedi."_s);
    if (adminPassword.isEmpty())
        throw fb::Error(u"Yönetici için bir şifre gerekli."_s);
    if (companyCode.trimmed().isEmpty())
        throw fb::Error(u"Firma kodu boş olamaz."_s);
    if (adminUser.trimmed().isEmpty())
        throw fb::Error(u"Kullanıcı adı boş olamaz."_s);

    // A file name is appended because locate() splits a database path, not a folder. An empty
    // server part means the folder is on this machine.
    const bool onServer = !fb::Services::locate(dataFolder + u"/FIRMA.FDB"_s).server.isEmpty();
    // A colon that did not lead to a server is a mistyped address. Without this check it would be
    // taken as a relative path and created as a local folder.
    if (!onServer && dataFolder.contains(u':'))
        throw fb::Error(u"Veri klasörü ne yerel bir klasör ne de sunucu:/klasör biçiminde: %1"_s.arg(dataFolder));
    DbSettings db;
    // A server path is kept as given, because QDir would resolve it against this machine's current
    // directory.
    db.dataFolder = onServer ? dataFolder : QDir(dataFolder).absolutePath();
    db.user = dbUser.isEmpty() ? u"SYSDBA"_s : dbUser;
    db.password = dbPassword;

    Result r;
    // Accounts per user exist only on a server; for a local folder the request is ignored without
    // an error. From here on the code asks r.perUserAccounts and not the member.
    r.perUserAccounts = onServer && perUserAccounts;
    if (r.perUserAccounts && serverAdminPassword.isEmpty())
        throw fb::Error(u"Sunucuda kurulum için sunucu yöneticisinin şifresi gerekli: kullanıcıların sunucudaki "
                        "hesaplarını o oluşturur."_s);
    const QString adminServerName = r.perUserAccounts ? UserAccounts::serverName(adminUser) : QString();
    // Names only the accounts this run has created itself. Both undo blocks go by this list, so an
    // account that was there before is left alone.
    QStringList serverUsersMade;
    // Declared outside the try blocks so that the handlers can still use the connection. The
    // scratch database is dropped when run() is left, by return or by exception.
    std::optional<ServerAdmin> admin;
    // Without the server administrator's password the database user is taken to exist already and
    // is used as given.
    if (onServer && !serverAdminPassword.isEmpty()) {
        admin.emplace(db, serverAdminUser, serverAdminPassword);
        // Replaced before the first use, so that the existence check, the account, the connections
        // and the result all carry the same name.
        db.user = DatabaseUser::checkedName(db.user);
        // There are three cases. A missing user is created, with a generated password if none was
        // given. An existing user without a password is refused, since the setup could not log in
        // as that user. An existing user with a password is allowed to create databases.
        if (!DatabaseUser::exists(admin->att, db.user)) {
            if (db.password.isEmpty())
                db.password = PasswordHash::generate(24);
            say(u"Veri tabanı kullanıcısı oluşturuluyor: %1"_s.arg(db.user));
            DatabaseUser::create(admin->att, db.user, db.password);
            // Marks the user as ours to drop again. For a user that existed before, this stays
            // false and the undo blocks keep away from it.
            r.dbUserCreated = true;
        } else if (db.password.isEmpty()) {
            throw fb::Error(u"Sunucuda %1 adlı veri tabanı kullanıcısı zaten var. Onun şifresini veriniz "
                            "(VELVORA_DB_SIFRE ya da --db-sifre-girdiden) ya da --veritabani-kullanici ile başka "
                            "bir ad seçiniz."_s.arg(db.user));
        } else {
            DatabaseUser::allowCreatingDatabases(admin->att, db.user);
        }
    }
    // The password may have been generated a few lines above, so the result is how the caller gets
    // to know it.
    r.dbUser = db.user;
    r.dbPassword = db.password;
    if (r.perUserAccounts) {
        // This step has its own undo because the large try block begins only further down. Here no
        // database has been made yet, so only accounts have to be taken back.
        try {
            // Asked before anything is granted or created. Taking over an existing account would
            // tie the new administrator to a password this setup does not know.
            if (UserAccounts::serverUserExists(admin->att, adminServerName))
                throw fb::Error(u"Sunucuda %1 adlı bir kullanıcı zaten var. Yönetici için --kullanici ile başka bir "
                                "ad veriniz."_s.arg(adminServerName));
            UserAccounts::allowManagingUsers(admin->att, db.user);
            r.listUser = UserAccounts::listUserOf(db.user);
            // The list user can be left from an earlier setup with the same database user. It is
            // then used as it is and not entered in serverUsersMade, so a failure here does not
            // take it from the other installation.
            if (!UserAccounts::serverUserExists(admin->att, r.listUser)) {
                UserAccounts::createServerUser(admin->att, r.listUser, UserAccounts::kListPassword);
                serverUsersMade << r.listUser;
            }
            say(u"Yöneticinin sunucudaki kullanıcısı oluşturuluyor: %1"_s.arg(adminServerName));
            UserAccounts::createServerUser(admin->att, adminServerName, adminPassword);
            // Entered only after the creation succeeded, so the list holds no name that the server
            // refused.
            serverUsersMade << adminServerName;
        } catch (...) {
            // Errors of the undoing are swallowed so that the caller sees the one that caused it.
            try {
                for (const QString &u : std::as_const(serverUsersMade))
                    UserAccounts::dropServerUser(admin->att, u);
                if (r.dbUserCreated)
                    DatabaseUser::drop(admin->att, db.user);
            } catch (const fb::Error &) {
            }
            throw;
        }
    }
    r.registryPath = db.databasePath(u"FIRMA.FDB"_s);
    r.templatePath = db.databasePath(u"Bos_Data/DATA.FDB"_s);
    // Reads the user and password from db at each call. Both have their final values by now, a
    // generated password included.
    const auto owner = [&](const QString &path) { return fb::ConnectionParams{path, db.user, db.password}; };

    // Each database is added once it is finished, and the handler below removes exactly these. One
    // that was found to exist already never gets in.
    QStringList created;
    const QDir dir(db.dataFolder);
    // Has to be asked before mkpath, which would make the answer always true. A server folder
    // counts as existing, which keeps the handler from deleting a local folder by a server's path.
    const bool folderExisted = onServer || dir.exists();
    try {
        // Both names are checked before either database is made, so an existing registry stops the
        // setup without a new template beside it.
        for (const QString &p : {r.registryPath, r.templatePath})
            if (databaseExists(owner(p), onServer))
                throw fb::Error(u"Veri tabanı zaten var, üzerine yazılmaz: %1"_s.arg(p));
        // mkpath creates the data folder along with Bos_Data. On a server neither can be made from
        // here, so both have to exist there.
        if (!onServer && !QDir().mkpath(dir.absoluteFilePath(u"Bos_Data"_s)))
            throw fb::Error(u"Klasör oluşturulamadı: %1"_s.arg(dir.absoluteFilePath(u"Bos_Data"_s)));

        say(u"Boş şirket veri tabanı oluşturuluyor: %1"_s.arg(r.templatePath));
        try {
            createCompanyDatabase(r.templatePath, db.user, db.password);
        } catch (const fb::Error &e) {
            // Locally the original error is the more exact one. On a server the likely reason is
            // the folder, unless the login or the connection failed.
            if (!onServer || e.kind() == fb::Error::Kind::LoginFailed || e.kind() == fb::Error::Kind::ConnectFailed)
                throw;
            throw e.withMessage(u"Sunucuda %1 klasörü yok ya da Firebird sunucusu oraya yazamıyor."_s.arg(
                fb::Services::locate(r.templatePath).path.section(u'/', 0, -2)));
        }
        // From here on a failure in a later step also drops the template.
        created << r.templatePath;
        // Has to come before the first company is created from the template, or that company would
        // lack the two layouts.
        if (!layoutFolder.isEmpty())
            registerStandardTemplate(r.templatePath, db.user, db.password, layoutFolder);

        say(u"İlk firmanın veri tabanı şablondan oluşturuluyor."_s);
        // The returned name has no extension: .FDB is added for the file path, while the bare name
        // is what the registry stores in DATA_YOL.
        r.dataYol = CompanyDatabases::create(db, now);
        r.companyPath = db.databasePath(r.dataYol + u".FDB"_s);
        created << r.companyPath;

        say(u"Firma kayıt veri tabanı oluşturuluyor: %1"_s.arg(r.registryPath));
        // The registry is made after the company, so the row written into it points to a database
        // that exists.
        createRegistryDatabase(r.registryPath, db.user, db.password);
        created << r.registryPath;
        {
            // The block ends the connection and its statements before the later steps open the
            // registry again.
            fb::Attachment att;
            att.attach(owner(r.registryPath));
            fb::Transaction tr(att);
            fb::Statement firma(att, tr,
                                u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                                "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :KOD, :UNVAN, :YOL)"_s);
            firma.setParam(u"KOD"_s, companyCode);
            firma.setParam(u"UNVAN"_s, companyTitle);
            firma.setParam(u"YOL"_s, r.dataYol);
            firma.execute();
            fb::Statement user(att, tr,
                               u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, EKLE, DEGISTIR, SIL, "
                               "INCELE, ADI_SOYADI, GOREVI) VALUES (GEN_ID(GEN_KULLANICI_ID, 1), :AD, :SIFRE, "
                               "'True', 'True', 'True', 'True', 'True', :ADSOYAD, :GOREV)"_s);
            user.setParam(u"AD"_s, adminUser);
            // With accounts of their own the server keeps the passwords.
            user.setParam(u"SIFRE"_s, r.perUserAccounts ? QVariant() : QVariant(PasswordHash::hash(adminPassword)));
            user.setParam(u"ADSOYAD"_s, adminFullName);
            user.setParam(u"GOREV"_s, u"Yönetici"_s);
            user.execute();
            tr.commit();
            // Comes after the commit because it works on the connection and not on this
            // transaction, and the tables and rows should be settled by then.
            if (r.perUserAccounts)
                UserAccounts::grantRegistryAccess(att, r.listUser);
            att.detach();
        }
        if (r.perUserAccounts) {
            // Needs the company and user rows committed above. Failures come back as a list of
            // texts; turning them into one exception makes the whole setup be undone instead of
            // leaving a user without rights.
            const QStringList failed = UserAccounts::applyRegistryToDatabases(db);
            if (!failed.isEmpty())
                throw fb::Error(u"Kullanıcıların hakları verilemedi: %1"_s.arg(failed.join(u"; "_s)));
        }
        // Goes into the first company only. The template was used before this, so companies made
        // from it later start empty.
        if (demoData) {
            say(u"Örnek veriler ekleniyor..."_s);
            addDemoData(r.companyPath, db.user, db.password, adminFullName);
            addDemoCompanyDetails(r.registryPath, r.companyPath, db.user, db.password);
        }
        // Still inside the try block: a caller that cannot finish its own part, such as saving the
        // settings, can throw here and have everything undone.
        if (lastStep)
            lastStep(r);
    } catch (...) {
        // Databases go before the accounts, because on a server removeDatabase logs in as the
        // database user, who must still exist.
        for (const QString &p : created)
            removeDatabase(owner(p), onServer);
        // The folder is deleted with its contents only if this run created it. A folder that was
        // there before keeps its other files.
        if (!folderExisted)
            QDir(db.dataFolder).removeRecursively();
        else if (!onServer)
            QDir(dir.absoluteFilePath(u"Bos_Data"_s)).rmdir(u"."_s);
        if (admin) {
            try {
                for (const QString &u : std::as_const(serverUsersMade))
                    UserAccounts::dropServerUser(admin->att, u);
            } catch (const fb::Error &) {
            }
        }
        // The database user goes last, after the databases and the other accounts. Its own try
        // block lets this happen even when dropping one of those accounts failed.
        if (admin && r.dbUserCreated) {
            try {
                DatabaseUser::drop(admin->att, db.user);
            } catch (const fb::Error &) {
            }
        }
        throw;
    }
    return r;
}

// Fills in the address and logo of the demo company. The logo goes to two places: the company's
// row in the registry and the settings of the company database.
void DataFolderSetup::addDemoCompanyDetails(const QString &registryPath, const QString &companyPath,
                                            const QString &user, const QString &password)
{
    QFile logoFile(u":/demo/logo.png"_s);
    // A logo that cannot be read gives an empty array, which is stored as NULL below. The demo
    // data does not fail for want of a picture.
    const QByteArray logo = logoFile.open(QIODevice::ReadOnly) ? logoFile.readAll() : QByteArray();
    {
        fb::Attachment att;
        att.attach(params(registryPath, user, password));
        fb::Transaction tr(att);
        // There is no WHERE clause, so every company in the registry gets this address. That fits
        // the moment run() calls it, when the only row is the one just inserted.
        fb::Statement firma(att, tr,
                            u"UPDATE FIRMA_TANIM SET ADRES_1 = 'Organize Sanayi Bölgesi 4. Cadde No: 12', "
                            "ILCE = 'Nilüfer', IL = 'Bursa', POSTA_KODU = '16140', TELEFON_1 = '0224 555 12 34', "
                            "FAKS = '0224 555 12 35', VERGI_DAIRESI = 'Nilüfer', VERGI_NO = '1234567890', "
                            "WEB_ADRESI = 'www.ornekticaret.com.tr', EMAIL_ADRESI = 'teklif@ornekticaret.com.tr', "
                            "FIRMA_LOGO = :LOGO"_s);
        firma.setParam(u"LOGO"_s, logo.isEmpty() ? QVariant() : QVariant(logo));
        firma.execute();
        tr.commit();
    }
    fb::Attachment att;
    att.attach(params(companyPath, user, password));
    fb::Transaction tr(att);
    // The quotations print the settings' logo.
    fb::Statement tanim(att, tr, u"UPDATE TANIMLAR SET SOL_LOGO = :LOGO"_s);
    tanim.setParam(u"LOGO"_s, logo.isEmpty() ? QVariant() : QVariant(logo));
    tanim.execute();
    tr.commit();
}

namespace {

// Calls (with the products discussed), appointments and tasks dated around today, some
// of them due today for the representative, so that the warnings window has work to show.
void addDemoFollowUp(fb::Transaction &tr, const QDate &today, const QString &representative,
                     QPair<qint64, qint64> customers, QPair<qint64, qint64> products)
{
    fb::Attachment &att = tr.attachment();
    // A generator of its own with a fixed seed: draws added here do not change the data made by
    // addDemoData.
    QRandomGenerator rnd(20260301);
    // Picks an ID from first to last, both included. This relies on IDs without gaps, as in a
    // company that was just filled; a missing number would name a customer that does not exist.
    const auto customer = [&] { return customers.first + rnd.bounded(customers.second - customers.first + 1); };
    const QStringList people = {u"Ahmet Bey"_s, u"Selin Hanım"_s, u"Murat Bey"_s, u"Elif Hanım"_s};
    // The representative stands first, so every i divisible by three falls to this person.
    const QStringList staff = {representative, u"Ayşe Demir"_s, u"Mehmet Kaya"_s};

    // Calls, appointments and tasks all take their IDs from GEN_TEKLIF_ID, the generator of the
    // quotations, so the four kinds share one run of numbers. RETURNING hands back the ID for the
    // product rows.
    fb::Statement cagri(att, tr,
                        u"INSERT INTO CAGRI (ID, CARI_KART_ID, ILGILI_KISI, TARIH, SAAT, ILGILI_PERSONEL, KONU, "
                        "CAGRI_TURU, GORUSME_TURU, TELEFON, ACIL, GORUSME_SEKLI, ACIKLAMA, UYARI_TARIHI, EKLEYEN, "
                        "EKLEYEN_TARIH) VALUES (GEN_ID(GEN_TEKLIF_ID, 1), :CARI, :KISI, :T, :SAAT, :PERSONEL, :KONU, "
                        ":TUR, 'İş', :TEL, :ACIL, 'Telefon', :NOT, :UYARI, :PERSONEL, :T) RETURNING ID"_s);
    fb::Statement urun(att, tr,
                       u"INSERT INTO CAGRI_URUN (ID, CAGRI_ID, STOK_KART_ID, MIKTAR) "
                       "VALUES (GEN_ID(GEN_CAGRI_URUN_ID, 1), :CAGRI, :STOK, :MIKTAR)"_s);
    const QStringList subjects = {u"Fiyat teklifi istendi"_s, u"Teslim tarihi soruldu"_s, u"Ürün bilgisi"_s,
                                  u"Montaj randevusu"_s, u"Ödeme hatırlatması"_s, u"Bakım sözleşmesi"_s};
    for (int i = 0; i < 12; ++i) {
        cagri.setParam(u"CARI"_s, customer());
        cagri.setParam(u"KISI"_s, people[i % people.size()]);
        // Two calls a day going backwards: calls 0 and 1 are today's, call 11 is five days old.
        cagri.setParam(u"T"_s, today.addDays(-(i / 2)));
        // Stays within working hours, from 9 to 16 o'clock. For i = 5 the hour is 14 and the
        // minute 65 % 60 = 5, so 14:05.
        cagri.setParam(u"SAAT"_s, QTime(9 + i % 8, (i * 13) % 60));
        cagri.setParam(u"PERSONEL"_s, staff[i % staff.size()]);
        cagri.setParam(u"KONU"_s, subjects[i % subjects.size()]);
        cagri.setParam(u"TUR"_s, i % 3 ? u"Gelen Çağrı"_s : u"Giden Çağrı"_s);
        cagri.setParam(u"TEL"_s, u"(212)555-%1"_s.arg(1000 + i * 37));
        cagri.setParam(u"ACIL"_s, i % 5 == 0 ? u"True"_s : u"False"_s);
        cagri.setParam(u"NOT"_s, u"Müşteri ile görüşüldü; ayrıntılar teklifte."_s);
        // Every third call asks to be called back: today or in a few days.
        cagri.setParam(u"UYARI"_s, i % 3 == 0 ? QVariant(today.addDays(i / 6)) : QVariant());
        // Without a returned ID there is nothing the products could belong to, so they are
        // skipped.
        if (!cagri.executeSingleton())
            continue;
        const QVariant id = cagri.value(0);
        // Gives one, two or three products, by i % 3.
        for (int n = 0; n <= i % 3; ++n) {
            urun.setParam(u"CAGRI"_s, id);
            urun.setParam(u"STOK"_s, products.first + rnd.bounded(products.second - products.first + 1));
            urun.setParam(u"MIKTAR"_s, static_cast<double>(1 + rnd.bounded(20)));
            urun.execute();
        }
    }

    // The pending state is listed twice so that it comes up for half of the numbers.
    const QStringList states = {u"Bekliyor"_s, u"Bekliyor"_s, u"Tamamlandı"_s, u"İptal"_s};
    fb::Statement randevu(att, tr,
                          u"INSERT INTO RANDEVU (ID, KAYIT_TARIHI, TARIH, SAAT, CARI_KART_ID, GOREVLENDIRILEN, "
                          "GOREVLENDIREN, KONU, YER, DURUMU, ACIKLAMA, EKLEYEN, EKLEYEN_TARIH) VALUES "
                          "(GEN_ID(GEN_TEKLIF_ID, 1), :KAYIT, :T, :SAAT, :CARI, :GIDEN, :VEREN, :KONU, :YER, :DURUM, "
                          ":NOT, :VEREN, :KAYIT)"_s);
    const QStringList visits = {u"Keşif"_s, u"Ürün tanıtımı"_s, u"Montaj kontrolü"_s, u"Sözleşme imzası"_s};
    for (int i = 0; i < 10; ++i) {
        // The first ones are the representative's, pending, today.
        const int day = i < 3 ? 0 : i - 6;
        // Entered two days before the appointment, but no later than two days before today. With
        // day = -3 that is five days ago, with day = 3 two days ago.
        randevu.setParam(u"KAYIT"_s, today.addDays(qMin(day, 0) - 2));
        randevu.setParam(u"T"_s, today.addDays(day));
        randevu.setParam(u"SAAT"_s, QTime(10 + i % 7, i % 2 ? 30 : 0));
        randevu.setParam(u"CARI"_s, customer());
        randevu.setParam(u"GIDEN"_s, i < 3 ? representative : staff[i % staff.size()]);
        randevu.setParam(u"VEREN"_s, representative);
        randevu.setParam(u"KONU"_s, visits[i % visits.size()]);
        randevu.setParam(u"YER"_s, u"Müşteri merkezi"_s);
        randevu.setParam(u"DURUM"_s, i < 3 ? u"Bekliyor"_s : states[i % states.size()]);
        randevu.setParam(u"NOT"_s, u"Numune ürünler götürülecek."_s);
        randevu.execute();
    }

    const QStringList priorities = {u"Düşük"_s, u"Normal"_s, u"Yüksek"_s};
    fb::Statement gorev(att, tr,
                        u"INSERT INTO GOREV (ID, KAYIT_TARIHI, BASLAMA_TARIHI, BITIS_TARIHI, CARI_KART_ID, ONCELIK, "
                        "GOREVLENDIRILEN, GOREVLENDIREN, KONU, ACIKLAMA, DURUMU, EKLEYEN, EKLEYEN_TARIH) VALUES "
                        "(GEN_ID(GEN_TEKLIF_ID, 1), :KAYIT, :BAS, :BIT, :CARI, :ONCELIK, :ALAN, :VEREN, :KONU, :NOT, "
                        ":DURUM, :VEREN, :KAYIT)"_s);
    const QStringList jobs = {u"Teklif hazırlanacak"_s, u"Numune gönderilecek"_s, u"Tahsilat takibi"_s,
                              u"Katalog güncellenecek"_s};
    for (int i = 0; i < 10; ++i) {
        // The first three start today; the others run from three days ago (i = 3) to three days
        // ahead (i = 9).
        const int day = i < 3 ? 0 : i - 6;
        gorev.setParam(u"KAYIT"_s, today.addDays(qMin(day, 0) - 1));
        gorev.setParam(u"BAS"_s, today.addDays(day));
        // Three days of work each. The earliest one, begun three days ago, ends today, so no task
        // is overdue from the start.
        gorev.setParam(u"BIT"_s, today.addDays(day + 3));
        gorev.setParam(u"CARI"_s, customer());
        gorev.setParam(u"ONCELIK"_s, priorities[i % priorities.size()]);
        gorev.setParam(u"ALAN"_s, i < 3 ? representative : staff[i % staff.size()]);
        gorev.setParam(u"VEREN"_s, representative);
        gorev.setParam(u"KONU"_s, jobs[i % jobs.size()]);
        gorev.setParam(u"NOT"_s, u"Müşterinin son talebine göre."_s);
        gorev.setParam(u"DURUM"_s, i < 3 ? u"Bekliyor"_s : states[i % states.size()]);
        gorev.execute();
    }
}

} // namespace

// Fills a new company in dependency order: groups, customers, products and rates, then quotations,
// orders and follow-up work that refer to them. It is meant for a company without records, since
// it picks customers and products by ID range and overwrites the document counters.
void DataFolderSetup::addDemoData(const QString &companyPath, const QString &user, const QString &password,
                                  const QString &representative, int customers, int products, int quotations)
{
    fb::Attachment att;
    att.attach(params(companyPath, user, password));
    fb::Transaction tr(att);
    {
        // The change history names the representative as the demo documents' author.
        fb::Statement who(att, tr, {});
        history::setUser(who, representative);
    }
    // Each draw shifts all that follow, so adding, removing or moving a single bounded() call
    // changes the rest of the data.
    QRandomGenerator rnd(20241214); // the same demo data on every machine

    // Fetches the ID ahead of the insert, for rows whose children need it. Rows without children
    // call GEN_ID in their own SQL.
    auto nextId = [&](const QString &gen) { return fb::generatorValue(tr, gen); };

    // Customer groups: two levels.
    fb::Statement grp(att, tr, u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (:ID, :P, :AD)"_s);
    QList<qint64> cariGroups;
    const QStringList cariTop = {u"Bayiler"_s, u"Kurumsal Müşteriler"_s, u"Kamu Kurumları"_s};
    const QStringList cariSub = {u"Marmara Bölgesi"_s, u"İç Anadolu"_s, u"Ege Bölgesi"_s};
    for (const QString &top : cariTop) {
        const qint64 topId = nextId(u"GEN_CARI_GRUP_ID"_s);
        grp.setParam(u"ID"_s, topId);
        // A parent of -1 marks a group of the top level.
        grp.setParam(u"P"_s, -1);
        grp.setParam(u"AD"_s, top);
        grp.execute();
        for (const QString &sub : cariSub) {
            const qint64 id = nextId(u"GEN_CARI_GRUP_ID"_s);
            grp.setParam(u"ID"_s, id);
            grp.setParam(u"P"_s, topId);
            grp.setParam(u"AD"_s, sub);
            grp.execute();
            // Only the lower groups are collected, so customers are not put directly into a top
            // group.
            cariGroups << id;
        }
    }

    fb::Statement sgrp(att, tr, u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (:ID, :P, :AD)"_s);
    QList<qint64> stokGroups;
    // The order of the subgroups counts: they are numbered 0 to 6 as they stand here, and
    // itemGroup below refers to these numbers.
    const QList<QPair<QString, QStringList>> stokTree = {
        {u"Elektrik Malzemeleri"_s, {u"Kablolar"_s, u"Anahtar ve Prizler"_s, u"Sigortalar"_s}},
        {u"Aydınlatma"_s, {u"LED Armatürler"_s, u"Projektörler"_s}},
        {u"Hizmetler"_s, {u"Montaj"_s, u"Bakım ve Servis"_s}},
    };
    for (const auto &[top, subs] : stokTree) {
        const qint64 topId = nextId(u"GEN_STOK_GRUP_ID"_s);
        sgrp.setParam(u"ID"_s, topId);
        sgrp.setParam(u"P"_s, -1);
        sgrp.setParam(u"AD"_s, top);
        sgrp.execute();
        for (const QString &sub : subs) {
            const qint64 id = nextId(u"GEN_STOK_GRUP_ID"_s);
            sgrp.setParam(u"ID"_s, id);
            sgrp.setParam(u"P"_s, topId);
            sgrp.setParam(u"AD"_s, sub);
            sgrp.execute();
            stokGroups << id;
        }
    }

    const QStringList names = {u"Yıldız"_s, u"Güneş"_s, u"Özkan"_s, u"Çelik"_s, u"Şahin"_s, u"Aydın"_s,
                               u"Doğan"_s,  u"Kılıç"_s, u"Öztürk"_s, u"Arslan"_s, u"Ergün"_s, u"Işık"_s};
    const QStringList kinds = {u"Elektrik"_s, u"Yapı"_s, u"Mühendislik"_s, u"Enerji"_s, u"Otomasyon"_s,
                               u"İnşaat"_s};
    const QStringList forms = {u"Ltd. Şti."_s, u"A.Ş."_s, u"Tic. Ltd. Şti."_s};
    const QStringList cities = {u"İstanbul"_s, u"Ankara"_s, u"İzmir"_s, u"Bursa"_s, u"Eskişehir"_s, u"Konya"_s};
    const QStringList people = {u"Ayşe Demir"_s, u"Mehmet Kaya"_s, u"Fatma Çınar"_s, u"Ali Öz"_s,
                                u"Zeynep Uğur"_s, u"Hüseyin Şen"_s};

    fb::Statement cari(att, tr,
                       u"INSERT INTO REHBER (ID, UNVANI, YETKILI, TEL_NO_1, GSM_NO, ADRES_1, IL, ILCE, ULKE, "
                       "VERGI_DAIRESI, VERGI_NO, CARI_GRUP_ID, EMAIL, ISKONTO_ORANI, VADE, NOTLAR) "
                       "VALUES (GEN_ID(GEN_REHBER_ID, 1), :UNVANI, :YETKILI, :TEL, :GSM, :ADRES, :IL, :ILCE, "
                       "'Türkiye', :VD, :VN, :GRUP, :EMAIL, :ISK, :VADE, :NOTLAR)"_s);
    for (int i = 0; i < customers; ++i) {
        // Twelve names times six trades give 72 different pairs. For i = 13 this is Güneş, Yapı
        // and A.Ş.; from i = 72 on the pairs repeat and the number is added to keep the titles
        // apart.
        const QString name = names[i % names.size()] + u' ' + kinds[(i / names.size()) % kinds.size()] + u' '
                             + forms[i % forms.size()];
        cari.setParam(u"UNVANI"_s, i < names.size() * kinds.size() ? name : name + u" (" + QString::number(i) + u')');
        cari.setParam(u"YETKILI"_s, people[rnd.bounded(people.size())]);
        // The upper bound of bounded() is excluded, so the last two parts have exactly three and
        // four digits. Draws of 1, 6, 555 and 1234 give (216)555-1234.
        cari.setParam(u"TEL"_s, u"(2%1%2)%3-%4"_s.arg(rnd.bounded(10)).arg(rnd.bounded(10))
                                     .arg(rnd.bounded(100, 1000))
                                     .arg(rnd.bounded(1000, 10000)));
        cari.setParam(u"GSM"_s, u"(5%1%2)%3-%4"_s.arg(rnd.bounded(10)).arg(rnd.bounded(10))
                                     .arg(rnd.bounded(100, 1000))
                                     .arg(rnd.bounded(1000, 10000)));
        const QString city = cities[rnd.bounded(cities.size())];
        cari.setParam(u"ADRES"_s, u"Sanayi Mah. %1. Sokak No: %2"_s.arg(rnd.bounded(1, 90)).arg(rnd.bounded(1, 200)));
        cari.setParam(u"IL"_s, city);
        cari.setParam(u"ILCE"_s, u"Merkez"_s);
        cari.setParam(u"VD"_s, QString(city + u" Vergi Dairesi"));
        // Ten digits, from 1000000000 to 1899999999.
        cari.setParam(u"VN"_s, QString::number(1000000000LL + rnd.bounded(900000000)));
        cari.setParam(u"GRUP"_s, cariGroups[rnd.bounded(cariGroups.size())]);
        cari.setParam(u"EMAIL"_s, u"bilgi%1@ornek.com.tr"_s.arg(i + 1));
        // A discount of 0, 5, 10 or 15, and below it a term of 0, 30, 60 or 90.
        cari.setParam(u"ISK"_s, static_cast<double>(rnd.bounded(4) * 5));
        cari.setParam(u"VADE"_s, rnd.bounded(4) * 30);
        cari.setParam(u"NOTLAR"_s, i % 7 == 0 ? QVariant(u"Yıl sonu kampanyası için aranacak."_s) : QVariant());
        cari.execute();
    }

    const QStringList items = {u"NYA Kablo 2,5 mm²"_s, u"TTR Kablo 3x1,5"_s, u"Anahtar Tekli"_s,
                               u"Priz Topraklı"_s, u"Otomatik Sigorta 16A"_s, u"Kaçak Akım Rölesi"_s,
                               u"LED Panel 60x60"_s, u"LED Projektör 100W"_s, u"Montaj Hizmeti"_s,
                               u"Yıllık Bakım Sözleşmesi"_s};
    // Runs parallel to items, as do itemPrice and itemGroup in the loop. A new item needs an entry
    // at the same place in all of them, or the index k reads past their end.
    const QStringList units = {u"Metre"_s, u"Metre"_s, u"Adet"_s, u"Adet"_s, u"Adet"_s,
                               u"Adet"_s,  u"Adet"_s,  u"Adet"_s, u"Saat"_s, u"Yıl"_s};
    const QStringList brands = {u"Voltaş"_s, u"Işıkay"_s, u"Elmas"_s, u"Gündoğdu"_s};
    const QStringList currencies = {u"TL"_s, u"USD"_s, u"EUR"_s};
    fb::Statement stok(att, tr,
                       u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID, BIRIM, KDV_ORANI, "
                       "SATIS_FIYAT, SATIS_FIYAT_DOVIZ, ALIS_FIYAT, ALIS_FIYAT_DOVIZ, LISTE_FIYAT, LISTE_FIYAT_DOVIZ, "
                       "MARKA, MODEL, BIRIM_AGIRLIK, ISK_ORANI) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), :KOD, :AD, "
                       ":GRUP, :BIRIM, 20, :SF, :SFD, :AF, :AFD, :LF, :LFD, :MARKA, :MODEL, :AGIRLIK, 0)"_s);
    for (int i = 0; i < products; ++i) {
        const int k = i % items.size();
        const QString cur = currencies[rnd.bounded(currencies.size())];
        // A believable list price for the item (TL), within ±20 %, in the product's currency.
        static const double itemPrice[] = {18, 35, 85, 110, 190, 1450, 900, 1650, 750, 18000};
        // The factor goes from 0.80 to 1.20 in steps of 0.01.
        const double tl = itemPrice[k] * (0.8 + rnd.bounded(41) / 100.0);
        // The same USD and EUR rates that the rate table below starts from, so converted prices
        // agree with it.
        const double perUnit = cur == u"USD"_s ? 42.10 : cur == u"EUR"_s ? 49.05 : 1.0;
        // Rounded to two decimals and at least 0.01. A price of 110 TL for a product in USD gives
        // 110 / 42.10 = 2.61.
        const double list = std::max(0.01, std::round(tl / perUnit * 100.0) / 100.0);
        stok.setParam(u"KOD"_s, u"STK-%1"_s.arg(i + 1, 5, 10, QLatin1Char('0')));
        // The closing number goes up after each round through the items. Product i = 13 is Priz
        // Topraklı Işıkay 2, with the code STK-00014.
        stok.setParam(u"AD"_s, QString(items[k] + u" " + brands[i % brands.size()] + u" " + QString::number(i / items.size() + 1)));
        // Each item in its own group: cables, switches, fuses, LED, floodlights, fitting, service.
        static const int itemGroup[] = {0, 0, 1, 1, 2, 2, 3, 4, 5, 6};
        stok.setParam(u"GRUP"_s, stokGroups[qMin<qsizetype>(itemGroup[k], stokGroups.size() - 1)]);
        stok.setParam(u"BIRIM"_s, units[k]);
        stok.setParam(u"LF"_s, list);
        stok.setParam(u"LFD"_s, cur);
        // The sale price is 90 % of the list price and the purchase price 65 %, both rounded to
        // two decimals: 2.61 gives 2.35 and 1.70.
        stok.setParam(u"SF"_s, std::round(list * 90.0) / 100.0);
        stok.setParam(u"SFD"_s, cur);
        stok.setParam(u"AF"_s, std::round(list * 65.0) / 100.0);
        // Some products are bought in another currency than they are sold in.
        stok.setParam(u"AFD"_s, i % 5 == 0 ? u"USD"_s : cur);
        stok.setParam(u"MARKA"_s, brands[i % brands.size()]);
        stok.setParam(u"MODEL"_s, u"M-%1"_s.arg(100 + i));
        stok.setParam(u"AGIRLIK"_s, rnd.bounded(1, 5000) / 1000.0);
        stok.execute();
    }

    // A week of rates for the foreign currencies.
    fb::Statement kur(att, tr,
                      u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS, EFALIS, EFSATIS) VALUES "
                      "(GEN_ID(GEN_KUR_ID, 1), :T, :KOD, :A, :S, :EA, :ES)"_s);
    const QList<QPair<QString, double>> base = {{u"USD"_s, 42.10}, {u"EUR"_s, 49.05}, {u"GBP"_s, 56.20},
                                                {u"CHF"_s, 52.40}};
    const QDate today = Clock::today();
    // Seven days with the oldest first, ending today.
    for (int d = 6; d >= 0; --d) {
        for (const auto &[code, rate] : base) {
            // The rate rises by 0.1 % a day: USD starts at 42.10 six days ago and stands at
            // 42.3526 today. The other three prices are set around this one, from 0.999 to 1.004
            // times its value.
            const double a = rate * (1.0 + (6 - d) * 0.001);
            kur.setParam(u"T"_s, today.addDays(-d));
            kur.setParam(u"KOD"_s, code);
            kur.setParam(u"A"_s, std::round(a * 10000.0) / 10000.0);
            kur.setParam(u"S"_s, std::round(a * 1.002 * 10000.0) / 10000.0);
            kur.setParam(u"EA"_s, std::round(a * 0.999 * 10000.0) / 10000.0);
            kur.setParam(u"ES"_s, std::round(a * 1.004 * 10000.0) / 10000.0);
            kur.execute();
        }
    }
    // Makes the master data permanent but keeps the transaction and its context open for the
    // documents. A failure after this point leaves these rows in place; run() then drops the whole
    // database.
    tr.commitRetaining();

    // Quotations of the last three months in every status and several currencies.
    // Only the inputs are written: the triggers fill the product data and compute the amounts.
    const QStringList statuses = {u"BEKLEMEDE"_s, u"ONAYLANDI"_s, u"GÖNDERİLDİ"_s, u"ERTELENDİ"_s,
                                  u"KABUL EDİLDİ"_s, u"İPTAL EDİLDİ"_s};
    const QStringList subjects = {u"Aydınlatma yenileme"_s, u"Elektrik tesisatı"_s, u"Pano montajı"_s,
                                  u"Yıllık bakım"_s, u"Depo aydınlatması"_s};
    const QStringList docCurrencies = {u"TL"_s, u"TL"_s, u"USD"_s, u"EUR"_s};
    fb::Statement rate(att, tr, u"SELECT KUR FROM P_KUR(:KOD, :T)"_s);
    // A document's rate on its date (1 for the local currency).
    const auto rateOn = [&](const QString &currency, const QDate &date) {
        // One prepared statement serves quotations and orders. The value is taken before the
        // cursor is closed, and closing it lets the next call open it again. A NULL rate counts as
        // 1.
        rate.setParam(u"KOD"_s, currency);
        rate.setParam(u"T"_s, date);
        rate.open();
        rate.fetch();
        const QVariant v = rate.value(0).isNull() ? QVariant(1.0) : rate.value(0);
        rate.close();
        return v;
    };
    fb::Statement head(att, tr,
                       u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, CARI_KART_ID, TARIH, EVRAK_NO, TEKLIFIN_KONUSU, "
                       "TEKLIF_TIPI, TEKLIF_SON_DURUM, PARA_BIRIMI, UYGULANAN_KUR, SATIS_TEMSILCISI, GECERLILIK_SURESI, "
                       "GECERLILIK_TARIHI, ODEME, OPSIYON, TESLIM_SURESI, TESLIM_YERI, TESLIM_SEKLI, GONDERIM_SEKLI, "
                       "ONCELIK_DUZEYI, GERCEKLESME_OLASILIK, ANIMSAT, HATIRLATMA) VALUES (:ID, 1, 0, :CARI, :T, :NO, "
                       ":KONU, 'Standart', :DURUM, :PB, :KUR, :TEMSILCI, 30, :GECERLI, 'Peşin', '15 Gün', "
                       "'Siparişten sonra 7 iş günü', 'Fabrika teslim', 'Kargo', 'E-POSTA', 'Normal', :OLASILIK, "
                       ":ANIMSAT, :HATIRLATMA)"_s);
    fb::Statement line(att, tr,
                       u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_KART_ID, "
                       "MIKTAR, KAR_ORANI) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), :TEKLIF, :T, :PB, :KUR, :STOK, "
                       ":MIKTAR, :KAR)"_s);
    fb::Statement lastIds(att, tr, u"SELECT MIN(ID), MAX(ID) FROM REHBER"_s);
    // The lowest and highest ID serve as bounds for the random picks below, which again counts on
    // IDs without gaps.
    lastIds.open();
    lastIds.fetch();
    const qint64 firstCari = lastIds.value(0).toLongLong();
    const qint64 lastCari = lastIds.value(1).toLongLong();
    lastIds.close();
    fb::Statement stokIds(att, tr, u"SELECT MIN(ID), MAX(ID) FROM STOK_KARTI"_s);
    stokIds.open();
    stokIds.fetch();
    const qint64 firstStok = stokIds.value(0).toLongLong();
    const qint64 lastStok = stokIds.value(1).toLongLong();
    stokIds.close();
    QString number;
    for (int i = 0; i < quotations && lastCari >= firstCari && lastStok >= firstStok; ++i) {
        const qint64 id = nextId(u"GEN_TEKLIF_ID"_s);
        // Spreads the dates evenly over the last 60 days. With 40 quotations the first is 60 days
        // old and the last one day, since 60 / 40 is cut to 1.
        const QDate date = today.addDays(-(quotations - i) * 60 / qMax(quotations, 1));
        const QString cur = docCurrencies[i % docCurrencies.size()];
        const QVariant docRate = rateOn(cur, date);
        number = u"%1"_s.arg(i + 1, 6, 10, QLatin1Char('0'));
        head.setParam(u"ID"_s, id);
        head.setParam(u"CARI"_s, firstCari + rnd.bounded(lastCari - firstCari + 1));
        head.setParam(u"T"_s, date);
        head.setParam(u"NO"_s, number);
        head.setParam(u"KONU"_s, subjects[i % subjects.size()]);
        // The newest ones come due around today: open ones by validity, several by reminder.
        const int fromEnd = quotations - 1 - i;
        // The three newest get the first three statuses in the list, and below they are valid
        // until today, tomorrow and the day after. The rest go through all statuses in turn and
        // are valid for 30 days.
        head.setParam(u"DURUM"_s, fromEnd < 3 ? statuses[fromEnd] : statuses[i % statuses.size()]);
        head.setParam(u"PB"_s, cur);
        head.setParam(u"KUR"_s, docRate);
        head.setParam(u"TEMSILCI"_s, representative);
        head.setParam(u"GECERLI"_s, fromEnd < 3 ? today.addDays(fromEnd) : date.addDays(30));
        const bool reminder = fromEnd < 8;
        head.setParam(u"ANIMSAT"_s, reminder ? u"True"_s : u"False"_s);
        // The eight newest are to be recalled from yesterday (fromEnd 0 and 4) to two days ahead
        // (fromEnd 3 and 7).
        head.setParam(u"HATIRLATMA"_s, reminder ? QVariant(today.addDays(fromEnd % 4 - 1)) : QVariant());
        head.setParam(u"OLASILIK"_s, 10 * rnd.bounded(1, 10));
        head.execute();
        const int lineCount = 3 + rnd.bounded(10); // 3 to 12 lines
        for (int l = 0; l < lineCount; ++l) {
            line.setParam(u"TEKLIF"_s, id);
            line.setParam(u"T"_s, date);
            // Each line repeats the currency and rate of its quotation; they have to match the
            // head, since the amounts are computed from the lines.
            line.setParam(u"PB"_s, cur);
            line.setParam(u"KUR"_s, docRate);
            line.setParam(u"STOK"_s, firstStok + rnd.bounded(lastStok - firstStok + 1));
            line.setParam(u"MIKTAR"_s, static_cast<double>(1 + rnd.bounded(20)));
            line.setParam(u"KAR"_s, static_cast<double>(5 * rnd.bounded(0, 7)));
            line.execute();
        }
    }
    // Saves the last number given out, so that the user's own quotations do not begin again at
    // 000001. Without any quotation the counter stays as it was.
    if (!number.isEmpty()) {
        fb::Statement counter(att, tr, u"UPDATE TANIMLAR SET TEKLIF_NO = :NO"_s);
        counter.setParam(u"NO"_s, number);
        counter.execute();
    }

    // Orders of the last two months: waiting, approved, on their way (partly delivered),
    // completed (delivered in full), archived and cancelled.
    const QStringList orderStatuses = {u"1"_s, u"2"_s, u"5"_s, u"6"_s, u"5"_s, u"3"_s, u"1"_s, u"4"_s};
    fb::Statement order(att, tr,
                        u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, CARI_KART_ID, TARIH, EVRAK_NO, SIPARIS_KONUSU, "
                        "SIPARIS_TIPI, KAPANDI, PARA_BIRIMI, UYGULANAN_KUR, SATIS_TEMSILCISI, ODEME, TESLIM_YERI) "
                        "VALUES (:ID, 1, :CARI, :T, :NO, :KONU, 'Standart', :DURUM, :PB, :KUR, :TEMSILCI, 'Peşin', "
                        "'Şantiye teslim')"_s);
    fb::Statement orderLine(att, tr,
                            u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, SIPARIS_PARA_BIRIMI, SIPARIS_KUR, "
                            "STOK_KART_ID, MIKTAR) VALUES (:ID, :SIPARIS, :T, :PB, :KUR, :STOK, :MIKTAR)"_s);
    // Copies the product's code and name from the stored order line, so the line must be inserted
    // first. If no line has the given ID, no delivery is written.
    fb::Statement delivery(att, tr,
                           u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, STOK_KART_ID, STOK_KODU, "
                           "STOK_ADI, MIKTAR, TARIH, SAAT, EVRAK_NO, PLAKA, SOFOR_ADI) SELECT "
                           "GEN_ID(GEN_SIPARIS_TESLIMAT_ID, 1), SIPARIS_ID, ID, STOK_KART_ID, STOK_KODU, STOK_ADI, "
                           ":MIKTAR, :T, '10:30', :IRSALIYE, '34 VLV 42', 'Mehmet Yılmaz' FROM SIPARIS_SATIR WHERE ID = :SATIR"_s);
    // One order for three quotations, at most 16: 40 quotations give 13 orders, two give none.
    const int orders = qMin(quotations / 3, 16);
    for (int i = 0; i < orders && lastCari >= firstCari && lastStok >= firstStok; ++i) {
        const qint64 id = nextId(u"GEN_SIPARIS_ID"_s);
        // The same even spread as for the quotations, over 45 days.
        const QDate date = today.addDays(-(orders - i) * 45 / qMax(orders, 1));
        const QString cur = i % 3 == 2 ? u"USD"_s : u"TL"_s;
        const QVariant docRate = rateOn(cur, date);
        const QString status = orderStatuses[i % orderStatuses.size()];
        // Reuses the quotations' variable, whose last value has been saved by now. Orders are
        // numbered from 000001 on their own.
        number = u"%1"_s.arg(i + 1, 6, 10, QLatin1Char('0'));
        order.setParam(u"ID"_s, id);
        order.setParam(u"CARI"_s, firstCari + rnd.bounded(lastCari - firstCari + 1));
        order.setParam(u"T"_s, date);
        order.setParam(u"NO"_s, number);
        order.setParam(u"KONU"_s, subjects[(i + 1) % subjects.size()]);
        order.setParam(u"DURUM"_s, status);
        order.setParam(u"PB"_s, cur);
        order.setParam(u"KUR"_s, docRate);
        order.setParam(u"TEMSILCI"_s, representative);
        order.execute();
        const int lineCount = 3 + rnd.bounded(4);
        for (int l = 0; l < lineCount; ++l) {
            // Fetched ahead because the delivery refers to the line by this ID.
            const qint64 lineId = nextId(u"GEN_SIPARIS_SATIR_ID"_s);
            // From 2 to 19, so that half of it, rounded down, is at least 1. In an order under way
            // a second line of 7 has 3 delivered.
            const double quantity = 2 + rnd.bounded(18);
            orderLine.setParam(u"ID"_s, lineId);
            orderLine.setParam(u"SIPARIS"_s, id);
            orderLine.setParam(u"T"_s, date);
            orderLine.setParam(u"PB"_s, cur);
            orderLine.setParam(u"KUR"_s, docRate);
            orderLine.setParam(u"STOK"_s, firstStok + rnd.bounded(lastStok - firstStok + 1));
            orderLine.setParam(u"MIKTAR"_s, quantity);
            orderLine.execute();
            // Completed orders went out in full; those on their way have their first
            // lines out, the second one half.
            const double delivered = status == u"6"_s ? quantity
                                     : status == u"5"_s && l == 0 ? quantity
                                     : status == u"5"_s && l == 1 ? std::floor(quantity / 2)
                                                                  : 0;
            // Lines with nothing delivered get no row, rather than one with a quantity of zero.
            if (delivered > 0) {
                delivery.setParam(u"MIKTAR"_s, delivered);
                // Five days after the order, but not in the future: an order from three days ago
                // is delivered today.
                delivery.setParam(u"T"_s, qMin(date.addDays(5), today));
                // The number comes from the order, so all lines delivered for one order share a
                // delivery note.
                delivery.setParam(u"IRSALIYE"_s, u"İRS-%1"_s.arg(i + 1, 4, 10, QLatin1Char('0')));
                delivery.setParam(u"SATIR"_s, lineId);
                delivery.execute();
            }
        }
    }
    if (orders > 0) {
        fb::Statement counter(att, tr, u"UPDATE TANIMLAR SET SIPARIS_NO = :NO"_s);
        counter.setParam(u"NO"_s, number);
        counter.execute();
    }
    // Runs in the same transaction and gets the ID ranges found above, so that calls, visits and
    // tasks name customers and products of this company.
    if (lastCari >= firstCari && lastStok >= firstStok)
        addDemoFollowUp(tr, today, representative, {firstCari, lastCari}, {firstStok, lastStok});
    // Quotations, orders, counters and follow-up work become permanent together here.
    tr.commit();
    att.detach();
}

} // namespace kv
