// Setup tool: creates a data folder (registry, template, first company and
// administrator, optional demo data) and, when asked, Ayarlar/Db_Ayar.ini.

#include "data/DataFolderSetup.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "fb/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

const QString kHelp = uR"(Kullanım / Usage: velvora-kurulum --veri-klasoru KLASÖR [seçenekler / options]

Kavrin Velvora için bir veri klasörü oluşturur: firma kayıt veri tabanı FIRMA.FDB
(ilk firma ve ilk yönetici ile), boş şirket şablonu Bos_Data/DATA.FDB ve ondan
kopyalanan ilk firmanın veri tabanı. Var olan veri tabanlarının üzerine yazmaz.
Creates a Kavrin Velvora data folder: the company registry FIRMA.FDB (with a first
company and a first administrator), the empty company template Bos_Data/DATA.FDB
and the first company's database copied from it. Never overwrites a database.

Seçenekler / Options:
  --veri-klasoru, --data-folder KLASÖR     Oluşturulacak yerel klasör. / Local folder to create.
  --firma-kodu, --company-code KOD         İlk firmanın kodu (MERKEZ). / First company's code.
  --firma-unvani, --company-title METİN    İlk firmanın ünvanı. / First company's title.
  --kullanici, --user AD                   Yöneticinin kullanıcı adı (yonetici). / Administrator's user name.
  --ad-soyad, --full-name METİN            Yöneticinin adı soyadı. / Administrator's full name.
  --sifre-girdiden, --password-stdin       Yöneticinin şifresini standart girdinin bir satırından okur.
                                           Reads the administrator's password from a line of standard input.
  --ornek-veri, --demo                     Örnek gruplar, müşteriler, ürünler ve kurlar ekler.
                                           Adds demo groups, customers, products and rates.
  --ayar-yaz, --write-settings             Programın yanına Ayarlar/Db_Ayar.ini yazar.
                                           Writes Ayarlar/Db_Ayar.ini beside the program.
  --program-klasoru, --program-folder KLASÖR
                                           Db_Ayar.ini'nin yazılacağı program klasörü (bu aracın klasörü).
                                           Program folder for Db_Ayar.ini (default: this tool's folder).
  --db-kullanici, --db-user AD             Veri tabanı kullanıcısı (SYSDBA). / Database user.
  --db-sifre-girdiden, --db-password-stdin Veri tabanı şifresini (sunucu için) standart girdiden okur; iki
                                           şifre birlikte okunursa önce yöneticininki, sonra bu, birer satır.
                                           Reads the database password (for a server) from standard input;
                                           with both, the administrator's line comes first.
  -h, --help, --yardim                     Bu yardımı gösterir. / Shows this help.

Şifreler / Passwords:
  Şifreler komut satırında verilmez: komut satırını bu bilgisayardaki her hesap süreç listesinde
  görür. Standart girdiden ya da ortam değişkenlerinden okunur:
  Passwords are not given on the command line, which every local account sees in the process
  list. They are read from standard input or from environment variables:
    VELVORA_SIFRE       Yöneticinin şifresi. / The administrator's password.
    VELVORA_DB_SIFRE    Veri tabanı şifresi. / The database password.
  Yöneticinin şifresi hiçbir yoldan verilmezse üretilir ve bir kez yazdırılır.
  When the administrator's password is given in none of these ways, it is generated and printed once.
  Eski --sifre/--password ve --db-sifre/--db-password seçenekleri hâlâ çalışır, ama bir uyarı yazar.
  The old --sifre/--password and --db-sifre/--db-password options still work, with a warning.

Not: Araç veri tabanlarını yerel klasörde gömülü erişimle oluşturur. Sunucu kullanılacaksa
klasörü sunucuda oluşturun ve dosyaları firebird kullanıcısına verin.
Note: the tool creates the databases in a local folder with embedded access. For a server,
create the folder on the server and give the files to the firebird user.
)"_s;

// One line of standard input, without echo when it is a terminal. Lines are read in
// the order of the calls.
std::optional<QString> readSecretLine(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        err() << prompt << Qt::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    static QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err() << u'\n' << Qt::flush;
    }
    if (line.isNull())
        return std::nullopt;
    return line;
}

// Where a password comes from: the old option (seen by every local account while the
// tool runs, so it warns), standard input when asked, else the environment variable.
// nullopt when none of them gives one.
std::optional<QString> password(const QCommandLineParser &p, const QCommandLineOption &oldOption,
                                const QCommandLineOption &fromStdin, const char *variable,
                                const QString &prompt)
{
    if (p.isSet(oldOption)) {
        err() << u"Uyarı / Warning: --"_s << oldOption.names().constFirst()
              << u" ile verilen şifreyi bu bilgisayardaki her hesap süreç listesinde görebilir; standart "
                 "girdiyi ya da "_s
              << QLatin1StringView(variable)
              << u" değişkenini kullanın.\n  The password given on the command line is visible to every "
                 "local account in the process list; use standard input or "_s
              << QLatin1StringView(variable) << u".\n"_s << Qt::flush;
        return p.value(oldOption);
    }
    if (p.isSet(fromStdin)) {
        std::optional<QString> line = readSecretLine(prompt);
        if (!line)
            throw fb::Error(u"Standart girdiden şifre okunamadı. / No password on standard input."_s);
        return line;
    }
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velvora-kurulum"_s);

    QCommandLineParser p;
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
    const auto oPass = opt({u"sifre"_s, u"password"_s}, true);
    const auto oPassIn = opt({u"sifre-girdiden"_s, u"password-stdin"_s}, false);
    const auto oDemo = opt({u"ornek-veri"_s, u"demo"_s}, false);
    const auto oIni = opt({u"ayar-yaz"_s, u"write-settings"_s}, false);
    const auto oProg = opt({u"program-klasoru"_s, u"program-folder"_s}, true);
    const auto oDbUser = opt({u"db-kullanici"_s, u"db-user"_s}, true);
    const auto oDbPass = opt({u"db-sifre"_s, u"db-password"_s}, true);
    const auto oDbPassIn = opt({u"db-sifre-girdiden"_s, u"db-password-stdin"_s}, false);
    const auto oHelp = opt({u"h"_s, u"help"_s, u"yardim"_s}, false);

    if (!p.parse(app.arguments())) {
        err() << p.errorText() << u"\n\n"_s << kHelp;
        return 2;
    }
    if (p.isSet(oHelp)) {
        out() << kHelp;
        return 0;
    }
    if (!p.value(oFolder).trimmed().size()) {
        err() << u"Veri klasörü verilmedi. / No data folder given.\n\n"_s << kHelp;
        return 2;
    }

    kv::DataFolderSetup s;
    s.dataFolder = QDir(p.value(oFolder)).absolutePath();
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
        const std::optional<QString> admin = password(p, oPass, oPassIn, "VELVORA_SIFRE",
                                                      u"Yöneticinin şifresi / Administrator's password: "_s);
        s.dbPassword = password(p, oDbPass, oDbPassIn, "VELVORA_DB_SIFRE",
                                u"Veri tabanı şifresi / Database password: "_s)
                           .value_or(QString());
        generated = !admin;
        s.adminPassword = admin ? *admin : kv::PasswordHash::generate();
        s.demoData = p.isSet(oDemo);
        // The standard quotation template of the program's shipped layouts.
        s.layoutFolder = QDir(p.isSet(oProg) ? p.value(oProg) : QCoreApplication::applicationDirPath())
                             .absoluteFilePath(u"Rapor"_s);
        s.progress = [](const QString &line) { out() << line << u'\n' << Qt::flush; };
        const kv::DataFolderSetup::Result r = s.run();

        if (p.isSet(oIni)) {
            const QString prog = p.isSet(oProg) ? p.value(oProg) : QCoreApplication::applicationDirPath();
            const QString ayarlar = QDir(prog).absoluteFilePath(u"Ayarlar"_s);
            if (!QDir().mkpath(ayarlar))
                throw fb::Error(u"Ayarlar klasörü oluşturulamadı: %1"_s.arg(ayarlar));
            kv::DbSettings db;
            db.dataFolder = s.dataFolder;
            db.user = s.dbUser;
            db.password = s.dbPassword;
            const QString ini = ayarlar + u"/Db_Ayar.ini"_s;
            if (!db.save(ini))
                throw fb::Error(u"Ayar dosyası yazılamadı: %1"_s.arg(ini));
            out() << u"Ayar dosyası yazıldı: "_s << ini << u'\n';
        }

        out() << u"\nVeri klasörü hazır / Data folder ready: "_s << s.dataFolder << u'\n'
              << u"  Firma Kodu     : "_s << s.companyCode << u'\n'
              << u"  Kullanıcı Adı  : "_s << s.adminUser << u'\n';
        if (generated)
            out() << u"  Şifre          : "_s << s.adminPassword << u"  (üretildi; bir yere not edin / generated; note it down)\n"_s;
        out() << Qt::flush;
    } catch (const fb::Error &e) {
        err() << u"Hata / Error: "_s << QString::fromUtf8(e.what()) << u'\n';
        return 1;
    }
    return 0;
}
