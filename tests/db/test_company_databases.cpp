// Company databases of a data folder: created from the template, backed up, restored
// as a new company and dropped, in a local folder (embedded) and on the server.

#include "TestSupport.h"

#include "data/CompanyDatabases.h"
#include "data/DataFolderSetup.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

namespace cdb = kv::CompanyDatabases;

// Runs one query on a connection of its own and gives the first column of the first row, or an
// invalid QVariant when there is no row. The connection is local to the call, because a database
// with a connected user cannot be dropped later in the test.
QVariant first(const kv::DbSettings &s, const QString &dataYol, const QString &sql)
{
    fb::Attachment att;
    att.attach({s.databasePath(dataYol + u".FDB"_s), s.effectiveUser(), s.password});
    fb::Transaction tr(att);
    fb::Statement st(att, tr, sql);
    st.open();
    return st.fetch() ? st.value(0) : QVariant();
}

// A data folder with its template, local or on the server.
struct Folder
{
    kvtest::TempFolder tmp;
    kv::DbSettings settings;
    QString local; // the folder as this process sees it

    explicit Folder(bool server)
    {
        if (server) {
            // The random number keeps runs that share the server folder apart.
            local = kvtest::serverFolder() + u"/cdb_%1"_s.arg(QRandomGenerator::global()->generate());
            QDir().mkpath(local + u"/Bos_Data"_s);
            kvtest::shareWithServer(local);
            kvtest::shareWithServer(local + u"/Bos_Data"_s);
            // Builds host:path, or host/port:path when the port is not Firebird's default 3050.
            settings.dataFolder = kvtest::serverHost() + (kvtest::serverPort() == 3050 ? QString() : u"/%1"_s.arg(kvtest::serverPort())) + u':' + local;
            settings.password = qEnvironmentVariable("KV_TEST_SERVER_PASSWORD");
        } else {
            local = tmp.path();
            QDir().mkpath(local + u"/Bos_Data"_s);
            settings.dataFolder = local;
        }
        settings.user = u"SYSDBA"_s;
        // The template must lie at Bos_Data/DATA.FDB, where create() looks for it.
        const QString tpl = kvtest::makeCompanyDatabase(local + u"/Bos_Data"_s, u"DATA.FDB"_s);
        // Shared after it is made, since the file does not exist earlier.
        if (server)
            kvtest::shareWithServer(tpl);
    }
    ~Folder()
    {
        // A server folder lies outside tmp, so it is removed by hand.
        if (local != tmp.path())
            QDir(local).removeRecursively();
    }
    // Looks at the top level alone, so the template in Bos_Data is not counted. Sorting makes the
    // list comparable.
    QStringList databases() const { return QDir(local).entryList({u"*.FDB"_s}, QDir::Files, QDir::Name); }
};

void createTwoInOneSecond(Folder &f)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(14, 5, 33));
    const QString a = cdb::create(f.settings, now);
    const QString b = cdb::create(f.settings, now);
    // Named by the moment and a random tail: another workstation in the same second
    // does not pick the same name.
    for (const QString &name : {a, b})
        EXPECT_TRUE(QRegularExpression(u"^2026_14_05_33_[0-9a-z]{6}$"_s).match(name).hasMatch()) << name.toStdString();
    EXPECT_NE(a, b);
    for (const QString &name : {a, b}) {
        // Signed in to at once: the template's single settings row is there.
        EXPECT_EQ(first(f.settings, name, u"SELECT COUNT(*) FROM TANIMLAR"_s).toInt(), 1) << name.toStdString();
        EXPECT_TRUE(cdb::exists(f.settings, name));
    }
    QStringList both{a + u".FDB"_s, b + u".FDB"_s};
    both.sort();
    EXPECT_EQ(f.databases(), both);

    // Dropped only while nobody is connected.
    {
        fb::Attachment user;
        user.attach({f.settings.databasePath(a + u".FDB"_s), f.settings.effectiveUser(), f.settings.password});
        try {
            cdb::drop(f.settings, a);
            FAIL() << "dropped a database in use";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.message().startsWith(u"Bu firmanın veri tabanı şu anda kullanılıyor"_s))
                << e.message().toStdString();
        }
        EXPECT_TRUE(cdb::exists(f.settings, a));
    }
    cdb::drop(f.settings, a);
    EXPECT_FALSE(cdb::exists(f.settings, a));
    cdb::drop(f.settings, b);
}

TEST(CompanyDatabases, CreatedFromTheTemplateEmbedded)
{
    Folder f(false);
    createTwoInOneSecond(f);
}

TEST(CompanyDatabases, CreatedFromTheTemplateThroughTheServer)
{
    // Checked before Folder is built, because its constructor already makes folders for the
    // server.
    if (!kvtest::serverAvailable())
        GTEST_SKIP() << "no test server configured (./test.sh starts one)";
    Folder f(true);
    createTwoInOneSecond(f);
}

TEST(CompanyDatabases, AMissingTemplateCreatesNothing)
{
    Folder f(false);
    QFile::remove(f.local + u"/Bos_Data/DATA.FDB"_s);
    try {
        cdb::create(f.settings, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        FAIL() << "created a database without a template";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().startsWith(u"Boş veri tabanı şablonu bulunamadı"_s)) << e.message().toStdString();
    }
    // The failed creation must not leave a partly made database behind.
    EXPECT_TRUE(f.databases().isEmpty());
    // Names that are no plain file names are never used.
    EXPECT_THROW(cdb::exists(f.settings, u"../FIRMA"_s), fb::Error);
}

// A backup of a demo company restored as a new company holds the same quotations,
// lines and totals; a backup cut short is refused and leaves nothing.
TEST(CompanyDatabases, BackupRestoredAsANewCompany)
{
    kvtest::TempFolder tmp;
    kv::DataFolderSetup setup;
    setup.dataFolder = tmp.file(u"veri"_s);
    setup.adminPassword = u"Deneme-1234"_s;
    setup.demoData = true;
    setup.now = QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0));
    const kv::DataFolderSetup::Result r = setup.run();
    kv::DbSettings s;
    s.dataFolder = setup.dataFolder;
    s.user = u"SYSDBA"_s;

    QBuffer backup;
    backup.open(QIODevice::WriteOnly);
    qint64 reported = 0;
    ASSERT_TRUE(cdb::backup(s, r.dataYol, &backup, [&](qint64 b) {
        reported = b;
        return true;
    }));
    backup.close();
    EXPECT_EQ(reported, backup.data().size());

    backup.open(QIODevice::ReadOnly);
    const QString restored = cdb::restore(s, &backup, QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)), {});
    EXPECT_TRUE(restored.startsWith(u"2026_10_00_00_"_s)) << restored.toStdString();
    for (const QString &sql :
         {u"SELECT COUNT(*) FROM TEKLIF"_s, u"SELECT COUNT(*) FROM TEKLIF_SATIR"_s,
          u"SELECT CAST(SUM(GENEL_TOPLAM) * 100 AS BIGINT) FROM TEKLIF"_s,
          u"SELECT CAST(SUM(SATIR_TOPLAM) * 100 AS BIGINT) FROM TEKLIF_SATIR"_s, u"SELECT COUNT(*) FROM REHBER"_s}) {
        const QVariant before = first(s, r.dataYol, sql);
        EXPECT_GT(before.toLongLong(), 0) << sql.toStdString();
        EXPECT_EQ(first(s, restored, sql), before) << sql.toStdString();
    }

    // Cut short: refused in Turkish, and no new database.
    const QStringList before = QDir(setup.dataFolder).entryList({u"*.FDB"_s});
    QBuffer cut;
    cut.setData(backup.data().left(backup.data().size() / 3));
    cut.open(QIODevice::ReadOnly);
    try {
        cdb::restore(s, &cut, QDateTime(QDate(2026, 12, 15), QTime(11, 0, 0)), {});
        FAIL() << "a truncated backup was restored";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.message(), u"Yedek geri yüklenemedi; yedek dosyası bozuk ya da eksik olabilir."_s);
    }
    EXPECT_EQ(QDir(setup.dataFolder).entryList({u"*.FDB"_s}), before);

    // Stopped half way: nothing either.
    backup.seek(0);
    EXPECT_TRUE(cdb::restore(s, &backup, QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)),
                             [](qint64 b) { return b < 100000; })
                    .isEmpty());
    EXPECT_EQ(QDir(setup.dataFolder).entryList({u"*.FDB"_s}), before);
}

} // namespace
