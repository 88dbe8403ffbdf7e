// An office on a Firebird server, as the README's "Bir ofiste kurulum" sets it up: the
// setup tool creates the data folder through the server with the program's own database
// user, the program signs in as that user, saves a quotation that a second connection
// reads, and new companies and backups work with the owner's rights alone.

#include "AppFixture.h"
#include "TestSupport.h"

#include "app/giris.h"
#include "data/CompanyDatabases.h"
#include "data/DatabaseUser.h"
#include "data/UserAccounts.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/DocumentCommands.h"
#include "documents/TeklifKomutlari.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

kvtest::ToolRun tool(const QStringList &args, const QStringList &env)
{
    return kvtest::runTool(QStringLiteral(KV_KURULUM_EXE), args, env);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kUserBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

QString adminPassword() { return qEnvironmentVariable("KV_TEST_SERVER_PASSWORD"); }

} // namespace

class TestOfisKurulum : public QObject
{
    Q_OBJECT

    QString m_suffix = QString::number(QRandomGenerator::global()->generate(), 16).toUpper();
    QString m_user = u"VLVT_"_s + m_suffix; // one per run: reruns and parallel runs never meet
    QString m_admin = u"vlvy_"_s + m_suffix.toLower(); // the first administrator, a server user too
    QString m_ownerPassword = u"Sahip"_s + m_suffix + u"x1"_s;
    QString m_folder;                       // on the server, as the server sees it
    QTemporaryDir m_program;                // a workstation's program folder
    kv::DbSettings m_settings;              // what the tool wrote into Db_Ayar.ini, with the owner's password

    fb::ConnectionParams admin() const { return kvtest::server(m_folder + u"/FIRMA.FDB"_s); }
    fb::ConnectionParams owner(const QString &file) const
    {
        return {m_settings.databasePath(file), m_settings.user, m_settings.password};
    }
    bool userExists(const QString &name) const
    {
        fb::Attachment att;
        att.attach(admin());
        return kv::DatabaseUser::exists(att, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        m_folder = kvtest::makeServerFolder(u"ofis_"_s + m_suffix, true);
    }

    void cleanupTestCase()
    {
        if (m_folder.isEmpty())
            return;
        kv::ProgramFolder::setOverride(QString());
        if (kv::Frm_DataModule)
            kv::Frm_DataModule->disconnect();
        if (kv::Frm_DataModule_Firma)
            kv::Frm_DataModule_Firma->disconnect();
        if (QFile::exists(m_folder + u"/FIRMA.FDB"_s)) {
            fb::Attachment att;
            att.attach(admin());
            kv::DatabaseUser::drop(att, m_user);
            kv::UserAccounts::dropServerUser(att, m_user + u"_LISTE"_s);
            kv::UserAccounts::dropServerUser(att, m_admin);
        }
        QDir(m_folder).removeRecursively();
    }

    // The tool makes everything through the server; the settings name the program's own
    // user without a password, and no file it writes holds the administrator's password.
    void setupThroughTheServer()
    {
        const kvtest::ToolRun r = tool({u"--sunucu"_s, kvtest::serverArg(), u"--sunucu-klasor"_s, m_folder, u"--veritabani-kullanici"_s,
                            m_user.toLower(), u"--kullanici"_s, m_admin, u"--firma-kodu"_s, u"OFIS"_s,
                            u"--ornek-veri"_s, u"--program-klasoru"_s, m_program.path()},
                           {u"VELVORA_SUNUCU_SIFRE="_s + adminPassword(), u"VELVORA_SIFRE=Ofis-Sifre-1"_s,
                            u"VELVORA_DB_SIFRE="_s + m_ownerPassword});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY(!r.out.contains(adminPassword()));

        const QString ini = m_program.filePath(u"Ayarlar/Db_Ayar.ini"_s);
        QCOMPARE(QFileInfo(ini).permissions() & ~kUserBits, kOwnerOnly);
        m_settings = kv::DbSettings::load(ini);
        QCOMPARE(m_settings.dataFolder, kvtest::serverArg() + u':' + m_folder);
        QCOMPARE(m_settings.user, m_user);
        QVERIFY(m_settings.password.isEmpty());
        m_settings.password = m_ownerPassword; // entered when needed, kept nowhere
        QDirIterator files(m_program.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(adminPassword().toUtf8()), qPrintable(f.fileName()));
        }

        // Every database is the program user's own; the administrator's scratch database is gone.
        for (const QString &file : {u"FIRMA.FDB"_s, u"Bos_Data/DATA.FDB"_s})
            QCOMPARE(kvtest::firstValue(owner(file), u"SELECT MON$OWNER FROM MON$DATABASE"_s), m_user);
        const QString dataYol = kvtest::firstValue(owner(u"FIRMA.FDB"_s), u"SELECT DATA_YOL FROM FIRMA_TANIM"_s);
        QCOMPARE(kvtest::firstValue(owner(dataYol + u".FDB"_s), u"SELECT MON$OWNER FROM MON$DATABASE"_s), m_user);
        QCOMPARE(QDir(m_folder).entryList({u"*.FDB"_s}), (QStringList{dataYol + u".FDB"_s, u"FIRMA.FDB"_s}));

        // The owner's password opens the office's databases; it manages the server's users
        // only from the registry in role RDB$ADMIN, which this connection has not.
        const QString intruder = u"VLVS_"_s + m_suffix;
        fb::Attachment att;
        att.attach(owner(u"FIRMA.FDB"_s));
        fb::Transaction tr(att);
        fb::Statement st(att, tr, u"CREATE USER %1 PASSWORD 'Deneme123'"_s.arg(intruder));
        // User management takes effect at commit.
        QVERIFY_THROWS_EXCEPTION(fb::Error, {
            st.execute();
            tr.commit();
        });
        QVERIFY(!userExists(intruder));
    }

    // The sign-in window as the program's user; a quotation saved with its datasets is read
    // back by a second connection, with the amounts the server's triggers computed.
    void signInAndSaveAQuotation()
    {
        QVERIFY(!m_settings.user.isEmpty());
        kv::ProgramFolder::setOverride(m_program.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        {
            kv::TFrm_Giris giris;
            giris.openMainWindow = [] { return true; };
            giris.prepare();
            giris.companyCombo()->setEditText(u"OFIS"_s);
            giris.userEdit()->setText(m_admin);
            giris.passwordEdit()->setText(u"Ofis-Sifre-1"_s);
            giris.ok();
            QVERIFY2(giris.result() == QDialog::Accepted, qPrintable(dialogs.texts().join(u'\n')));
        }
        QVERIFY(kv::Frm_DataModule->isConnected());

        kv::Dataset *h = kv::Frm_DataModule->Tbl_Teklif;
        kv::Dataset *lines = kv::Frm_DataModule->Tbl_Teklif_Satir;
        kv::Dataset *stok = kv::Frm_DataModule->Tbl_Lkp_Stok;
        kv::Dataset *cari = kv::Frm_DataModule->Tbl_Lkp_Cari;
        stok->open();
        cari->open();
        QVERIFY(!stok->isEmpty() && !cari->isEmpty());
        // As "Teklif Ekle" starts one, then a line as the editor adds it.
        kv::documents::insertHeader(h, u"TEKLIF"_s, u"OFIS-1"_s, {u"PARA_BIRIMI"_s}, cari->value(u"ID"_s));
        h->setValue(u"REVIZYON"_s, 0);
        h->setValue(u"UYGULANAN_KUR"_s, 1.0);
        h->setValue(u"TEKLIF_SON_DURUM"_s, u"BEKLEMEDE"_s);
        h->post();
        kv::teklif::openDetails();
        lines->append();
        lines->setValue(u"TEKLIF_ID"_s, h->value(u"ID"_s));
        lines->setValue(u"STOK_KART_ID"_s, stok->value(u"ID"_s));
        lines->setValue(u"MIKTAR"_s, 3.0);
        lines->setValue(u"TARIH"_s, h->value(u"TARIH"_s));
        lines->setValue(u"TEKLIF_PARA_BIRIMI"_s, h->value(u"PARA_BIRIMI"_s));
        lines->setValue(u"TEKLIF_KUR"_s, 1.0);
        lines->post();
        kv::Frm_DataModule->IBTransaction.commitRetaining();

        // The currency, the number of lines and the total the triggers computed, as the
        // program's connection sees them and as a second connection reads them.
        const QString sql = u"SELECT T.PARA_BIRIMI || ' ' || COUNT(S.ID) || ' ' || CAST(T.GENEL_TOPLAM * 100 AS BIGINT) "
                            "FROM TEKLIF T JOIN TEKLIF_SATIR S ON S.TEKLIF_ID = T.ID WHERE T.EVRAK_NO = 'OFIS-1' "
                            "GROUP BY T.PARA_BIRIMI, T.GENEL_TOPLAM"_s;
        fb::Statement mine(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction, sql);
        mine.open();
        QVERIFY(mine.fetch());
        const QString own = mine.value(0).toString();
        mine.close();
        QVERIFY2(own.startsWith(u"TL 1 "_s) && !own.endsWith(u" 0"_s), qPrintable(own));
        const QString companyFile = kv::Frm_DataModule_Firma->Tbl_Firmalar->value(u"DATA_YOL"_s).toString() + u".FDB"_s;
        QCOMPARE(kvtest::firstValue(owner(companyFile), sql), own);
        kv::Frm_DataModule->disconnect();
        kv::Frm_DataModule_Firma->disconnect();
        kv::ProgramFolder::setOverride(QString());
    }

    // The company-definitions window's work and the nightly backup, as the owner: a new
    // company from the template, a backup, and the backup restored as a new company.
    void companiesAndBackupsWithTheOwnersRights()
    {
        QVERIFY(!m_settings.user.isEmpty());
        const QString made = kv::CompanyDatabases::create(m_settings, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(kvtest::firstValue(owner(made + u".FDB"_s), u"SELECT MON$OWNER FROM MON$DATABASE"_s), m_user);
        kv::CompanyDatabases::drop(m_settings, made);
        QVERIFY(!kv::CompanyDatabases::exists(m_settings, made));

        QTemporaryDir backups;
        const QString file = backups.filePath(u"OFIS.fbk"_s);
        const QStringList prog{u"--program-klasoru"_s, m_program.path()};
        // The workstation's settings hold no password: the owner's is given for the job.
        const QStringList ownerPassword{u"VELVORA_DB_SIFRE="_s + m_ownerPassword};
        kvtest::ToolRun r = tool(QStringList{u"--yedekle"_s, u"OFIS"_s, u"--dosya"_s, file} + prog, {});
        QCOMPARE(r.exitCode, 1);
        r = tool(QStringList{u"--yedekle"_s, u"OFIS"_s, u"--dosya"_s, file} + prog, ownerPassword);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        r = tool(QStringList{u"--geri-yukle"_s, file, u"--firma-kodu"_s, u"OFIS_ESKI"_s} + prog, ownerPassword);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        const QString restored = kvtest::firstValue(owner(u"FIRMA.FDB"_s),
                                            u"SELECT DATA_YOL FROM FIRMA_TANIM WHERE FIRMA_KODU = 'OFIS_ESKI'"_s);
        QVERIFY(!restored.isEmpty());
        QCOMPARE(kvtest::firstValue(owner(restored + u".FDB"_s),
                            u"SELECT COUNT(*) FROM TEKLIF WHERE EVRAK_NO = 'OFIS-1'"_s),
                 u"1"_s);
    }

    // What goes wrong says so and leaves no database and no user behind.
    void failuresLeaveNothing_data()
    {
        QTest::addColumn<bool>("folderReady");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("adminPass");
        QTest::addColumn<QString>("said");
        QTest::newRow("sunucuda klasör yok") << false << u"VLVU_"_s << adminPassword()
                                             << u"veri tabanı yazılamadı"_s;
        QTest::newRow("yanlış yönetici şifresi") << true << u"VLVP_"_s << u"yanlis-sifre"_s
                                                 << u"kullanıcı adını ya da şifreyi kabul etmedi"_s;
        QTest::newRow("kullanıcı var, şifresi verilmedi") << true << QString() << adminPassword()
                                                          << u"zaten var"_s;
        QTest::newRow("geçersiz kullanıcı adı") << true << u"VLV-"_s << adminPassword() << u"geçersiz"_s;
    }

    void failuresLeaveNothing()
    {
        QFETCH(bool, folderReady);
        QFETCH(QString, user);
        QFETCH(QString, adminPass);
        QFETCH(QString, said);
        // A new name per row, or the office's own user that already exists.
        const QString name = user.isEmpty() ? m_user : user + m_suffix;
        const QString folder = folderReady ? kvtest::makeServerFolder(u"hata_"_s + m_suffix, true)
                                           : kvtest::serverFolder() + u"/yok_"_s + m_suffix;
        QTemporaryDir program;
        const kvtest::ToolRun r = tool({u"--sunucu"_s, kvtest::serverArg(), u"--sunucu-klasor"_s, folder, u"--veritabani-kullanici"_s,
                            name, u"--kullanici"_s, m_admin + u"h"_s, u"--program-klasoru"_s, program.path()},
                           {u"VELVORA_SUNUCU_SIFRE="_s + adminPass, u"VELVORA_SIFRE=Ofis-Sifre-2"_s});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(said), qPrintable(r.out));
        QVERIFY(!QFileInfo::exists(program.filePath(u"Ayarlar/Db_Ayar.ini"_s)));
        if (folderReady) {
            QDirIterator left(folder, {u"*.FDB"_s}, QDir::Files, QDirIterator::Subdirectories);
            QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
            QDir(folder).removeRecursively();
        }
        if (name != m_user && !name.contains(u'-'))
            QVERIFY(!userExists(name));
        QVERIFY(!userExists(m_admin + u"h"_s));
    }
};

QTEST_MAIN(TestOfisKurulum)
#include "test_ofis_kurulum.moc"
