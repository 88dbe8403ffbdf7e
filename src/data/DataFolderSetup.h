#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace kv {

// Creates a data folder: the registry FIRMA.FDB with a first company and a first
// administrator, the empty template Bos_Data/DATA.FDB and the first company's
// database made from it; optionally demo master data. Existing databases are
// never overwritten. The folder is local (embedded access) or on a Firebird server
// ("host:/folder", "host/port:/folder"), where everything goes through the server:
// the folder and its Bos_Data/ must exist there, writable by the server.
struct DataFolderSetup
{
    QString dataFolder;
    // Who creates and then owns the databases. On a server, the program's own user.
    QString dbUser = QStringLiteral("SYSDBA");
    QString dbPassword;
    // On a server: its administrator, used for this run only. dbUser is created when it
    // does not exist (with dbPassword, or a generated one when that is empty) and may
    // create databases from then on; an existing dbUser needs dbPassword. Without an
    // administrator's password dbUser must already exist and may create databases.
    QString serverAdminUser = QStringLiteral("SYSDBA");
    QString serverAdminPassword;
    // On a server (which then needs the administrator's password): every program user
    // is a server user of his own, the first administrator (adminUser, adminPassword)
    // included; the owner may manage them, a list account reads the company list, and
    // the settings need no password. Off: everybody connects as dbUser (older offices).
    bool perUserAccounts = true;
    QString companyCode = QStringLiteral("MERKEZ");
    QString companyTitle = QStringLiteral("Örnek Ticaret A.Ş.");
    QString adminUser = QStringLiteral("yonetici");
    QString adminFullName = QStringLiteral("Sistem Yöneticisi");
    QString adminPassword;        // required
    bool demoData = false;
    // The program's shipped layouts: new companies get the standard quotation template.
    QString layoutFolder;
    QDateTime now = QDateTime::currentDateTime();
    std::function<void(const QString &)> progress; // optional: one line per step

    struct Result
    {
        QString registryPath;
        QString templatePath;
        QString companyPath;
        QString dataYol;
        // The credentials the program connects with (the generated password included).
        QString dbUser;
        QString dbPassword;
        bool dbUserCreated = false;
        // Each user signs in as himself; listUser reads the company list.
        bool perUserAccounts = false;
        QString listUser;
    };

    // Optional: called with the result once everything is made (the setup tool writes
    // the settings file here); when it throws, everything is undone as for a failure.
    std::function<void(const Result &)> lastStep;

    // Throws fb::Error with a Turkish message (and the server's text) on failure;
    // databases created before the failure are removed again, and so is a user it created.
    Result run() const;

    // Creates an empty company database at path from the built-in scripts.
    // SABLON rows "Standart Teklif" for quotations and "Standart Sipariş" for orders, pointing
    // at layoutFolder/Standart_Teklif.fr3 and Standart_Siparis.fr3.
    static void registerStandardTemplate(const QString &companyPath, const QString &user, const QString &password,
                                         const QString &layoutFolder);
    static void createCompanyDatabase(const QString &path, const QString &user, const QString &password);
    static void createRegistryDatabase(const QString &path, const QString &user, const QString &password);
    // Adds customer and product groups, customers, products, some rates
    // and a few dozen quotations with lines, computed by the database's own triggers.
    // The demo company's address, telephone, tax number and logo (registry and settings).
    static void addDemoCompanyDetails(const QString &registryPath, const QString &companyPath, const QString &user,
                                      const QString &password);
    static void addDemoData(const QString &companyPath, const QString &user, const QString &password,
                            const QString &representative = QStringLiteral("Sistem Yöneticisi"),
                            int customers = 300, int products = 300, int quotations = 40);
};

} // namespace kv
