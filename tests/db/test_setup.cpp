// The setup tool's work: a data folder with registry, template and first company.

#include "TestSupport.h"

#include "data/DataFolderSetup.h"
#include "data/PasswordHash.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Qt also reports the rights of the current user, so a file with mode 0600 gives ReadUser and
// WriteUser besides the two owner bits. Tests mask these out with ~kUserBits; what is left must
// equal kOwnerOnly, which fails as soon as a group or other bit is set.
constexpr QFileDevice::Permissions kUserBits =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// Returns a setup that is filled in but not run, so that each test can change a field first. The
// fixed time makes the start of the company database name predictable.
kv::DataFolderSetup setupIn(const QString &folder)
{
    kv::DataFolderSetup s;
    s.dataFolder = folder;
    s.adminPassword = u"Gizli-Şifre-1"_s;
    s.now = QDateTime(QDate(2024, 5, 6), QTime(14, 5, 33));
    return s;
}

TEST(Setup, CreatesRegistryTemplateAndFirstCompany)
{
    kvtest::TempFolder tmp;
    const QString folder = tmp.file(u"veri"_s);
    kv::DataFolderSetup s = setupIn(folder);
    s.demoData = true;
    s.layoutFolder = tmp.file(u"program/Rapor"_s);
    const kv::DataFolderSetup::Result r = s.run();
    // The name is built from the fixed time in setupIn: 2024, hour 14, then 05, and second 33. The
    // day, 6, does not appear. The six characters at the end differ from run to run, so only their
    // form is checked.
    EXPECT_TRUE(QRegularExpression(u"^2024_14_05_33_[0-9a-z]{6}$"_s).match(r.dataYol).hasMatch())
        << r.dataYol.toStdString();
    EXPECT_TRUE(QFile::exists(folder + u"/FIRMA.FDB"_s));
    EXPECT_TRUE(QFile::exists(folder + u"/Bos_Data/DATA.FDB"_s));
    EXPECT_TRUE(QFile::exists(folder + u'/' + r.dataYol + u".FDB"_s));

    // Sign-in data as the program reads it.
    kv::TFrm_DataModule_Firma reg;
    // Only the folder is set. The user stays empty, for which effectiveUser() gives SYSDBA.
    kv::DbSettings db;
    db.dataFolder = folder;
    reg.connectTo(db);
    EXPECT_EQ(reg.companyCodes(), QStringList{u"MERKEZ"_s});
    reg.Tbl_Kullanicilar->open();
    // An assertion that stops the test, because the value() calls below need a current row to read
    // from.
    ASSERT_EQ(reg.Tbl_Kullanicilar->rowCount(), 1);
    EXPECT_EQ(reg.Tbl_Kullanicilar->value(u"YONETICI"_s).toString(), u"True"_s);
    const QString stored = reg.Tbl_Kullanicilar->value(u"SIFRE"_s).toString();
    EXPECT_TRUE(kv::PasswordHash::isHash(stored)); // never the password itself
    EXPECT_TRUE(kv::PasswordHash::verify(stored, u"Gizli-Şifre-1"_s));
    // Differs from the real password only in the case of G and Ş, so the check must be
    // case-sensitive for a letter outside ASCII too.
    EXPECT_FALSE(kv::PasswordHash::verify(stored, u"gizli-şifre-1"_s));

    // The company database opens by DATA_YOL and holds the demo data; the template stays empty.
    kv::TFrm_DataModule dm;
    // This test does not open Tbl_Firmalar itself: the row read here was loaded by the earlier
    // calls on reg, so they must come first.
    dm.connectTo(db, reg.Tbl_Firmalar->value(u"DATA_YOL"_s).toString());
    dm.Tbl_Lkp_Cari->open();
    dm.Tbl_Lkp_Stok->open();
    EXPECT_GE(dm.Tbl_Lkp_Cari->rowCount(), 300);
    EXPECT_GE(dm.Tbl_Lkp_Stok->rowCount(), 300);
    // A set keeps each currency once, so its size is the number of different currencies among the
    // stock rows, not the number of rows.
    QSet<QString> currencies;
    for (int r2 = 0; r2 < dm.Tbl_Lkp_Stok->rowCount(); ++r2)
        currencies.insert(dm.Tbl_Lkp_Stok->valueAt(r2, dm.Tbl_Lkp_Stok->fieldIndex(u"SATIS_FIYAT_DOVIZ"_s)).toString());
    EXPECT_GE(currencies.size(), 3);
    // Demo quotations in several statuses, computed by the database.
    dm.Tbl_Teklif_Liste->open();
    // Stops here when there are too few rows; with none, the loop below would check no total at
    // all.
    ASSERT_GE(dm.Tbl_Teklif_Liste->rowCount(), 20);
    QSet<QString> statuses;
    for (int q = 0; q < dm.Tbl_Teklif_Liste->rowCount(); ++q) {
        statuses.insert(dm.Tbl_Teklif_Liste->valueAt(q, dm.Tbl_Teklif_Liste->fieldIndex(u"TEKLIF_SON_DURUM"_s)).toString());
        EXPECT_GT(dm.Tbl_Teklif_Liste->valueAt(q, dm.Tbl_Teklif_Liste->fieldIndex(u"GENEL_TOPLAM"_s)).toDouble(), 0);
    }
    EXPECT_GE(statuses.size(), 4);
    // The same module is used again for the template, so it lets go of the company database first.
    // connectToPath then takes ready connection parameters instead of settings and a DATA_YOL.
    dm.disconnect();
    dm.connectToPath(kvtest::embedded(folder + u"/Bos_Data/DATA.FDB"_s));
    dm.Tbl_Lkp_Cari->open();
    EXPECT_TRUE(dm.Tbl_Lkp_Cari->isEmpty());
    dm.Tbl_Tanimlar->open();
    // The template is empty of customers, but it does hold the one Tbl_Tanimlar row.
    EXPECT_EQ(dm.Tbl_Tanimlar->rowCount(), 1);
    // Every company made from the template starts with the standard quotation and order templates.
    dm.Tbl_Sablon->open();
    ASSERT_EQ(dm.Tbl_Sablon->rowCount(), 2);
    QStringList templates;
    // Each row becomes one string, such as "1|Standart Teklif|<path>", so one comparison covers
    // three columns. Sorting afterwards makes the result independent of the order in which the
    // dataset returns the rows.
    for (int r = 0; r < 2; ++r) {
        dm.Tbl_Sablon->setCurrentRow(r);
        templates << dm.Tbl_Sablon->value(u"ISLEM_YERI"_s).toString() + u'|' +
                         dm.Tbl_Sablon->value(u"ACIKLAMA"_s).toString() + u'|' +
                         dm.Tbl_Sablon->value(u"DOSYA_YOLU"_s).toString();
    }
    templates.sort();
    EXPECT_EQ(templates, (QStringList{u"1|Standart Teklif|"_s + tmp.file(u"program/Rapor/Standart_Teklif.fr3"_s),
                                      u"2|Standart Sipariş|"_s + tmp.file(u"program/Rapor/Standart_Siparis.fr3"_s)}));
    // Reads from the row that the loop left current, the last one.
    EXPECT_EQ(dm.Tbl_Sablon->value(u"SORGU_GRUP"_s).toInt(), 0);
}

// Runs the setup twice on one folder. The second run must throw an error naming FIRMA.FDB, and
// must leave neither a changed registry nor a company database of its own.
TEST(Setup, RefusesToOverwriteAndLeavesEverythingAsItWas)
{
    kvtest::TempFolder tmp;
    const QString folder = tmp.file(u"veri"_s);
    setupIn(folder).run();
    const QFileInfo before(folder + u"/FIRMA.FDB"_s);
    // Size and time are taken now, before the second run. QFileInfo caches what it has read, so
    // the later check makes a new object instead of asking this one again.
    const qint64 size = before.size();
    const QDateTime mtime = before.lastModified();

    kv::DataFolderSetup again = setupIn(folder);
    // Moves second 33 to 43, so anything the second run left behind would start with
    // 2024_14_05_43, the pattern searched for at the end.
    again.now = again.now.addSecs(10); // a different company name, but FIRMA.FDB exists
    try {
        again.run();
        FAIL() << "overwrote an existing data folder";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(u"FIRMA.FDB"_s)) << e.message().toStdString();
    }
    const QFileInfo after(folder + u"/FIRMA.FDB"_s);
    EXPECT_EQ(after.size(), size);
    EXPECT_EQ(after.lastModified(), mtime);
    EXPECT_TRUE(QDir(folder).entryList({u"2024_14_05_43*"_s}).isEmpty());
}

TEST(Setup, RejectsMissingPasswordAndCreatesNothing)
{
    kvtest::TempFolder tmp;
    const QString folder = tmp.file(u"veri"_s);
    kv::DataFolderSetup s = setupIn(folder);
    s.adminPassword.clear();
    EXPECT_THROW(s.run(), fb::Error);
    // The folder itself must be absent, not merely empty: the password has to be checked before
    // the first directory is made.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Connecting must not create what it does not find. This is tried for the registry with a missing
// folder, for an empty setting, and for a company whose file is missing from an existing folder.
TEST(Setup, WrongDataFolderFailsWithTheDatabaseMessageAndCreatesNothing)
{
    kvtest::TempFolder tmp;
    const QString folder = tmp.file(u"olmayan klasör"_s);
    kv::TFrm_DataModule_Firma reg;
    kv::DbSettings db;
    db.dataFolder = folder;
    try {
        reg.connectTo(db);
        FAIL() << "opened a registry that does not exist";
    } catch (const fb::Error &e) {
        // Only the presence of a message is checked, since its wording comes from the database.
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(reg.isConnected());
    EXPECT_FALSE(QFileInfo::exists(folder));

    // An empty setting gives "/FIRMA.FDB", which fails the same way.
    EXPECT_THROW(reg.connectTo(kv::DbSettings{}), fb::Error);

    // A company whose database file is missing leaves the company connection closed.
    kv::TFrm_DataModule dm;
    // This folder exists, unlike the one above, so the failure comes from the missing company file
    // and not from the path to it.
    db.dataFolder = tmp.path();
    EXPECT_THROW(dm.connectTo(db, u"2024_00_00_00"_s), fb::Error);
    EXPECT_FALSE(dm.isConnected());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(u"2024_00_00_00.FDB"_s)));
}

TEST(Setup, DbSettingsReadTheConnectionKeys)
{
    kvtest::TempFolder tmp;
    const QString ini = tmp.file(u"Db_Ayar.ini"_s);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The C++ text "\\\r\n" puts a single backslash at the end of the folder line. The reader must
    // keep it as part of the value and not join the next line to it, or the user key would be
    // swallowed.
    f.write("[DB_YOL]\r\nVeri Tabani Yol=sunucu:/veri/Kavrin\\\r\nVeri Tabani Kullanici=SYSDBA\r\n"
            "Veri Tabani Sifre=gizli\r\n");
    f.close();
    const kv::DbSettings s = kv::DbSettings::load(ini);
    EXPECT_EQ(s.dataFolder, u"sunucu:/veri/Kavrin\\"_s);
    EXPECT_EQ(s.password, u"gizli"_s);
    // databasePath drops the backslash at the end and joins with a slash: "sunucu:/veri/Kavrin\"
    // and "FIRMA.FDB" give "sunucu:/veri/Kavrin/FIRMA.FDB".
    EXPECT_EQ(s.databasePath(u"FIRMA.FDB"_s), u"sunucu:/veri/Kavrin/FIRMA.FDB"_s);
    // A missing settings file is no exception here; it gives settings with an empty folder.
    EXPECT_EQ(kv::DbSettings::load(tmp.file(u"yok.ini"_s)).dataFolder, QString());
    EXPECT_EQ(kv::DbSettings{}.effectiveUser(), u"SYSDBA"_s);
}

TEST(Setup, DbSettingsAreWrittenForTheOwnerAloneAndAnOversizedFileIsNotRead)
{
    kvtest::TempFolder tmp;
    const QString ini = tmp.file(u"Db_Ayar.ini"_s);
    kv::DbSettings s;
    s.dataFolder = u"/srv/veri"_s;
    s.password = u"gizli"_s;
    ASSERT_TRUE(s.save(ini));
    EXPECT_EQ(QFileInfo(ini).permissions() & ~kUserBits, kOwnerOnly);
    EXPECT_TRUE(kv::DbSettings::load(ini).error.isEmpty());

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appending maxFileSize bytes to a file that already has content takes it over the limit by
    // the length of that content. The valid keys still stand at the start, so the empty fields
    // below show that the file is refused as a whole and not read up to the limit.
    f.write(QByteArray(kv::IniSnapshot::maxFileSize, ';'));
    f.close();
    const kv::DbSettings big = kv::DbSettings::load(ini);
    EXPECT_TRUE(big.error.contains(ini)) << big.error.toStdString();
    EXPECT_EQ(big.dataFolder, QString());
    EXPECT_EQ(big.password, QString());
}

// The setup tool, run as a user runs it: passwords never need the command line.
struct ToolCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores, and must be unique in the list.
    const char *name;
    QStringList args;
    // One password per line, the administrator's first and the database password second. Empty
    // means that the tool meets the end of input at once.
    QByteArray input; // standard input
    QStringList env;  // NAME=value
    int exitCode;
    QString adminPassword; // what the administrator signs in with; empty: nothing is created
    QString dbPassword;    // what Db_Ayar.ini holds
    bool warns;            // stderr says that others see a password on the command line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ToolCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ToolCase &c, std::ostream *os)
{
    *os << c.name;
}

// An empty fixture that only carries the parameter. The plain TEST(SetupTool, ...) tests below do
// not use this class; they form the suite "SetupTool", while these cases run as
// "Sources/SetupTool".
class SetupTool : public ::testing::TestWithParam<ToolCase>
{
};

TEST_P(SetupTool, TakesPasswordsFromStandardInputOrTheEnvironment)
{
    const ToolCase &c = GetParam();
    kvtest::TempFolder tmp;
    const QString folder = tmp.file(u"veri"_s);
    const QString program = tmp.file(u"program"_s);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passwords set in the shell that runs the tests must not reach the tool, or the case with
    // nothing on standard input would find one and succeed.
    env.remove(u"VELVORA_SIFRE"_s);
    env.remove(u"VELVORA_DB_SIFRE"_s);
    // Splits at the first equals sign only: the name is section 0, and the value is everything
    // from section 1 on, so a value may contain further equals signs.
    for (const QString &pair : c.env)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KV_KURULUM_EXE),
               QStringList{u"--veri-klasoru"_s, folder, u"--ayar-yaz"_s, u"--program-klasoru"_s, program} +
                   c.args);
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(c.input);
    // Sends the end of input. Without it a tool that reads passwords from standard input could
    // wait for more until the time limit below.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    ASSERT_EQ(tool.exitCode(), c.exitCode) << out.toStdString() << err.toStdString();
    // Compared in both directions: the refused options must give the warning, and the other cases
    // must not.
    EXPECT_EQ(err.contains(u"süreç listesinde"_s), c.warns) << err.toStdString();
    // Cases that expect a failure end here, after checking that no registry was made; there is no
    // settings file to look into.
    if (c.adminPassword.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(folder + u"/FIRMA.FDB"_s));
        return;
    }
    EXPECT_FALSE(out.contains(c.adminPassword)); // a given password is never echoed
    const QString ini = program + u"/Ayarlar/Db_Ayar.ini"_s;
    EXPECT_EQ(QFileInfo(ini).permissions() & ~kUserBits, kOwnerOnly);
    EXPECT_EQ(kv::DbSettings::load(ini).password, c.dbPassword);

    kv::TFrm_DataModule_Firma reg;
    // Connects with the file the tool wrote, so the folder stored there is tested along with the
    // password.
    reg.connectTo(kv::DbSettings::load(ini));
    reg.Tbl_Kullanicilar->open();
    EXPECT_TRUE(
        kv::PasswordHash::verify(reg.Tbl_Kullanicilar->value(u"SIFRE"_s).toString(), c.adminPassword));
}

// The exit codes tell two failures apart: 2 for an option that is refused, 1 for a password that
// was asked for but not given. The refused options come once as two arguments and once joined by
// an equals sign.
INSTANTIATE_TEST_SUITE_P(
    Sources, SetupTool,
    ::testing::Values(
        ToolCase{"StandardInput", {u"--sifre-girdiden"_s, u"--db-sifre-girdiden"_s},
                 "Girdi-Şifre-1\nDb-Girdi\n", {}, 0, u"Girdi-Şifre-1"_s, u"Db-Girdi"_s, false},
        ToolCase{"Environment", {}, {}, {u"VELVORA_SIFRE=Ortam-Şifre-2"_s, u"VELVORA_DB_SIFRE=Db-Ortam"_s},
                 0, u"Ortam-Şifre-2"_s, u"Db-Ortam"_s, false},
        // Gone: refused before anything is made, saying why.
        ToolCase{"OldPasswordOptionIsRefused", {u"--sifre"_s, u"Eski-Şifre-3"_s}, {}, {}, 2, {}, {}, true},
        ToolCase{"OldDatabasePasswordOptionIsRefused", {u"--db-sifre=Db-Eski"_s}, {}, {}, 2, {}, {}, true},
        ToolCase{"NothingOnStandardInput", {u"--sifre-girdiden"_s}, {}, {}, 1, {}, {}, false}),
    [](const ::testing::TestParamInfo<ToolCase> &info) { return std::string(info.param.name); });

// A second run never silently replaces the settings file (it may hold the only copy of
// a generated password): refused before anything is made, unless asked for. When the
// settings cannot be written, the data folder it made is taken away again.
TEST(SetupTool, KeepsAnExistingSettingsFileAndUndoesAFailedOne)
{
    kvtest::TempFolder tmp;
    const QString program = tmp.file(u"program"_s);
    const QString ini = program + u"/Ayarlar/Db_Ayar.ini"_s;
    // Runs the tool once for the given data folder and returns its exit code and error output. The
    // administrator password comes from the environment, so nothing has to be written to the tool.
    const auto run = [&](const QString &folder, const QStringList &more) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VELVORA_SIFRE"_s, u"Ayar-Şifre-1"_s);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(KV_KURULUM_EXE),
                   QStringList{u"--veri-klasoru"_s, folder, u"--ayar-yaz"_s, u"--program-klasoru"_s, program} + more);
        EXPECT_TRUE(tool.waitForFinished(120000));
        return qMakePair(tool.exitCode(), QString::fromUtf8(tool.readAllStandardError()));
    };
    // Loads the file again on each call, so it shows what the latest run left there.
    const auto settingsFolder = [&] { return kv::DbSettings::load(ini).dataFolder; };

    ASSERT_EQ(run(tmp.file(u"birinci"_s), {}).first, 0);
    ASSERT_EQ(settingsFolder(), tmp.file(u"birinci"_s));
    const auto [refused, said] = run(tmp.file(u"ikinci"_s), {});
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(said.contains(u"Ayar dosyası zaten var: %1"_s.arg(ini)) && said.contains(u"--ayar-uzerine-yaz"_s))
        << said.toStdString();
    // The refusal must come before the data folder is made.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(u"ikinci"_s)));
    EXPECT_EQ(settingsFolder(), tmp.file(u"birinci"_s));

    ASSERT_EQ(run(tmp.file(u"ikinci"_s), {u"--ayar-uzerine-yaz"_s}).first, 0);
    EXPECT_EQ(settingsFolder(), tmp.file(u"ikinci"_s));
    EXPECT_EQ(QFileInfo(ini).permissions() & ~kUserBits, kOwnerOnly);
    // Hidden files are listed too, so a temporary file left beside the settings would be noticed.
    EXPECT_EQ(QDir(program + u"/Ayarlar"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"Db_Ayar.ini"_s});

    // Where the file should go stands a folder: nothing of this run stays.
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(ini));
    // Asks for overwriting, so the run gets past the refusal with code 2 and fails with code 1
    // when it writes the file.
    const auto [failed, why] = run(tmp.file(u"ucuncu"_s), {u"--ayar-uzerine-yaz"_s});
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(why.contains(u"Ayar dosyası yazılamadı: %1"_s.arg(ini))) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.file(u"ucuncu"_s)));
    // The filter leaves out directories, so the folder named Db_Ayar.ini does not appear and the
    // list must be empty.
    EXPECT_EQ(QDir(program + u"/Ayarlar"_s).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A settings folder that cannot be made at all: the same.
    QDir(program + u"/Ayarlar"_s).removeRecursively();
    // A plain file now has the name of the settings folder, so neither the folder nor a file in it
    // can be made. No settings file exists either, hence code 1 without the overwrite option.
    QFile blocker(program + u"/Ayarlar"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(run(tmp.file(u"dorduncu"_s), {}).first, 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.file(u"dorduncu"_s)));
}

// The programs that take passwords never leave them in a core file: core dumps are
// off for good (the hard limit too) while they wait for the password.
TEST(SetupTool, ProgramsHoldingPasswordsWriteNoCoreFile)
{
    kvtest::TempFolder tmp;
    const struct
    {
        const char *name;
        QString program;
        QStringList args;
    } programs[] = {
        {"velvora-kurulum", QStringLiteral(KV_KURULUM_EXE), {u"--veri-klasoru"_s, tmp.file(u"veri"_s), u"--sifre-girdiden"_s}},
        {"velvora", QStringLiteral(KV_VELVORA_EXE),
         {u"--yazdir-pdf"_s, u"000001"_s, tmp.file(u"t.pdf"_s), u"--firma"_s, u"A"_s, u"--kullanici"_s, u"b"_s,
          u"--sifre-girdiden"_s}},
    };
    for (const auto &p : programs) {
        SCOPED_TRACE(p.name);
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the program with a user interface start on a machine without a display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // With a password in the environment the programs might not wait for input, and there
        // would be no time to look at their limits.
        env.remove(u"VELVORA_SIFRE"_s);
        proc.setProcessEnvironment(env);
        proc.start(p.program, p.args);
        ASSERT_TRUE(proc.waitForStarted());
        QString core;
        // Polls because a process starts with inherited limits and lowers them itself a little
        // later. 200 rounds of 50 ms give it about 10 seconds; the loop ends early when the
        // process does.
        for (int i = 0; i < 200 && proc.state() == QProcess::Running; ++i) {
            QFile limits(u"/proc/%1/limits"_s.arg(proc.processId()));
            if (limits.open(QIODevice::ReadOnly))
                for (const QString &line : QString::fromLatin1(limits.readAll()).split(u'\n'))
                    if (line.startsWith(u"Max core file size"_s))
                        core = line.simplified();
            // The two zeros are the soft and the hard limit; simplified() has reduced the column
            // padding to single spaces.
            if (core == u"Max core file size 0 0 bytes"_s)
                break;
            QThread::msleep(50);
        }
        EXPECT_EQ(core, u"Max core file size 0 0 bytes"_s);
        proc.closeWriteChannel(); // no password: it ends
        EXPECT_TRUE(proc.waitForFinished(30000));
    }
}

// The nightly job: a company backed up by its code and restored as a new company,
// which the registry lists with the same quotations; bad input creates nothing.
TEST(SetupTool, BacksUpAndRestoresACompany)
{
    kvtest::TempFolder tmp;
    const QString folder = tmp.file(u"veri"_s);
    const QString program = tmp.file(u"program"_s);
    // Runs the tool, checks the exit code itself and returns the error output for checks on the
    // message. The program folder is added to each call so that later runs find the settings
    // written by the first.
    const auto run = [&](const QStringList &args, int expected) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VELVORA_SIFRE"_s, u"Yedek-Şifre-1"_s);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(KV_KURULUM_EXE), args + QStringList{u"--program-klasoru"_s, program});
        EXPECT_TRUE(tool.waitForFinished(180000));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), expected) << err.toStdString();
        return err;
    };
    run({u"--veri-klasoru"_s, folder, u"--ornek-veri"_s, u"--ayar-yaz"_s}, 0);
    const kv::DbSettings db = kv::DbSettings::load(program + u"/Ayarlar/Db_Ayar.ini"_s);
    // Maps company code to DATA_YOL over a new connection each time, so rows added by a tool run
    // in between are seen.
    const auto companies = [&] {
        kv::TFrm_DataModule_Firma reg;
        reg.connectTo(db);
        reg.Tbl_Firma_Tanim->open();
        QMap<QString, QString> byCode;
        kv::Dataset *ds = reg.Tbl_Firma_Tanim;
        for (int row = 0; row < ds->rowCount(); ++row)
            byCode.insert(ds->valueAt(row, ds->fieldIndex(u"FIRMA_KODU"_s)).toString(),
                          ds->valueAt(row, ds->fieldIndex(u"DATA_YOL"_s)).toString());
        return byCode;
    };
    // Sums up a company database in three values: number of quotations, their total, and number of
    // lines. The total is compared as a whole number of hundredths, 1234.56 as 123456, so the text
    // does not depend on how decimals are formatted.
    const auto quotations = [&](const QString &dataYol) {
        fb::Attachment att;
        att.attach({db.databasePath(dataYol + u".FDB"_s), db.effectiveUser(), db.password});
        fb::Transaction tr(att);
        fb::Statement st(att, tr,
                         u"SELECT COUNT(*), CAST(SUM(GENEL_TOPLAM) * 100 AS BIGINT), "
                         "(SELECT COUNT(*) FROM TEKLIF_SATIR) FROM TEKLIF"_s);
        st.open();
        EXPECT_TRUE(st.fetch());
        return QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString()};
    };
    const QString backup = tmp.file(u"yedek/MERKEZ.fbk"_s);
    QDir().mkpath(tmp.file(u"yedek"_s));

    EXPECT_TRUE(run({u"--yedekle"_s, u"YOK"_s, u"--dosya"_s, backup}, 1).contains(u"kodlu bir firma bulunamadı"_s));
    EXPECT_FALSE(QFileInfo::exists(backup));
    run({u"--yedekle"_s, u"MERKEZ"_s, u"--dosya"_s, backup}, 0);
    EXPECT_EQ(QFileInfo(backup).permissions() & ~kUserBits, kOwnerOnly);

    // A cut backup: refused, no company row and no database.
    const QString cut = tmp.file(u"yedek/kesik.fbk"_s);
    {
        // The block closes both files before the tool runs, so the half-length copy is completely
        // on disk by then.
        QFile in(backup), out(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    const QStringList databases = QDir(folder).entryList({u"*.FDB"_s});
    EXPECT_TRUE(run({u"--geri-yukle"_s, cut}, 1).contains(u"bozuk ya da eksik"_s));
    EXPECT_EQ(QDir(folder).entryList({u"*.FDB"_s}), databases);
    EXPECT_EQ(companies().size(), 1);

    run({u"--geri-yukle"_s, backup, u"--firma-kodu"_s, u"KOPYA"_s}, 0);
    const auto after = companies();
    ASSERT_TRUE(after.contains(u"KOPYA"_s));
    // Different DATA_YOL values show that the copy has a database of its own and is not a second
    // row for the first one.
    EXPECT_NE(after.value(u"KOPYA"_s), after.value(u"MERKEZ"_s));
    const QStringList original = quotations(after.value(u"MERKEZ"_s));
    // Guards the comparison below, which two databases without quotations would also pass.
    EXPECT_NE(original.value(0), u"0"_s);
    EXPECT_EQ(quotations(after.value(u"KOPYA"_s)), original);
}

} // namespace
