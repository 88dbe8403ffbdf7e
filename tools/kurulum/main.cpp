// Setup tool: creates a data folder (registry, template, first company and
// administrator, optional demo data) and, when asked, Ayarlar/Db_Ayar.ini; backs up a
// company's database and restores a backup as a new company, for nightly jobs.

#include "data/CompanyDatabases.h"
#include "data/DataFolderSetup.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/SecretInput.h"
#include "data/UserAccounts.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Standard output as text, made at first use and shared by the whole tool. QTextStream keeps text
// in its own buffer, so lines that must be seen at once are followed by Qt::flush; what is left is
// written when the static is destroyed after main() returns, which is why the help needs no flush.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Standard error, with a buffer of its own like out(). The two streams are not ordered against
// each other, so text meant to appear at once, as in printError() and megabytes(), has to be
// flushed.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// The whole help, printed as it stands. main() registers its options with empty descriptions, so
// an option added there has to be described here by hand. As a raw string it keeps backslashes,
// such as the one in the crontab example, and ends at the first closing parenthesis followed by a
// quotation mark. It is streamed and not passed through arg(), so percent signs stay as they are.
const QString kHelp = uR"(Kullanım / Usage: velvora-kurulum --veri-klasoru KLASÖR [seçenekler / options]
                 velvora-kurulum --sunucu SUNUCU[/PORT] --sunucu-klasor KLASÖR [seçenekler / options]
                 velvora-kurulum --yedekle FİRMA_KODU --dosya DOSYA [--program-klasoru KLASÖR]
                 velvora-kurulum --geri-yukle DOSYA [--firma-kodu KOD] [--program-klasoru KLASÖR]

Kavrin Velvora için bir veri klasörü oluşturur: firma kayıt veri tabanı FIRMA.FDB
(ilk firma ve ilk yönetici ile), boş şirket şablonu Bos_Data/DATA.FDB ve ondan
yapılan ilk firmanın veri tabanı. Var olan veri tabanlarının üzerine yazmaz.
Creates a Kavrin Velvora data folder: the company registry FIRMA.FDB (with a first
company and a first administrator), the empty company template Bos_Data/DATA.FDB
and the first company's database made from it. Never overwrites a database.

Seçenekler / Options:
  --veri-klasoru, --data-folder KLASÖR     Oluşturulacak yerel klasör (gömülü erişim). / Local folder to create
                                           (embedded access).
  --sunucu, --server SUNUCU[/PORT]         Veri tabanları bu Firebird sunucusunda, sunucu üzerinden oluşturulur;
                                           sunucunun dosyalarına erişim gerekmez. / The databases are created on
                                           this Firebird server, through the server.
  --sunucu-klasor, --server-folder KLASÖR  Sunucudaki veri klasörü (ör. /var/lib/velvora); klasör ve Bos_Data alt
                                           klasörü sunucuda olmalı, firebird kullanıcısı yazabilmeli. / The data
                                           folder on the server; it and its Bos_Data must exist, writable by firebird.
  --veritabani-kullanici, --db-kullanici, --db-user AD
                                           Veri tabanı kullanıcısı: sunucuda programın kendi kullanıcısı (VELVORA),
                                           yoksa üretilen bir şifreyle oluşturulur ve bütün veri tabanlarının sahibi
                                           olur; yerel klasörde SYSDBA. / Database user: on a server the program's own
                                           user (VELVORA), created with a generated password when missing, owner of
                                           every database; SYSDBA for a local folder.
  --sunucu-yonetici, --server-admin AD     Sunucunun yöneticisi (SYSDBA); yalnız bu kurulumda kullanılır, hiçbir
                                           yere yazılmaz. / The server's administrator; used for this run only,
                                           never stored.
  --sunucu-sifre-girdiden, --server-password-stdin
                                           Sunucu yöneticisinin şifresini standart girdiden okur.
                                           Reads the server administrator's password from standard input.
  --firma-kodu, --company-code KOD         İlk firmanın kodu (MERKEZ). / First company's code.
  --firma-unvani, --company-title METİN    İlk firmanın ünvanı. / First company's title.
  --kullanici, --user AD                   Yöneticinin kullanıcı adı (yonetici). / Administrator's user name.
  --ad-soyad, --full-name METİN            Yöneticinin adı soyadı. / Administrator's full name.
  --sifre-girdiden, --password-stdin       Yöneticinin şifresini standart girdinin bir satırından okur.
                                           Reads the administrator's password from a line of standard input.
  --ornek-veri, --demo                     Örnek gruplar, müşteriler, ürünler ve kurlar ekler.
                                           Adds demo groups, customers, products and rates.
  --ayar-yaz, --write-settings             Ayarlar/Db_Ayar.ini'yi yazar (sunucuda her zaman yazılır; orada şifre
                                           tutmaz). / Writes Ayarlar/Db_Ayar.ini (always on a server, where it
                                           holds no password).
  --ayar-uzerine-yaz, --replace-settings   Var olan bir Db_Ayar.ini'nin yerine yenisini yazar; bu seçenek
                                           verilmezse araç hiçbir şey oluşturmadan durur (eski dosya belki bir
                                           şifrenin tek kopyasıdır). / Replaces an existing Db_Ayar.ini; without
                                           it the tool stops before creating anything (the old file may hold the
                                           only copy of a password).
  --program-klasoru, --program-folder KLASÖR
                                           Ayarlar/ ve Rapor/ klasörlerinin program klasörü (bu aracın klasörü;
                                           yazılamıyorsa ayarlar ~/.config/velvora/Ayarlar'a yazılır).
                                           Program folder of Ayarlar/ and Rapor/ (this tool's folder; when that
                                           cannot be written, settings go to ~/.config/velvora/Ayarlar).
  --db-sifre-girdiden, --db-password-stdin Veri tabanı kullanıcısının şifresini standart girdiden okur.
                                           Reads the database user's password from standard input.
  -h, --help, --yardim                     Bu yardımı gösterir. / Shows this help.

Yedekler / Backups:
  --yedekle, --backup FİRMA_KODU           Firmanın veri tabanını Firebird'ün kendi yedek biçiminde --dosya
                                           ile verilen dosyaya yazar; başkaları çalışırken de tutarlıdır.
                                           Writes the company's database as a Firebird backup to the file
                                           given with --dosya; consistent while others keep working.
  --dosya, --file DOSYA                    Yedek dosyası (yalnızca sahibi okuyabilir). / The backup file
                                           (readable by its owner alone).
  --geri-yukle, --restore DOSYA            Yedeği yeni bir firma olarak geri yükler: yeni veri tabanı, yeni
                                           firma kaydı (kod --firma-kodu ya da YEDEK_<ad>). Var olan hiçbir
                                           veri tabanının üzerine yazmaz. / Restores a backup as a new
                                           company (new database, new registry row); never over an
                                           existing database.
  Bağlantı bilgileri Ayarlar/Db_Ayar.ini'den okunur (programın kendi veri tabanı kullanıcısı yeter); --veri-klasoru
  verilirse o klasör, --db-kullanici ve veri tabanı şifresi (standart girdi ya da VELVORA_DB_SIFRE) kullanılır.
  The connection is read from Ayarlar/Db_Ayar.ini (the program's own database user will do); with
  --veri-klasoru, that folder, --db-kullanici and the database password (standard input or VELVORA_DB_SIFRE).
  Örnek gece işi / Example nightly job (crontab):
    30 2 * * * /opt/velvora/velvora-kurulum --yedekle MERKEZ --dosya /yedek/MERKEZ-$(date +\%u).fbk

Kullanıcı hesapları / User accounts:
  Sunucuda her kullanıcı sunucuya kendi adı ve şifresiyle bağlanır; iş istasyonlarının Db_Ayar.ini'sinde
  şifre yoktur. Veri tabanı sahibinin şifresi yalnız kurulumda, firma, yedek ve kullanıcı işlerinde istenir.
  On a server every user connects with his own name and password; the workstations' Db_Ayar.ini holds no
  password. The owner's password is asked only for setup, companies, backups and users.
  --kullanicilari-tasi, --move-users       Her iş istasyonunun veri tabanı sahibi olarak bağlandığı bir kurulumu
                                           kullanıcı hesaplarına taşır: her kullanıcıya sunucuda bir kerelik bir
                                           şifre (ilk girişte değiştirilir), roller ve haklar; Db_Ayar.ini'deki
                                           şifre silinir. Sunucu yöneticisinin şifresi gerekir. / Moves an office
                                           whose workstations connect as the owner over to accounts of their own:
                                           a one-time password each (changed at first sign-in), roles and grants;
                                           the password in Db_Ayar.ini is removed. Needs the server administrator.
  --veri-tabanlarini-guncelle, --upgrade-databases
                                           Şablonu ve bütün firmaların veri tabanlarını programın şema sürümüne,
                                           rolleri ve haklarıyla getirir (sahibin şifresiyle; kimse çalışmıyorken).
                                           Kullanıcı hesaplarıyla çalışan bir ofiste program güncellenince gerekir.
                                           / Brings the template and every company database to the program's
                                           schema with roles and rights (owner's password; nobody working).

Şifreler / Passwords:
  Şifreler komut satırında verilmez: komut satırını bu bilgisayardaki her hesap süreç listesinde
  görür. Standart girdiden (birkaçı birden istenirse bu sırayla, birer satır: yönetici, veri tabanı
  kullanıcısı, sunucu yöneticisi) ya da ortam değişkenlerinden okunur:
  Passwords are not given on the command line, which every local account sees in the process
  list. They are read from standard input (several: one line each, in the order administrator,
  database user, server administrator) or from environment variables:
    VELVORA_SIFRE          Yöneticinin şifresi. / The administrator's password.
    VELVORA_DB_SIFRE       Veri tabanı kullanıcısının şifresi. / The database user's password.
    VELVORA_SUNUCU_SIFRE   Sunucu yöneticisinin şifresi. / The server administrator's password.
  Yöneticinin şifresi hiçbir yoldan verilmezse üretilir ve bir kez yazdırılır.
  When the administrator's password is given in none of these ways, it is generated and printed once.
  Eski --sifre/--password ve --db-sifre/--db-password seçenekleri kaldırıldı.
  The old --sifre/--password and --db-sifre/--db-password options are gone.
)"_s;

// Where a password comes from: standard input when asked, else the environment
// variable. nullopt when neither gives one.
std::optional<QString> password(const QCommandLineParser &p, const QCommandLineOption &fromStdin,
                                const char *variable, const QString &prompt)
{
    // Standard input goes before the variable: with the option given, a failed read is an error
    // and the variable is not tried. Callers that need several passwords must ask in the order the
    // help names.
    if (p.isSet(fromStdin)) {
        std::optional<QString> line = kv::readSecretLine(prompt);
        if (!line)
            throw fb::Error(u"Standart girdiden şifre okunamadı. / No password on standard input."_s);
        return line;
    }
    // A variable that is set but empty counts as given: the caller then gets an empty string and
    // not nullopt.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return std::nullopt;
}

// The first argument that names an option taken away (the password on the command line).
QString removedPasswordOption(const QStringList &args)
{
    // Goes over the arguments as typed, after the program's name, and compares whole names, so
    // --sifre-girdiden is not taken for --sifre.
    for (const QString &a : args.mid(1)) {
        // Cuts at the first equals sign: --sifre=abc gives --sifre. main() prints the name found,
        // so the password typed after the sign must not be part of it.
        const QString name = a.section(u'=', 0, 0);
        for (const char *old : {"--sifre", "--password", "--db-sifre", "--db-password", "-sifre", "-password",
                                "-db-sifre", "-db-password"})
            if (name == QLatin1StringView(old))
                return name;
    }
    return {};
}

// Ayarlar/ of the program folder given, else of this tool's (and the program's) folder.
QString settingsFolder(const QCommandLineParser &p, const QCommandLineOption &oProg)
{
    // A relative program folder is taken from the current directory: velvora, given in /opt, leads
    // to /opt/velvora/Ayarlar. With the option the path is only put together, without checking
    // that the folder exists.
    return p.isSet(oProg) ? QDir(p.value(oProg)).absoluteFilePath(u"Ayarlar"_s)
                          : kv::ProgramFolder::settingsFolderOf(QCoreApplication::applicationDirPath());
}

// Writes <ayarlar>/Db_Ayar.ini whole: into a new file beside it, renamed into place, so
// that a failure leaves the old file (or none) as it was, and a settings folder made
// here is removed again. Returns the file's path.
QString writeSettings(const QString &ayarlar, const QString &dataFolder, const kv::DataFolderSetup::Result &r)
{
    // Noted before mkpath() can create the folder, since afterwards a new folder could no longer
    // be told from an old one.
    const bool folderExisted = QFileInfo(ayarlar).isDir();
    const QString ini = ayarlar + u"/Db_Ayar.ini"_s;
    // A random number as eight hexadecimal digits, padded with zeros: 0x1a2b gives
    // Db_Ayar.ini.yeni-00001a2b. The file lies beside its target because rename() cannot move a
    // file to another file system.
    const QString fresh = ini + u".yeni-%1"_s.arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'));
    // Cleans up and returns the error for the caller to throw. rmdir() removes the folder only
    // when it is empty, and parents that mkpath() made remain. The text speaks of removed
    // databases because this function runs as the setup's last step, whose failure makes the setup
    // undo its work.
    const auto fail = [&](const QString &why) {
        QFile::remove(fresh);
        if (!folderExisted)
            QDir(ayarlar).rmdir(u"."_s);
        return fb::Error(u"Ayar dosyası yazılamadı: %1 (%2). Kurulumun oluşturduğu veri tabanları geri "
                         "alındı.\nCannot write the settings file; the databases made were removed again."_s
                             .arg(ini, why));
    };
    if (!QDir().mkpath(ayarlar))
        throw fail(u"klasör oluşturulamadı"_s);
    // User and password come from the setup's result and not from the options, as the setup may
    // have generated the password itself.
    kv::DbSettings db;
    db.dataFolder = dataFolder;
    db.user = r.dbUser;
    // Users with accounts of their own connect with those: no password on a workstation.
    db.password = r.perUserAccounts ? QString() : r.dbPassword;
    if (!db.save(fresh))
        throw fail(u"dosya yazılamadı"_s);
    // The POSIX rename() replaces an existing Db_Ayar.ini in one step, where QFile::rename() would
    // refuse to overwrite it. The text for errno is made before fail() runs, so removing the
    // temporary file cannot change it.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(ini).constData()) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    return ini;
}

// The error's sentence and, where the database gave one, its own text.
void printError(const fb::Error &e)
{
    // The leading line break leaves the progress line of megabytes(), which has no line end yet
    // when a backup or restore stops halfway.
    err() << u"\nHata / Error: "_s << e.message() << u'\n';
    if (!e.details().isEmpty())
        err() << u"Ayrıntılar / Details: "_s << e.details() << u'\n';
    err() << Qt::flush;
}

// The data folder and credentials the backup commands work with.
kv::DbSettings connection(const QCommandLineParser &p, const QCommandLineOption &oFolder,
                          const QCommandLineOption &oProg, const QCommandLineOption &oDbUser,
                          const QCommandLineOption &oDbPassIn)
{
    // With a folder on the command line Db_Ayar.ini is not read at all. A password given nowhere
    // becomes an empty string here and not an error.
    if (p.isSet(oFolder)) {
        kv::DbSettings db;
        // For example, srv/3050:/var/lib/velvora is kept, while veri, given in /home, becomes
        // /home/veri.
        const QString folder = p.value(oFolder);
        // host:/folder stays as given; a local folder is made absolute.
        db.dataFolder = folder.contains(u":/"_s) ? folder : QDir(folder).absolutePath();
        db.user = p.value(oDbUser);
        db.password = password(p, oDbPassIn, "VELVORA_DB_SIFRE",
                               u"Veri tabanı şifresi / Database password: "_s)
                          .value_or(QString());
        return db;
    }
    const QString ini = settingsFolder(p, oProg) + u"/Db_Ayar.ini"_s;
    // Tested apart from the error load() reports, so that a missing file gets a message naming the
    // two options that help.
    if (!QFileInfo::exists(ini))
        throw fb::Error(u"Ayar dosyası bulunamadı: %1. --program-klasoru ya da --veri-klasoru veriniz. / "
                        "Settings file not found; give --program-klasoru or --veri-klasoru."_s.arg(ini));
    // A file that cannot be used stops the command before any database is opened. A password found
    // in the file is taken as it is, and neither standard input nor the environment is asked then.
    kv::DbSettings db = kv::DbSettings::load(ini);
    if (!db.error.isEmpty())
        throw fb::Error(db.error);
    // Workstations of an office keep no password: the owner's is given for this run.
    if (db.password.isEmpty())
        db.password = password(p, oDbPassIn, "VELVORA_DB_SIFRE",
                               u"Veri tabanı sahibinin şifresi / Database owner's password: "_s)
                          .value_or(QString());
    return db;
}

// Moves the office of the settings over to accounts of their own.
int moveUsers(const QCommandLineParser &p, const kv::DbSettings &db, const QString &ini, const QString &serverAdmin,
              const QCommandLineOption &oServerPassIn)
{
    // Required, and asked for before anything is changed on the server. connection() has already
    // run by now, so when both passwords come from standard input, the owner's line is read before
    // this one.
    const QString adminPassword =
        password(p, oServerPassIn, "VELVORA_SUNUCU_SIFRE",
                 u"Sunucu yöneticisinin şifresi / Server administrator's password: "_s)
            .value_or(QString());
    if (adminPassword.isEmpty())
        throw fb::Error(u"Sunucu yöneticisinin şifresi gerekli (VELVORA_SUNUCU_SIFRE ya da --sunucu-sifre-girdiden). / "
                        "The server administrator's password is needed."_s);
    // The check is made on a copy without a password; db itself keeps the owner's, which
    // moveToOwnAccounts() needs along with the administrator's. A data folder that is not on a
    // server is refused here, before the move.
    kv::DbSettings withoutPassword = db;
    withoutPassword.password.clear();
    if (!kv::UserAccounts::perUserAccounts(withoutPassword))
        throw fb::Error(u"Kullanıcı hesapları yalnız bir sunucudaki veri klasöründe kullanılır (sunucu:/klasör). / "
                        "User accounts need a data folder on a server."_s);
    const kv::UserAccounts::MoveResult r = kv::UserAccounts::moveToOwnAccounts(db, serverAdmin, adminPassword);
    // The path is empty when the data folder was named on the command line; no settings file is
    // touched then.
    if (!ini.isEmpty()) {
        kv::DbSettings kept = kv::DbSettings::load(ini);
        kept.password.clear();
        if (!kept.save(ini))
            throw fb::Error(u"Ayar dosyası yazılamadı: %1"_s.arg(ini));
        out() << u"Ayar dosyasındaki şifre silindi / Password removed from: "_s << ini << u'\n';
    }
    out() << u"\nKullanıcılar sunucudaki hesaplarına taşındı. Bir kerelik şifreler (ilk girişte değiştirilir):\n"
             "Users moved to accounts of their own. One-time passwords (changed at first sign-in):\n"_s;
    // Names are padded to 24 characters so that the passwords line up: a name of 6 gets 18 spaces.
    // A longer name is not cut and shifts only its own line.
    for (const auto &[name, pass] : r.oneTimePasswords)
        out() << u"  "_s << name.leftJustified(24) << u' ' << pass << u'\n';
    out() << Qt::flush;
    return 0;
}

// Backup and restore both reach the registry through this, so they sign in alike, with the
// effective user and the password that connection() found.
fb::ConnectionParams registry(const kv::DbSettings &db)
{
    return {db.databasePath(u"FIRMA.FDB"_s), db.effectiveUser(), db.password};
}

// Progress on standard error as whole megabytes, one line at the end.
kv::CompanyDatabases::Progress megabytes()
{
    // The lambda keeps the last figure shown between calls, hence mutable. Starting at -1 lets
    // even a first call with 0 bytes print 0 MB.
    return [last = qint64(-1)](qint64 bytes) mutable {
        // Shifting by 20 divides by 1048576 and drops the rest: 3500000 bytes give 3. Calls within
        // the same megabyte print nothing, and the carriage return makes each figure overwrite the
        // one before. When standard error is not a terminal, as with a log file, no figures are
        // written.
        const qint64 mb = bytes >> 20;
        if (mb != last && isatty(STDERR_FILENO)) {
            err() << u"\r  %1 MB"_s.arg(mb) << Qt::flush;
            last = mb;
        }
        // The same result for every call: this callback only reports.
        return true;
    };
}

// Finds the company's database through the registry and streams its backup into a file. Failures
// found here are thrown as fb::Error, which main() turns into exit code 1.
int backupCompany(const kv::DbSettings &db, const QString &code, const QString &file)
{
    fb::Attachment att;
    att.attach(registry(db));
    QString dataYol;
    {
        // The statement and its transaction live in this block, so both are gone before detach()
        // closes the attachment they use.
        fb::Transaction tr(att);
        fb::Statement st(att, tr, u"SELECT DATA_YOL FROM FIRMA_TANIM WHERE FIRMA_KODU = :KOD"_s);
        st.setParam(u"KOD"_s, code);
        st.open();
        // Only the first row is read. Without one the path stays empty, and an empty DATA_YOL ends
        // in the same error below.
        if (st.fetch())
            dataYol = st.value(0).toString();
    }
    // Only the path was needed, so the registry is let go before the backup starts.
    att.detach();
    if (dataYol.isEmpty())
        throw fb::Error(u"\"%1\" kodlu bir firma bulunamadı. / No company with the code \"%1\"."_s.arg(code));
    // QSaveFile writes to a temporary file and puts it in place only at commit(). When the backup
    // throws, the destructor discards the temporary file, so an earlier backup of the same name
    // survives a failed run.
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly))
        throw fb::Error(u"Yedek dosyası yazılamadı / Cannot write the backup: %1"_s.arg(target.errorString()));
    // Set before the first byte is written, so that other accounts are shut out from the start. It
    // has to follow open(), where QSaveFile takes over the permissions of an existing target.
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    kv::CompanyDatabases::backup(db, dataYol, &target, megabytes());
    // commit() also fails for write errors met earlier. The file has its final name only after it,
    // so success is not reported sooner.
    if (!target.commit())
        throw fb::Error(u"Yedek dosyası yazılamadı / Cannot write the backup: %1"_s.arg(target.errorString()));
    err() << u'\n';
    out() << u"Firma yedeklendi / Company backed up: "_s << code << u" -> "_s << file << u'\n' << Qt::flush;
    return 0;
}

// Makes a new company in two steps: restore() creates a database and returns its name, then a row
// in the registry makes that database known as a company. If the second step fails, the first is
// taken back.
int restoreCompany(const kv::DbSettings &db, const QString &file, const QString &code)
{
    // Opened before anything is created, so a wrong file name leaves no trace.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw fb::Error(u"Yedek dosyası açılamadı / Cannot open the backup: %1"_s.arg(in.errorString()));
    fb::Attachment att;
    att.attach(registry(db)); // before the restore: a wrong password creates nothing
    // The registry attachment stays open throughout the restore, as the insert below uses it. The
    // name returned goes into DATA_YOL, the column from which backupCompany() reads it later.
    const QString name = kv::CompanyDatabases::restore(db, &in, QDateTime::currentDateTime(), megabytes());
    err() << u'\n';
    // Without a code the company is called after its database: the name DENEME gives YEDEK_DENEME.
    const QString newCode = code.isEmpty() ? u"YEDEK_"_s + name : code;
    try {
        // Both objects are destroyed before the catch block runs, so this transaction is over by
        // the time the new database is dropped.
        fb::Transaction tr(att);
        // A Firebird generator works outside transactions: a number drawn for an insert that fails
        // is not given back, so IDs can have gaps.
        fb::Statement st(att, tr,
                         u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                         "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :KOD, :UNVANI, :DATA_YOL)"_s);
        st.setParam(u"KOD"_s, newCode);
        // The title holds the file's own name without its folder: /yedek/MERKEZ-3.fbk gives
        // MERKEZ-3.fbk.
        st.setParam(u"UNVANI"_s, u"Yedekten geri yüklenen firma (%1)"_s.arg(QFileInfo(file).fileName()));
        st.setParam(u"DATA_YOL"_s, name);
        st.execute();
        // Inside the try block, because a failed commit also leaves the database without its row.
        tr.commit();
    } catch (const fb::Error &) {
        // No database without its registry row.
        kv::CompanyDatabases::drop(db, name);
        // Hands the original error on to main(), which prints it.
        throw;
    }
    out() << u"Yedek yeni bir firma olarak geri yüklendi / Restored as a new company: "_s << newCode
          << u" (veri tabanı / database "_s << name << u")\n"_s << Qt::flush;
    return 0;
}

} // namespace

// Runs one job: upgrade, move, backup or restore, or the setup when none of these is asked for.
// When several are given, the order of the blocks decides. The exit code is 0 after success or
// help, 2 for a call refused before work begins, and 1 for an fb::Error.
int main(int argc, char **argv)
{
    // Comes first, before any password is read into memory.
    kv::keepMemoryPrivate();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velvora-kurulum"_s);

    QCommandLineParser p;
    // Registers an option and hands it back as the key for isSet() and value(). The value name,
    // here just x, is what tells Qt that a value follows; it is not displayed, since the help is
    // kHelp. addOption() refuses a name already taken, so names must be unique across all options.
    auto opt = [&](QStringList names, bool value) {
        QCommandLineOption o(names, QString(), value ? u"x"_s : QString());
        p.addOption(o);
        return o;
    };
    const auto oFolder = opt({u"veri-klasoru"_s, u"data-folder"_s}, true);
    const auto oCode = opt({u"firma-kodu"_s, u"company-code"_s}, true);
    const auto oTitle = opt({u"firma-unvani"_s, u"company-title"_s}, true);
    const auto oUser = opt({u"kullanici"_s, u"user"_s}, true);
    const auto oName = opt({u"ad-soyad"_s, u"full-name"_s}, true);
    const auto oPassIn = opt({u"sifre-girdiden"_s, u"password-stdin"_s}, false);
    const auto oDemo = opt({u"ornek-veri"_s, u"demo"_s}, false);
    const auto oIni = opt({u"ayar-yaz"_s, u"write-settings"_s}, false);
    const auto oReplaceIni = opt({u"ayar-uzerine-yaz"_s, u"replace-settings"_s}, false);
    const auto oProg = opt({u"program-klasoru"_s, u"program-folder"_s}, true);
    const auto oDbUser = opt({u"veritabani-kullanici"_s, u"db-kullanici"_s, u"db-user"_s}, true);
    const auto oServer = opt({u"sunucu"_s, u"server"_s}, true);
    const auto oServerFolder = opt({u"sunucu-klasor"_s, u"server-folder"_s}, true);
    const auto oServerAdmin = opt({u"sunucu-yonetici"_s, u"server-admin"_s}, true);
    const auto oServerPassIn = opt({u"sunucu-sifre-girdiden"_s, u"server-password-stdin"_s}, false);
    const auto oDbPassIn = opt({u"db-sifre-girdiden"_s, u"db-password-stdin"_s}, false);
    // An ordinary option instead of Qt's addHelpOption(), whose text would be built from the empty
    // descriptions.
    const auto oHelp = opt({u"h"_s, u"help"_s, u"yardim"_s}, false);
    const auto oBackup = opt({u"yedekle"_s, u"backup"_s}, true);
    const auto oFile = opt({u"dosya"_s, u"file"_s}, true);
    const auto oRestore = opt({u"geri-yukle"_s, u"restore"_s}, true);
    const auto oMove = opt({u"kullanicilari-tasi"_s, u"move-users"_s}, false);
    const auto oUpgrade = opt({u"veri-tabanlarini-guncelle"_s, u"upgrade-databases"_s}, false);

    // Has to come before parse(), which would only call the old options unknown; here the user
    // learns why they are gone and what to use instead.
    if (const QString old = removedPasswordOption(app.arguments()); !old.isEmpty()) {
        err() << u"%1 seçeneği kaldırıldı: komut satırındaki şifreyi bu bilgisayardaki her hesap süreç listesinde "
                 "görür. Şifreyi standart girdiden ya da ortam değişkeniyle veriniz (--yardim).\n"
                 "The option %1 is gone: every local account sees the command line in the process list. Give the "
                 "password on standard input or in the environment (--help).\n"_s.arg(old);
        return 2;
    }
    // parse() returns false where process() would end the program itself, which leaves the
    // message, the help and the exit code to this tool.
    if (!p.parse(app.arguments())) {
        err() << p.errorText() << u"\n\n"_s << kHelp;
        return 2;
    }
    // Looked at before the jobs, so help wins over any of them and nothing is opened.
    if (p.isSet(oHelp)) {
        out() << kHelp;
        return 0;
    }
    if (p.isSet(oUpgrade)) {
        try {
            const kv::DbSettings db = connection(p, oFolder, oProg, oDbUser, oDbPassIn);
            // Databases first, rights second, so that the roles are given in databases already
            // brought up to date.
            kv::UserAccounts::upgradeCompanies(db);
            // Users of their own accounts get their roles in what was upgraded.
            kv::DbSettings withoutPassword = db;
            withoutPassword.password.clear();
            if (kv::UserAccounts::perUserAccounts(withoutPassword)) {
                // Names the databases where rights could not be given. Any entry becomes an error
                // and exit code 1, although the upgrade itself has been done by then and is not
                // taken back here.
                const QStringList failed = kv::UserAccounts::applyRegistryToDatabases(db);
                if (!failed.isEmpty())
                    throw fb::Error(u"Kullanıcıların hakları şu veri tabanlarında verilemedi: %1"_s.arg(failed.join(u"; "_s)));
            }
            out() << u"Firmaların veri tabanları güncel / Company databases up to date.\n"_s << Qt::flush;
            return 0;
        } catch (const fb::Error &e) {
            printError(e);
            return 1;
        }
    }
    if (p.isSet(oMove)) {
        try {
            const kv::DbSettings db = connection(p, oFolder, oProg, oDbUser, oDbPassIn);
            // The same path that connection() read, so the password is removed from the file it
            // came from. With --veri-klasoru no file was read, and the path stays empty.
            const QString ini = p.isSet(oFolder) ? QString() : settingsFolder(p, oProg) + u"/Db_Ayar.ini"_s;
            // SYSDBA is Firebird's built-in administrator and stands in when no other name is
            // given.
            return moveUsers(p, db, ini, p.isSet(oServerAdmin) ? p.value(oServerAdmin) : u"SYSDBA"_s, oServerPassIn);
        } catch (const fb::Error &e) {
            printError(e);
            return 1;
        }
    }
    if (p.isSet(oBackup) || p.isSet(oRestore)) {
        // A missing and an empty --dosya are both refused, before any password is asked for.
        // --geri-yukle needs no such test, as it carries its file as its own value.
        if (p.isSet(oBackup) && p.value(oFile).isEmpty()) {
            err() << u"--yedekle ile --dosya da verilmeli. / --backup needs --file.\n"_s;
            return 2;
        }
        try {
            const kv::DbSettings db = connection(p, oFolder, oProg, oDbUser, oDbPassIn);
            // With both options given the backup runs and the restore is ignored. --firma-kodu
            // counts only for the restore, where it names the new company.
            return p.isSet(oBackup) ? backupCompany(db, p.value(oBackup), p.value(oFile))
                                    : restoreCompany(db, p.value(oRestore), p.value(oCode));
        } catch (const fb::Error &e) {
            printError(e);
            return 1;
        }
    }
    // Comparing the two flags catches either option given without the other; both or neither pass.
    if (p.isSet(oServer) != p.isSet(oServerFolder)) {
        err() << u"--sunucu ile --sunucu-klasor birlikte verilmeli. / --server needs --server-folder.\n"_s;
        return 2;
    }
    // value() gives an empty string for an option that is absent, so one test covers a missing
    // folder and one made of blanks.
    if (!p.value(oFolder).trimmed().size() && !p.isSet(oServer)) {
        err() << u"Veri klasörü verilmedi. / No data folder given.\n\n"_s << kHelp;
        return 2;
    }

    // Before anything is created: an existing settings file may hold the only copy of a
    // generated password.
    if ((p.isSet(oIni) || p.isSet(oServer)) && !p.isSet(oReplaceIni)) {
        const QString ini = settingsFolder(p, oProg) + u"/Db_Ayar.ini"_s;
        // exists() follows links and is false for a link whose target is gone, hence the separate
        // isSymLink(): the rename in writeSettings() would replace such a link.
        if (QFileInfo::exists(ini) || QFileInfo(ini).isSymLink()) {
            err() << u"Ayar dosyası zaten var: %1. Onun yerine yenisini yazmak için --ayar-uzerine-yaz seçeneğini "
                     "veriniz (eski dosya belki bir şifrenin tek kopyasıdır; önce saklayınız). Hiçbir şey "
                     "oluşturulmadı.\nThe settings file exists; give --replace-settings to replace it. Nothing was "
                     "created.\n"_s.arg(ini);
            return 2;
        }
    }

    // Starts with the setup's own defaults; the options below replace only what was given.
    kv::DataFolderSetup s;
    // "host[/port]:/folder" as the client names a folder on a server; a local folder is made absolute.
    const QString folder = p.isSet(oServer) ? p.value(oServer) + u':' + p.value(oServerFolder) : p.value(oFolder);
    // A path that starts with a slash is local even if it holds the mark, as in /yedek/a:/b. The
    // default user, the administrator's password and the writing of settings below hang on this
    // flag.
    const bool onServer = folder.contains(u":/"_s) && !folder.startsWith(u'/');
    s.dataFolder = onServer ? folder : QDir(folder).absolutePath();
    // Set before --db-kullanici is looked at, so that option still overrides it. A local folder
    // keeps the setup's default user.
    if (onServer)
        s.dbUser = u"VELVORA"_s;
    if (p.isSet(oServerAdmin))
        s.serverAdminUser = p.value(oServerAdmin);
    if (p.isSet(oCode))
        s.companyCode = p.value(oCode);
    if (p.isSet(oTitle))
        s.companyTitle = p.value(oTitle);
    if (p.isSet(oUser))
        s.adminUser = p.value(oUser);
    if (p.isSet(oName))
        s.adminFullName = p.value(oName);
    if (p.isSet(oDbUser))
        s.dbUser = p.value(oDbUser);
    bool generated = false;
    try {
        // The three password() calls follow the order promised in the help, because each may take
        // its line from standard input; swapping them would hand the passwords to the wrong
        // accounts.
        const std::optional<QString> admin = password(p, oPassIn, "VELVORA_SIFRE",
                                                      u"Yöneticinin şifresi / Administrator's password: "_s);
        s.dbPassword = password(p, oDbPassIn, "VELVORA_DB_SIFRE",
                                u"Veri tabanı şifresi / Database password: "_s)
                           .value_or(QString());
        // A local folder needs no server administrator, so no line of standard input is used up
        // for one.
        if (onServer)
            s.serverAdminPassword =
                password(p, oServerPassIn, "VELVORA_SUNUCU_SIFRE",
                         u"Sunucu yöneticisinin şifresi / Server administrator's password: "_s)
                    .value_or(QString());
        // Remembered for the summary, which prints the administrator's password only when it was
        // made here.
        generated = !admin;
        s.adminPassword = admin ? *admin : kv::PasswordHash::generate();
        s.demoData = p.isSet(oDemo);
        // The standard quotation template of the program's shipped layouts.
        s.layoutFolder = QDir(p.isSet(oProg) ? p.value(oProg) : QCoreApplication::applicationDirPath())
                             .absoluteFilePath(u"Rapor"_s);
        // Flushed line by line, so that each step shows while the setup is still at work.
        s.progress = [](const QString &line) { out() << line << u'\n' << Qt::flush; };
        // On a server every workstation needs the file (which holds no password there). Written
        // as the setup's last step: when it fails, the setup undoes what it created.
        QString ini;
        // The lambda refers to ini and s and is called within run(), so run() has to stay in this
        // block, where ini is alive. When no settings file is written, ini stays empty and the
        // summary leaves it out.
        if (p.isSet(oIni) || onServer)
            s.lastStep = [&](const kv::DataFolderSetup::Result &r) {
                ini = writeSettings(settingsFolder(p, oProg), s.dataFolder, r);
            };
        // Everything above only fills in s; databases and files are created from here on.
        const kv::DataFolderSetup::Result r = s.run();

        if (r.dbUserCreated)
            out() << u"Veri tabanı kullanıcısı oluşturuldu / Database user created: "_s << r.dbUser << u'\n';
        // Shown only for a user created in this run without a given password: s.dbPassword is
        // empty then, and r.dbPassword holds the generated one. writeSettings() leaves it out of
        // the file for such accounts, so it has to be printed here.
        if (r.perUserAccounts && r.dbUserCreated && s.dbPassword.isEmpty())
            out() << u"  Veri tabanının sahibinin (%1) şifresi: %2  (üretildi; yalnız firma, yedek ve kullanıcı "
                     "işlerinde istenir, hiçbir dosyaya yazılmadı: bir yere not edin / generated; asked only for "
                     "companies, backups and users, written to no file: note it down)\n"_s.arg(r.dbUser, r.dbPassword);
        if (!ini.isEmpty())
            out() << u"Ayar dosyası yazıldı: "_s << ini << u'\n';

        // Taken from s, so defaults that no option replaced are shown as well.
        out() << u"\nVeri klasörü hazır / Data folder ready: "_s << s.dataFolder << u'\n'
              << u"  Firma Kodu     : "_s << s.companyCode << u'\n'
              << u"  Kullanıcı Adı  : "_s << s.adminUser << u'\n';
        // A password that the caller supplied is not repeated on the screen.
        if (generated)
            out() << u"  Şifre          : "_s << s.adminPassword << u"  (üretildi; bir yere not edin / generated; note it down)\n"_s;
        out() << Qt::flush;
    } catch (const fb::Error &e) {
        // Also reached when the settings file could not be written, since writeSettings() throws
        // the same type.
        printError(e);
        return 1;
    }
    return 0;
}
