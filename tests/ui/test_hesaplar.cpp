// An office on the Firebird server where every program user is a server user of his own:
// what the setup tool writes, what the users window does on the server, what an ordinary
// user can and cannot do with the standard client (isql-fb) and his own credentials, what
// an administrator can, and an older office moved over by the setup tool signing in.
// Every server user of a run starts with one prefix and is dropped at the end.

#include "TestSupport.h"

#include "app/Kullanici.h"
#include "app/YazdirPdf.h"
#include "app/giris.h"
#include "data/CompanySchema.h"
#include "data/DataFolderSetup.h"
#include "data/DatabaseUser.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/SchemaScript.h"
#include "data/UserAccounts.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets up an office with the setup tool and then works in it through three doors: the program's
// own sign-in and users windows, the command line print, and isql-fb. Results are mostly read back
// over a separate connection of the database owner, so a window's own view is not taken as proof.
// signIn fills the shared data modules kv::Frm_DataModule and kv::Frm_DataModule_Firma,
// companyValue asks over them, and signOut closes both before someone else signs in. The tests
// build on one another: the clerk made in the users window, his changed password and the quotation
// KH-1 are used by later ones.
kvtest::ToolRun tool(const QStringList &args, const QStringList &env)
{
    return kvtest::runTool(QStringLiteral(KV_KURULUM_EXE), args, env);
}

// Comes from the environment and is empty when the variable is not set. It is handed to the setup
// tool and also searched for in the settings file.
QString serverPassword() { return qEnvironmentVariable("KV_TEST_SERVER_PASSWORD"); }

// The standard client with a user's own credentials: what it printed, errors included.
// An empty database means none: the script attaches or creates one itself.
QString isql(const QString &database, const QString &user, const QString &password, const QString &role,
             const QString &script)
{
    // The UTF8 character set matters because scripts and refusals contain Turkish letters, and the
    // output is decoded as UTF-8 below.
    QStringList args{u"-q"_s, u"-ch"_s, u"UTF8"_s, u"-user"_s, user, u"-password"_s, password};
    // An empty role leaves the option out, which is how a test connects without any role.
    if (!role.isEmpty())
        args << u"-role"_s << role;
    if (!database.isEmpty())
        args << database;
    QProcess p;
    // Errors go to the error channel; merging puts them in the same text as the results, where the
    // tests look for the refusal.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"isql-fb"_s, args);
    p.write(script.toUtf8());
    // The end of input makes isql-fb leave after the last statement. Without it the client would
    // wait for more until the time limit.
    p.closeWriteChannel();
    // Also taken when the program could not be started. The text then appears in the failure
    // message of checks that print the output.
    if (!p.waitForFinished(60000))
        return u"(isql-fb did not finish)"_s;
    return QString::fromUtf8(p.readAll());
}

// Replaces the selected text as typing does; unlike setText, this does not reset the field's
// modified mark.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and these depend on that order. The
// members carry the state from one to the next: moving a slot up can leave it without the clerk,
// his current password or the quotation it needs.
class TestHesaplar : public QObject
{
    Q_OBJECT

    // One prefix per run: reruns and parallel runs never meet on the shared server.
    const QString m_prefix =
        u"KH"_s + QString::number(QRandomGenerator::global()->bounded(0x100000, 0xFFFFFF), 16).toUpper();
    // The suffix counts: cleanupTestCase drops names ending in _S or _E as database owners and the
    // others as program users.
    const QString m_owner = m_prefix + u"_S"_s;
    const QString m_ownerPassword = kv::PasswordHash::generate(20);
    // Signing in uses the lower-case name, while the server lists the user in capitals, hence the
    // many toUpper calls in the checks.
    const QString m_admin = m_prefix.toLower() + u"y"_s;  // sign-in names
    const QString m_clerk = m_prefix.toLower() + u"t"_s;
    // Changed by usersWindowChangesAndRemovesTheServerUser, so later tests have to use the member
    // and not the first value.
    QString m_adminPassword = u"Yon-Sifre-1"_s;
    QString m_clerkPassword = u"Bir-Kerelik-1"_s;       // his own from his first sign-in on
    // Stays empty until initTestCase has made the folder, which is how cleanupTestCase knows there
    // is nothing to remove.
    QString m_folder;
    // The company database's file name without ".FDB", as the registry FIRMA.FDB records it.
    QString m_dataYol;
    // Plays the workstation's program folder with its Ayarlar and Rapor subfolders, and is deleted
    // with the test object.
    QTemporaryDir m_program;

    // Builds the server, a colon and the path on it, the form in which a client names a remote
    // Firebird database.
    QString db(const QString &file) const { return kvtest::serverArg() + u':' + m_folder + u'/' + file; }
    QString companyDb() const { return db(m_dataYol + u".FDB"_s); }
    fb::ConnectionParams owner(const QString &file) const { return {db(file), m_owner, m_ownerPassword}; }

    // Reads over the test server's own connection, because an ordinary user sees just his own row
    // in SEC$USERS. Names are trimmed of the padding and sorted, so a comparison does not depend
    // on the order the server returns.
    QStringList serverUsers() const
    {
        fb::Attachment att;
        att.attach(kvtest::server(m_folder + u"/FIRMA.FDB"_s));
        fb::Transaction tr(att);
        fb::Statement st(att, tr, u"SELECT SEC$USER_NAME FROM SEC$USERS WHERE SEC$USER_NAME STARTING WITH :P"_s);
        st.setParam(u"P"_s, m_prefix);
        st.open();
        QStringList out;
        while (st.fetch())
            out << st.value(0).toString().trimmed();
        out.sort();
        return out;
    }

    // The sign-in window as a user fills it in; whether it signed in.
    static bool signIn(const QString &company, const QString &user, const QString &password)
    {
        kv::TFrm_Giris giris;
        // Stands in for opening the main window and reports success, so a sign-in can be accepted
        // without one.
        giris.openMainWindow = [] { return true; };
        giris.prepare();
        giris.companyCombo()->setEditText(company);
        giris.userEdit()->setText(user);
        giris.passwordEdit()->setText(password);
        // Called directly instead of running the dialog, so no event loop waits for a user.
        // Questions that come up on the way are answered by the caller's scripted dialogs.
        giris.ok();
        // A new dialog's result is Rejected, so a sign-in that stops half-way counts as refused.
        return giris.result() == QDialog::Accepted;
    }

    // Closes the registry and the company connection together; the next signIn then has to connect
    // with its own name and password.
    static void signOut()
    {
        kv::Frm_DataModule->disconnect();
        kv::Frm_DataModule_Firma->disconnect();
    }

    // Runs on the connection the sign-in opened, so CURRENT_USER and CURRENT_ROLE show whom the
    // server really let in. Gives the first column of the first row, or an empty text when there
    // is no row.
    static QString companyValue(const QString &sql)
    {
        fb::Statement st(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction, sql);
        st.open();
        const QString v = st.fetch() ? st.value(0).toString().trimmed() : QString();
        st.close();
        return v;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here makes Qt Test skip the other slots as well, and m_folder stays empty.
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        // The sign-in and the windows work on these two global modules, so they have to exist
        // before the first signIn. The test object is their parent and deletes them.
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
        m_folder = kvtest::makeServerFolder(u"hesap_"_s + m_prefix);
        // The three passwords travel in the environment and not among the arguments. Later tests
        // need the quotations, orders and deliveries this run leaves in the company under 'Sistem
        // Yöneticisi'.
        const kvtest::ToolRun r = tool({u"--sunucu"_s, kvtest::serverArg(), u"--sunucu-klasor"_s, m_folder, u"--veritabani-kullanici"_s,
                            m_owner, u"--kullanici"_s, m_admin, u"--firma-kodu"_s, u"OFIS"_s, u"--ornek-veri"_s,
                            u"--program-klasoru"_s, m_program.path()},
                           {u"VELVORA_SUNUCU_SIFRE="_s + serverPassword(), u"VELVORA_SIFRE="_s + m_adminPassword,
                            u"VELVORA_DB_SIFRE="_s + m_ownerPassword});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        // The tool chooses the file name, so it is read back. At this point the registry holds one
        // company; olderCompanyIsUpgradedByTheOwner adds another.
        m_dataYol = kvtest::firstValue(owner(u"FIRMA.FDB"_s), u"SELECT DATA_YOL FROM FIRMA_TANIM"_s);
        QVERIFY(!m_dataYol.isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_folder.isEmpty())
            return;
        kv::ProgramFolder::setOverride(QString());
        // Closed first, since a test that failed in the middle may have left a user connected to
        // databases that are about to be deleted.
        if (kv::Frm_DataModule)
            signOut();
        // Every server user of this run, also when a test failed half-way.
        try {
            // Server users do not live in the folder, so deleting it would leave them behind. They
            // go first, because this connection needs FIRMA.FDB to be there still.
            fb::Attachment att;
            att.attach(kvtest::server(m_folder + u"/FIRMA.FDB"_s));
            const QStringList users = serverUsers();
            for (const QString &u : users) {
                // The list account's name ends in _S_LISTE, which matches neither suffix, so it is
                // dropped through UserAccounts like the program users.
                if (u.endsWith(u"_S"_s) || u.endsWith(u"_E"_s))
                    kv::DatabaseUser::drop(att, u);
                else
                    kv::UserAccounts::dropServerUser(att, u);
            }
        } catch (const fb::Error &e) {
            // A failure is just a warning, so the folders below are removed all the same.
            qWarning("server users of %s not dropped: %s", qPrintable(m_prefix), e.what());
        }
        QDir(m_folder).removeRecursively();
        // The folder of movedInstallationSignsIn; when that test did not get so far there is
        // nothing to delete.
        QDir(kvtest::serverFolder() + u"/tasi_"_s + m_prefix).removeRecursively();
    }

    // The workstation's settings name the server and the owner, and hold no password.
    void settingsFileHoldsNoPassword()
    {
        const QString ini = m_program.filePath(u"Ayarlar/Db_Ayar.ini"_s);
        const kv::DbSettings s = kv::DbSettings::load(ini);
        QCOMPARE(s.dataFolder, kvtest::serverArg() + u':' + m_folder);
        QCOMPARE(s.user, m_owner);
        QVERIFY(s.password.isEmpty());
        // The raw text is searched as well, since loading shows just the fields that DbSettings
        // reads. Even the key name "Sifre" must be absent.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(!text.contains("Sifre"), text.constData());
        for (const QString &secret : {m_ownerPassword, m_adminPassword, serverPassword()})
            QVERIFY(!text.contains(secret.toUtf8()));
        // Settings of this kind are what makes the program treat the office as one with an account
        // for each user.
        QVERIFY(kv::UserAccounts::perUserAccounts(s));
    }

    // The administrator signs in as himself and adds an ordinary user in the users window:
    // two program users, two server users; the new one's password is his for one sign-in.
    void usersWindowMakesTheServerUser()
    {
        // Has to come before signIn, which finds the server and the owner through the settings in
        // this folder.
        kv::ProgramFolder::setOverride(m_program.path());
        // Answers the program's questions from a queue and records what was shown, so the test
        // runs without anyone at the screen and can check the texts.
        kv::ui::ScopedScriptedDialogs dialogs;
        QVERIFY2(signIn(u"OFIS"_s, m_admin, m_adminPassword), qPrintable(dialogs.texts().join(u'\n')));
        // The name and role come from the server, which proves that he is connected as himself and
        // not as the owner.
        QCOMPARE(companyValue(u"SELECT CURRENT_USER || ' ' || CURRENT_ROLE FROM RDB$DATABASE"_s),
                 m_admin.toUpper() + u" VELVORA_YONETICI"_s);
        {
            kv::TFrm_Kullanici w;
            // The owner's password, which the window asks for; it is queued before the step that
            // brings up the prompt.
            dialogs.answers << m_ownerPassword;
            w.kullaniciEkle();
            type(w.nameEdit(), m_clerk);
            type(w.fullNameEdit(), u"Tuna Temsilci"_s);
            type(w.passwordEdit(), m_clerkPassword);
            QVERIFY2(w.kaydet(), qPrintable(dialogs.texts().join(u'\n')));
            QCOMPARE(dialogs.records.constFirst().kind, u"password"_s);

            // A name the server cannot take is refused before anything is written.
            w.kullaniciEkle();
            // The letter ş is what makes this name impossible on the server.
            type(w.nameEdit(), u"ayşe"_s);
            type(w.passwordEdit(), u"Sifre-2"_s);
            QVERIFY(!w.kaydet());
            QVERIFY2(dialogs.last()->text.contains(u"sunucuda kullanıcı adı olamaz"_s), qPrintable(dialogs.last()->text));
            // Gives up the refused entry, so the window does not close in the middle of an edit.
            w.vazgec();
        }
        signOut();
        // Four accounts: the owner, the list account that goes with him, the administrator and the
        // new clerk.
        QStringList expected{m_owner, m_owner + u"_LISTE"_s, m_clerk.toUpper(), m_admin.toUpper()};
        expected.sort();
        QCOMPARE(serverUsers(), expected);
        // The registry stores a marker in place of the password. It says that the next sign-in has
        // to ask for a new one.
        QCOMPARE(kvtest::firstValue(owner(u"FIRMA.FDB"_s),
                            u"SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = '%1'"_s.arg(m_clerk)),
                 kv::UserAccounts::kOneTimePassword);
        // The company database gets the full name under the server user's name. Later tests use
        // this same 'Tuna Temsilci' as the representative on the clerk's quotations.
        QCOMPARE(kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                            u"SELECT ADI_SOYADI FROM PROGRAM_KULLANICI WHERE KULLANICI = '%1'"_s.arg(m_clerk.toUpper())),
                 u"Tuna Temsilci"_s);
    }

    // A new password, a new name and the removal in the users window reach the server.
    void usersWindowChangesAndRemovesTheServerUser()
    {
        kv::ProgramFolder::setOverride(m_program.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        QVERIFY(signIn(u"OFIS"_s, m_admin, m_adminPassword));
        // A user of this test alone, because m_clerk has to keep his one-time password for
        // firstSignInReplacesTheOneTimePassword.
        const QString first = m_prefix.toLower() + u"r"_s;
        const QString renamed = m_prefix.toLower() + u"s"_s;
        // Tries the password with isql-fb, so the answer comes from the server and not from the
        // program. The role is part of the expected text: a login that works without the granted
        // role does not count.
        const auto canConnect = [&](const QString &user, const QString &password) {
            return isql(db(u"FIRMA.FDB"_s), user, password, kv::UserAccounts::kUserRole,
                        u"SELECT 'ROL=' || CURRENT_ROLE FROM RDB$DATABASE;"_s)
                .contains(u"ROL=VELVORA_KULLANICI"_s);
        };
        {
            kv::TFrm_Kullanici w;
            dialogs.answers << m_ownerPassword; // asked once for the window
            w.kullaniciEkle();
            type(w.nameEdit(), first);
            type(w.fullNameEdit(), u"Rana Deneme"_s);
            type(w.passwordEdit(), u"Ilk-Sifre-1"_s);
            QVERIFY2(w.kaydet(), qPrintable(dialogs.texts().join(u'\n')));
            QVERIFY(canConnect(first, u"Ilk-Sifre-1"_s));

            // kullaniciDegistir edits the row the dataset stands on, so the row has to be found
            // first.
            QVERIFY(kv::Frm_DataModule_Firma->Tbl_Kullanici->locate(u"KULLANICI_ADI"_s, first));
            w.kullaniciDegistir();
            type(w.passwordEdit(), u"Ikinci-Sifre-2"_s);
            QVERIFY(w.kaydet());
            // Both directions are checked: the old password stops working at once and the new one
            // works.
            QVERIFY(!canConnect(first, u"Ilk-Sifre-1"_s));
            QVERIFY(canConnect(first, u"Ikinci-Sifre-2"_s));

            // A new name needs a password: the server keeps none it could carry over.
            w.kullaniciDegistir();
            type(w.nameEdit(), renamed);
            QVERIFY(!w.kaydet());
            QCOMPARE(dialogs.last()->text, u"Kullanıcı Adı ve Şifre Boş Bırakılamaz !"_s);
            // The refused save must not have touched the server: the user is still there under his
            // old name.
            QVERIFY(serverUsers().contains(first.toUpper()));
            // The edit is still open with the new name in it, so adding the password is enough for
            // the second save.
            type(w.passwordEdit(), u"Ucuncu-Sifre-3"_s);
            QVERIFY2(w.kaydet(), qPrintable(dialogs.texts().join(u'\n')));
            QVERIFY(!serverUsers().contains(first.toUpper()));
            QVERIFY(canConnect(renamed, u"Ucuncu-Sifre-3"_s));
            // The renamed user keeps his full name in the company database, now filed under the
            // new server name.
            QCOMPARE(kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                                u"SELECT ADI_SOYADI FROM PROGRAM_KULLANICI WHERE KULLANICI = '%1'"_s.arg(renamed.toUpper())),
                     u"Rana Deneme"_s);

            QVERIFY(kv::Frm_DataModule_Firma->Tbl_Kullanici->locate(u"KULLANICI_ADI"_s, renamed));
            // Answers the question whether the user should really be removed.
            dialogs.answers << true;
            w.kullaniciSil();
            QVERIFY(!serverUsers().contains(renamed.toUpper()));
            // The removal has to clear the company database too, not just the server account.
            QCOMPARE(kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                                u"SELECT COUNT(*) FROM PROGRAM_KULLANICI WHERE KULLANICI = '%1'"_s.arg(renamed.toUpper())),
                     u"0"_s);
            // His own new password is no one-time one, and the connections' next reconnect uses it.
            QVERIFY(kv::Frm_DataModule_Firma->Tbl_Kullanici->locate(u"KULLANICI_ADI"_s, m_admin));
            w.kullaniciDegistir();
            type(w.passwordEdit(), u"Yon-Sifre-2"_s);
            QVERIFY(w.kaydet());
            // Kept in step with the server, or the administrator could not sign in in the tests
            // that follow.
            m_adminPassword = u"Yon-Sifre-2"_s;
            // Both modules have to connect again with the new password; one that still held the
            // old one would fail here.
            kv::Frm_DataModule_Firma->reconnect();
            kv::Frm_DataModule->reconnect();
            QCOMPARE(companyValue(u"SELECT CURRENT_USER FROM RDB$DATABASE"_s), m_admin.toUpper());
            // COALESCE shows an empty field as '-', so a cleared SIFRE can be told from the
            // one-time marker.
            QCOMPARE(kvtest::firstValue(owner(u"FIRMA.FDB"_s),
                                        u"SELECT COALESCE(SIFRE, '-') FROM KULLANICI WHERE KULLANICI_ADI = '%1'"_s.arg(m_admin)),
                     u"-"_s);

            // Counts the password prompts across the whole window: adding, changing, renaming and
            // removing together may ask for the owner's password once.
            int asked = 0;
            for (const auto &r : dialogs.records)
                asked += r.kind == u"password"_s;
            QCOMPARE(asked, 1);
        }
        signOut();
    }

    // His first sign-in asks for a password of his own; the one-time one is no good after.
    void firstSignInReplacesTheOneTimePassword()
    {
        kv::ProgramFolder::setOverride(m_program.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        const QString own = u"Kendi-Sifrem-7"_s;
        dialogs.answers << own << u"Baska-Sifre"_s; // the two do not match: nothing changes
        QVERIFY(!signIn(u"OFIS"_s, m_clerk, m_clerkPassword));
        QVERIFY(dialogs.texts().join(u'\n').contains(u"birbirini tutmuyor"_s));
        // Forgets the first attempt's messages, so the next check prints those of its own sign-in.
        dialogs.records.clear();
        // The new password and its repetition, in the order the two prompts take them.
        dialogs.answers << own << own;
        QVERIFY2(signIn(u"OFIS"_s, m_clerk, m_clerkPassword), qPrintable(dialogs.texts().join(u'\n')));
        QCOMPARE(companyValue(u"SELECT CURRENT_USER || ' ' || CURRENT_ROLE FROM RDB$DATABASE"_s),
                 m_clerk.toUpper() + u" VELVORA_KULLANICI"_s);
        signOut();
        dialogs.records.clear();
        QVERIFY(!signIn(u"OFIS"_s, m_clerk, m_clerkPassword));
        // Compares the complete list of messages: one general refusal, with no question for a new
        // password before it.
        QCOMPARE(dialogs.texts(), QStringList{u"Yanlış Kullanıcı Adı ya da Şifre"_s});
        QVERIFY(signIn(u"OFIS"_s, m_clerk, own));
        // The list account's connection, which showed the company list, ends after the
        // sign-in (on a thread of its own): none is left behind on the server.
        const QString listUser = kv::UserAccounts::listUserOf(m_owner).toUpper();
        // Starts at -1 so that the loop runs at least once, and a count of 0 ends it early. A
        // hundred tries with 100 ms between them allow about ten seconds.
        int listConnections = -1;
        for (int i = 0; i < 100 && listConnections != 0; ++i) {
            if (i > 0)
                QTest::qWait(100);
            // The monitoring tables show one fixed picture within a transaction, so the count is
            // fetched anew over the server's connection on each try.
            listConnections = kvtest::firstValue(kvtest::server(m_folder + u"/FIRMA.FDB"_s),
                                                 u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = '%1'"_s.arg(listUser))
                                  .toInt();
        }
        QCOMPARE(listConnections, 0);
        signOut();
        // Taken over once the new password is known to work; the later tests sign the clerk in
        // with it.
        m_clerkPassword = own;
        // Reads his own registry row with his own rights: the one-time marker is gone, so the next
        // sign-in has nothing to ask.
        QVERIFY(isql(db(u"FIRMA.FDB"_s), m_clerk, own, kv::UserAccounts::kUserRole,
                     u"SELECT 'SIFRE=' || COALESCE(SIFRE, '-') FROM KULLANICI WHERE UPPER(KULLANICI_ADI) = CURRENT_USER;"_s)
                    .contains(u"SIFRE=-"_s));
    }

    // A user whose role the company's database does not grant him (an administrator's
    // slip, or a database made before the roles) is told so in Turkish at the sign-in and
    // is not signed in; granted again, he signs in.
    void aCompanyWithoutTheUsersRoleIsRefusedInTurkish()
    {
        kv::ProgramFolder::setOverride(m_program.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        // Changes the right as the database owner, on a connection of its own that is committed
        // and closed before the sign-in is tried. %1 becomes the role and %2 the user.
        const auto grant = [&](const QString &what) {
            fb::Attachment att;
            att.attach(owner(m_dataYol + u".FDB"_s));
            fb::Transaction tr(att);
            fb::executeImmediate(tr, what.arg(kv::UserAccounts::kUserRole, m_clerk.toUpper()));
            tr.commit();
        };
        grant(u"REVOKE %1 FROM USER %2"_s);
        bool granted = false;
        // A failing check leaves the function at once. The guard then gives the role back, since
        // the later tests need it; after the normal grant the flag keeps it from running twice.
        const auto regrant = qScopeGuard([&] {
            if (!granted)
                grant(u"GRANT %1 TO USER %2"_s);
        });
        QVERIFY(!signIn(u"OFIS"_s, m_clerk, m_clerkPassword));
        // Refusing the sign-in is not enough: no connection to the company may be left open behind
        // it.
        QVERIFY(!kv::Frm_DataModule->isConnected());
        QVERIFY2(dialogs.texts().join(u'\n').contains(u"Bu firmanın veri tabanında kullanıcınıza hak verilmemiş."_s),
                 qPrintable(dialogs.texts().join(u'\n')));
        signOut();
        grant(u"GRANT %1 TO USER %2"_s);
        granted = true;
        dialogs.records.clear();
        QVERIFY2(signIn(u"OFIS"_s, m_clerk, m_clerkPassword), qPrintable(dialogs.texts().join(u'\n')));
        QCOMPARE(companyValue(u"SELECT CURRENT_ROLE FROM RDB$DATABASE"_s), kv::UserAccounts::kUserRole);
        signOut();
    }

    // The command line names its company: it signs in and prints without the list
    // account, whose connection only lists the companies at the window. Here the list
    // account cannot sign in at all, so the window cannot even list them.
    void commandLinePrintNeedsNoListAccount()
    {
        kv::ProgramFolder::setOverride(m_program.path());
        // The print needs the quotation's report template in the program folder, and the setup run
        // has no part in this copy.
        QVERIFY(QDir().mkpath(m_program.filePath(u"Rapor"_s)));
        QFile::copy(kvtest::sourceDir() + u"/Rapor/Standart_Teklif.fr3"_s,
                    m_program.filePath(u"Rapor/Standart_Teklif.fr3"_s));
        // Takes the quotation with the smallest ID that matches, so the test prints the same one
        // on each run over the same data.
        const QString number =
            kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                               u"SELECT FIRST 1 EVRAK_NO FROM TEKLIF WHERE ISLEM_TIPI = 1 AND REVIZYON = 0 ORDER BY ID"_s);
        QVERIFY(!number.isEmpty());
        // Sets the list account's password on the server over the test server's own connection,
        // once to break it and once to restore it.
        const auto setListPassword = [&](const QString &password) {
            fb::Attachment att;
            att.attach(kvtest::server(m_folder + u"/FIRMA.FDB"_s));
            kv::UserAccounts::setServerPassword(att, kv::UserAccounts::listUserOf(m_owner), password);
        };
        setListPassword(u"Baska-Bir-Sifre-9"_s);
        // The sign-in window of later tests lists companies with this account, so its password is
        // restored on whatever way the function is left.
        const auto restore = qScopeGuard([&] { setListPassword(kv::UserAccounts::kListPassword); });
        {
            // Shows that the block really works: the window refuses even the administrator with
            // his right password. Otherwise the print below would prove nothing.
            kv::ui::ScopedScriptedDialogs dialogs;
            QVERIFY(!signIn(u"OFIS"_s, m_admin, m_adminPassword));
            QVERIFY2(dialogs.texts().join(u'\n').contains(u"Firma kayıt veri tabanı açılamadı"_s),
                     qPrintable(dialogs.texts().join(u'\n')));
            signOut();
        }
        // The print runs inside this process and takes the password from the environment, so the
        // variable is removed again afterwards.
        qputenv("VELVORA_SIFRE", m_adminPassword.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("VELVORA_SIFRE"); });
        QTemporaryDir out;
        const QString pdf = out.filePath(u"teklif.pdf"_s);
        const int rc = kv::yazdirPdf::run(
            {u"velvora"_s, u"--yazdir-pdf"_s, number, pdf, u"--firma"_s, u"OFIS"_s, u"--kullanici"_s, m_admin});
        // run uses the same global modules. Signing out before the result is checked keeps a
        // failed check from leaving them connected.
        signOut();
        QCOMPARE(rc, 0);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with these five characters, so an empty or broken output is noticed.
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
    }

    // With the standard client and his own credentials the ordinary user works on his own
    // quotation, and the server refuses the rest, whatever role he asks for.
    void ordinaryUserIsRefusedByTheServer_data()
    {
        // "company" in this column stands for the company database, whose name is known once setup
        // has run. An empty role means none is asked for. The refusal is a piece of the expected
        // message: English from Firebird itself, Turkish from the rules kept in the database.
        QTest::addColumn<QString>("file"); // empty: no database (the script names one)
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        const QString user = kv::UserAccounts::kUserRole;
        const QString admin = kv::UserAccounts::kAdminRole;
        const QString company = u"company"_s;
        QTest::newRow("kendini yönetici yapmak") << u"FIRMA.FDB"_s << user
            << u"UPDATE KULLANICI SET YONETICI = 'True' WHERE UPPER(KULLANICI_ADI) = CURRENT_USER;"_s
            << u"no permission for UPDATE"_s;
        // Naming a role does not grant it. The text is shorter than in the row above, so any
        // refusal for a missing right will do.
        QTest::newRow("yönetici rolüyle bağlanmak") << u"FIRMA.FDB"_s << admin
            << u"UPDATE KULLANICI SET YONETICI = 'True' WHERE UPPER(KULLANICI_ADI) = CURRENT_USER;"_s
            << u"no permission"_s;
        QTest::newRow("yönetici rolünü kendine vermek") << u"FIRMA.FDB"_s << user
            << u"GRANT VELVORA_YONETICI TO USER %1;"_s.arg(m_clerk) << u"GRANT failed"_s;
        // He may write SIFRE, as his first sign-in does, but just in his own row. That is why a
        // Turkish message is expected here and not a missing UPDATE right.
        QTest::newRow("başka kullanıcının kaydı") << u"FIRMA.FDB"_s << user
            << u"UPDATE KULLANICI SET SIFRE = NULL WHERE UPPER(KULLANICI_ADI) = '%1';"_s.arg(m_admin.toUpper())
            << u"yalnız kendi şifrenizi"_s;
        QTest::newRow("firma tanımı") << u"FIRMA.FDB"_s << user << u"UPDATE FIRMA_TANIM SET UNVANI = 'x';"_s
            << u"no permission for UPDATE"_s;
        QTest::newRow("başkasının teklifi") << company << user
            << u"UPDATE TEKLIF SET TEKLIFIN_KONUSU = 'x' WHERE SATIS_TEMSILCISI = 'Sistem Yöneticisi';"_s
            << u"Başka bir satış temsilcisinin teklifini değiştiremezsiniz."_s;
        // Lines and payment plans name no representative in these statements; they belong to
        // whoever the quotation behind TEKLIF_ID belongs to.
        QTest::newRow("başkasının teklif satırı") << company << user
            << u"UPDATE TEKLIF_SATIR SET MIKTAR = MIKTAR + 1 WHERE TEKLIF_ID = "
               "(SELECT MIN(ID) FROM TEKLIF WHERE SATIS_TEMSILCISI = 'Sistem Yöneticisi');"_s
            << u"Başka bir satış temsilcisinin teklifini değiştiremezsiniz."_s;
        QTest::newRow("başkasının ödeme planı") << company << user
            << u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID) VALUES (GEN_ID(GEN_ODEME_PLANI_ID, 1), "
               "(SELECT MIN(ID) FROM TEKLIF WHERE SATIS_TEMSILCISI = 'Sistem Yöneticisi'));"_s
            << u"Başka bir satış temsilcisinin teklifini değiştiremezsiniz."_s;
        QTest::newRow("başkasının teslimatı") << company << user << u"DELETE FROM SIPARIS_TESLIMAT;"_s
            << u"Başka bir satış temsilcisinin siparişini değiştiremezsiniz."_s;
        // The quotation is his own here, yet he may not pass it on to someone else.
        QTest::newRow("teklifi başkasına vermek") << company << user
            << u"UPDATE TEKLIF SET SATIS_TEMSILCISI = 'Sistem Yöneticisi' WHERE EVRAK_NO = 'KH-1';"_s
            << u"satış temsilcisini yalnız yöneticiler"_s;
        QTest::newRow("teklif durumu") << company << user
            << u"UPDATE TEKLIF SET TEKLIF_SON_DURUM = 'KABUL EDİLDİ' WHERE EVRAK_NO = 'KH-1';"_s
            << u"durumunu yalnız yöneticiler"_s;
        // The same status rule on the way in: without it he could insert an approved quotation
        // instead of changing one.
        QTest::newRow("onaylanmış teklif eklemek") << company << user
            << u"INSERT INTO TEKLIF (ID, EVRAK_NO, SATIS_TEMSILCISI, TEKLIF_SON_DURUM) VALUES "
               "(GEN_ID(GEN_TEKLIF_ID, 1), 'KH-2', 'Tuna Temsilci', 'ONAYLANDI');"_s
            << u"durumunu yalnız yöneticiler"_s;
        QTest::newRow("teklif silmek") << company << user << u"DELETE FROM TEKLIF WHERE EVRAK_NO = 'KH-1';"_s
            << u"yalnız yöneticiler silebilir"_s;
        QTest::newRow("başkasının siparişi") << company << user
            << u"UPDATE SIPARIS SET KAPANDI = '3' WHERE SATIS_TEMSILCISI = 'Sistem Yöneticisi';"_s
            << u"Başka bir satış temsilcisinin siparişini değiştiremezsiniz."_s;
        QTest::newRow("temsilci adları") << company << user
            << u"UPDATE PROGRAM_KULLANICI SET ADI_SOYADI = 'Sistem Yöneticisi';"_s << u"no permission for UPDATE"_s;
        // The rights hang on the role, so the same user without it cannot even read.
        QTest::newRow("rolsüz okumak") << company << QString() << u"SELECT COUNT(*) FROM TEKLIF;"_s
            << u"no permission for SELECT"_s;
        QTest::newRow("tablo oluşturmak") << company << user << u"CREATE TABLE KH_X (I INTEGER);"_s
            << u"There is no privilege"_s;
        QTest::newRow("tetikleyiciyi kapatmak") << company << user << u"ALTER TRIGGER T_TEKLIF_YETKI INACTIVE;"_s
            << u"no permission"_s;
        QTest::newRow("veri tabanını silmek") << company << user << u"DROP DATABASE;"_s << u"no permission"_s;
        // With no database to attach to, the script creates one. The %1 stays in the text and is
        // filled with the path by the test function.
        QTest::newRow("veri tabanı oluşturmak") << QString() << QString()
            << u"CREATE DATABASE '%1';"_s << u"no permission for CREATE"_s;
    }

    // Runs once for each row above. It first proves that the clerk can work at all, then tries the
    // forbidden statement, and last asks the owner's connection whether anything changed.
    void ordinaryUserIsRefusedByTheServer()
    {
        QFETCH(QString, file);
        QFETCH(QString, role);
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        const QString role0 = kv::UserAccounts::kUserRole;
        // His own pending quotation, made with his own connection.
        if (kvtest::firstValue(owner(m_dataYol + u".FDB"_s), u"SELECT COUNT(*) FROM TEKLIF WHERE EVRAK_NO = 'KH-1'"_s) == u"0"_s) {
            // Made for the first row and found by the following ones. historyNamesTheServerUser
            // and administratorMayDoIt need KH-1 as well.
            const QString made = isql(companyDb(), m_clerk, m_clerkPassword, role0,
                                      u"INSERT INTO TEKLIF (ID, EVRAK_NO, SATIS_TEMSILCISI, TEKLIF_SON_DURUM) VALUES "
                                      "(GEN_ID(GEN_TEKLIF_ID, 1), 'KH-1', 'Tuna Temsilci', 'BEKLEMEDE'); COMMIT;"_s);
            QVERIFY2(!made.contains(u"Statement failed"_s), qPrintable(made));
        }
        // The counter-check: a change to his own quotation goes through, so the refusal below
        // cannot come from a wrong password or a lost role.
        const QString own = isql(companyDb(), m_clerk, m_clerkPassword, role0,
                                 u"UPDATE TEKLIF SET TEKLIFIN_KONUSU = 'Kendi' WHERE EVRAK_NO = 'KH-1'; COMMIT;"_s);
        QVERIFY2(!own.contains(u"Statement failed"_s), qPrintable(own));

        const QString database = file.isEmpty() ? QString() : file == u"company"_s ? companyDb() : db(file);
        // The rollback undoes a data change should the server take it after all. Creating a
        // database has no open transaction to roll back, so that script has just its one
        // statement.
        const QString script = file.isEmpty()
                                   ? sql.arg(db(u"KH_YENI.FDB"_s)) + u"\n"_s
                                   : sql + u"\nROLLBACK;\n"_s;
        const QString said = isql(database, m_clerk, m_clerkPassword, role, script);
        QVERIFY2(said.contains(refusal), qPrintable(said));
        // The refused CREATE DATABASE must not leave a file behind either; the server's folder is
        // readable from here.
        QVERIFY(!QFileInfo::exists(m_folder + u"/KH_YENI.FDB"_s));
        // Nothing was changed behind the refusal.
        QCOMPARE(kvtest::firstValue(owner(u"FIRMA.FDB"_s), u"SELECT COUNT(*) FROM KULLANICI WHERE YONETICI = 'True'"_s),
                 u"1"_s);
        // KH-1 still has its pending status and its representative, so the status change, the
        // handing over and the deletion all came to nothing.
        QCOMPARE(kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                            u"SELECT TEKLIF_SON_DURUM || ' ' || SATIS_TEMSILCISI FROM TEKLIF WHERE EVRAK_NO = 'KH-1'"_s),
                 u"BEKLEMEDE Tuna Temsilci"_s);
        // The refused updates try to write 'x' as the subject, so finding none shows that they
        // reached no quotation.
        QCOMPARE(kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                            u"SELECT COUNT(*) FROM TEKLIF WHERE TEKLIFIN_KONUSU = 'x'"_s),
                 u"0"_s);
    }

    // The change history names the user the server signed in, whatever name his client
    // puts into the session.
    void historyNamesTheServerUser()
    {
        // The false name is set in the same session as the update, so it is in force when the
        // change is recorded.
        const QString said = isql(companyDb(), m_clerk, m_clerkPassword, kv::UserAccounts::kUserRole,
                                  u"SELECT RDB$SET_CONTEXT('USER_SESSION', 'KV_KULLANICI', 'Sistem Yöneticisi') "
                                  "FROM RDB$DATABASE;\nUPDATE TEKLIF SET TEKLIFIN_KONUSU = 'Tarihçe' WHERE EVRAK_NO = "
                                  "'KH-1';\nCOMMIT;\n"_s);
        QVERIFY2(!said.contains(u"Statement failed"_s), qPrintable(said));
        // Two names are kept: the full name that belongs to the account and the server user
        // itself. Neither may be the name the client set.
        QCOMPARE(kvtest::firstValue(owner(m_dataYol + u".FDB"_s),
                                    u"SELECT KULLANICI || '|' || VT_KULLANICI FROM DEGISIKLIK_GECMISI "
                                    "WHERE ALAN = 'TEKLIFIN_KONUSU' AND YENI_DEGER = 'Tarihçe'"_s),
                 u"Tuna Temsilci|"_s + m_clerk.toUpper());
    }

    // No password hash is readable: the registry keeps none, and the server shows a user
    // his own account only.
    void passwordHashesAreNotReadable()
    {
        // The first query counts passwords that are neither empty nor the one-time marker; the
        // second lists the accounts he can see.
        const QString said = isql(db(u"FIRMA.FDB"_s), m_clerk, m_clerkPassword, kv::UserAccounts::kUserRole,
                                  u"SELECT 'KAYIT=' || COUNT(*) FROM KULLANICI WHERE SIFRE IS NOT NULL AND SIFRE <> '%1';\n"
                                  "SELECT 'HESAP=' || LIST(TRIM(SEC$USER_NAME)) FROM SEC$USERS;\n"_s
                                      .arg(kv::UserAccounts::kOneTimePassword));
        QVERIFY2(said.contains(u"KAYIT=0"_s), qPrintable(said));
        // LIST separates names with commas, so a line end or a blank right after his name means
        // that no other account follows.
        QVERIFY2(said.contains(u"HESAP=%1\n"_s.arg(m_clerk.toUpper())) || said.contains(u"HESAP=%1 "_s.arg(m_clerk.toUpper())),
                 qPrintable(said));
    }

    // The administrator, with the same client and his own credentials, does what the
    // ordinary user may not (each rolled back).
    void administratorMayDoIt_data()
    {
        // The statements print the changed value behind a label such as DURUM=, still inside the
        // transaction, and this column is the text that has to appear.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shown");
        QTest::newRow("teklif durumu") << u"company"_s
            << u"UPDATE TEKLIF SET TEKLIF_SON_DURUM = 'KABUL EDİLDİ' WHERE EVRAK_NO = 'KH-1';\n"
               "SELECT 'DURUM=' || TEKLIF_SON_DURUM FROM TEKLIF WHERE EVRAK_NO = 'KH-1';"_s
            << u"DURUM=KABUL EDİLDİ"_s;
        QTest::newRow("başkasının teklifi") << u"company"_s
            << u"UPDATE TEKLIF SET SATIS_TEMSILCISI = 'Sistem Yöneticisi' WHERE EVRAK_NO = 'KH-1';\n"
               "SELECT 'TEMSILCI=' || SATIS_TEMSILCISI FROM TEKLIF WHERE EVRAK_NO = 'KH-1';"_s
            << u"TEMSILCI=Sistem Yöneticisi"_s;
        // A count of 0 shows the deletion. The rollback brings KH-1 back for the rows that follow.
        QTest::newRow("teklif silmek") << u"company"_s
            << u"DELETE FROM TEKLIF WHERE EVRAK_NO = 'KH-1';\n"
               "SELECT 'KALAN=' || COUNT(*) FROM TEKLIF WHERE EVRAK_NO = 'KH-1';"_s
            << u"KALAN=0"_s;
        QTest::newRow("sipariş durumu") << u"company"_s
            << u"UPDATE SIPARIS SET KAPANDI = '3' WHERE ID = (SELECT MIN(ID) FROM SIPARIS);\n"
               "SELECT 'KAPANDI=' || KAPANDI FROM SIPARIS WHERE ID = (SELECT MIN(ID) FROM SIPARIS);"_s
            << u"KAPANDI=3"_s;
        QTest::newRow("kullanıcıyı yönetici yapmak") << u"FIRMA.FDB"_s
            << u"UPDATE KULLANICI SET YONETICI = 'True' WHERE KULLANICI_ADI = '%1';\n"
               "SELECT 'YONETICI=' || YONETICI FROM KULLANICI WHERE KULLANICI_ADI = '%1';"_s.arg(m_clerk)
            << u"YONETICI=True"_s;
        QTest::newRow("firma tanımı") << u"FIRMA.FDB"_s
            << u"UPDATE FIRMA_TANIM SET UNVANI = 'Yeni Ünvan';\nSELECT 'UNVAN=' || UNVANI FROM FIRMA_TANIM;"_s
            << u"UNVAN=Yeni Ünvan"_s;
    }

    void administratorMayDoIt()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(QString, shown);
        // Without KH-1 the updates would match no row and the failure would look like a missing
        // right. It also shows that the row before was rolled back.
        QVERIFY(kvtest::firstValue(owner(m_dataYol + u".FDB"_s), u"SELECT COUNT(*) FROM TEKLIF WHERE EVRAK_NO = 'KH-1'"_s)
                == u"1"_s);
        const QString said = isql(file == u"company"_s ? companyDb() : db(file), m_admin, m_adminPassword,
                                  kv::UserAccounts::kAdminRole, sql + u"\nROLLBACK;\n"_s);
        // Both conditions are needed: no statement may fail, and the new value must be visible.
        QVERIFY2(!said.contains(u"Statement failed"_s) && said.contains(shown), qPrintable(said));
    }

    // A company database of an older program version: its users may change no schema, so
    // they are told who upgrades it; after the owner's upgrade they work in it.
    void olderCompanyIsUpgradedByTheOwner()
    {
        // A second company with its own file, so the one that m_dataYol names keeps its current
        // schema.
        const QString dataYol = u"ESKI_"_s + m_prefix;
        {
            fb::Attachment att;
            att.create(owner(dataYol + u".FDB"_s));
            // Builds the database from the stored script of the first schema version and not with
            // the program's current one.
            QFile script(kvtest::sourceDir() + u"/tests/fixtures/schema/company_v1.sql"_s);
            QVERIFY(script.open(QIODevice::ReadOnly));
            fb::Transaction tr(att);
            kv::runSqlScript(tr, QString::fromUtf8(script.readAll()));
            tr.commit();
        }
        {
            fb::Attachment att;
            att.attach(owner(u"FIRMA.FDB"_s));
            fb::Transaction tr(att);
            // The sign-in finds a company through this registry row; without it ESKIFIRMA would be
            // unknown and the refusal would prove nothing about the schema.
            fb::executeImmediate(tr, u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES "
                                     "(GEN_ID(GEN_FIRMA_TANIM_ID, 1), 'ESKIFIRMA', 'Eski Firma', '%1')"_s.arg(dataYol));
            tr.commit();
        }
        kv::ProgramFolder::setOverride(m_program.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        QVERIFY(!signIn(u"ESKIFIRMA"_s, m_clerk, m_clerkPassword));
        // The message has to name the option of the setup tool that helps, and it is the one run
        // next.
        QVERIFY2(dialogs.texts().join(u'\n').contains(u"--veri-tabanlarini-guncelle"_s),
                 qPrintable(dialogs.texts().join(u'\n')));
        signOut();
        // Takes the server and the owner from the settings in the program folder. These hold no
        // password, so it comes through the environment.
        const kvtest::ToolRun r = tool({u"--veri-tabanlarini-guncelle"_s, u"--program-klasoru"_s, m_program.path()},
                                       {u"VELVORA_DB_SIFRE="_s + m_ownerPassword});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        dialogs.records.clear();
        // No right is granted by hand here: the upgrade itself has to let the clerk into the
        // company.
        QVERIFY2(signIn(u"ESKIFIRMA"_s, m_clerk, m_clerkPassword), qPrintable(dialogs.texts().join(u'\n')));
        // The database now reports the schema version this program expects.
        QCOMPARE(companyValue(u"SELECT SURUM FROM P_SEMA_SURUMU"_s), QString::number(kv::companySchemaVersion()));
        signOut();
    }

    // An older office (everybody connected as the owner, whose password was in every
    // Db_Ayar.ini) moved over by the setup tool: the settings lose the password, a user
    // signs in with his one-time password, sets his own and is refused what he may not do.
    void movedInstallationSignsIn()
    {
        const QString folder = kvtest::makeServerFolder(u"tasi_"_s + m_prefix);
        // Ends in _E so that cleanupTestCase drops it as an owner.
        const QString oldOwner = m_prefix + u"_E"_s;
        const QString oldPassword = kv::PasswordHash::generate(20);
        kv::DataFolderSetup s;
        s.dataFolder = kvtest::serverArg() + u':' + folder;
        s.dbUser = oldOwner;
        s.dbPassword = oldPassword;
        s.serverAdminPassword = serverPassword();
        // Makes the kind of installation the move starts from, with one shared database user and
        // the passwords kept in the registry.
        s.perUserAccounts = false;
        s.companyCode = u"ESKI"_s;
        s.adminUser = m_prefix.toLower() + u"a"_s;
        s.adminPassword = u"Eski-Yonetici-1"_s;
        s.demoData = true;
        const kv::DataFolderSetup::Result made = s.run();
        QVERIFY(!made.perUserAccounts);
        // The old owner's connection stays valid through the whole test and is used to prepare and
        // check the registry.
        const fb::ConnectionParams registry{made.registryPath, oldOwner, oldPassword};
        const QString clerk = m_prefix.toLower() + u"m"_s;
        {
            fb::Attachment att;
            att.attach(registry);
            fb::Transaction tr(att);
            fb::Statement st(att, tr,
                             u"INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, ADI_SOYADI) VALUES "
                             "(GEN_ID(GEN_KULLANICI_ID, 1), :AD, :SIFRE, 'False', 'Mert Temsilci')"_s);
            // Two users with hashed passwords: the clerk, who can be moved, and a name with ş,
            // which cannot.
            for (const QString &name : {clerk, u"ayşe"_s}) {
                st.setParam(u"AD"_s, name);
                st.setParam(u"SIFRE"_s, kv::PasswordHash::hash(u"Eski-Sifre-1"_s));
                st.execute();
            }
            tr.commit();
        }
        QTemporaryDir program;
        QDir().mkpath(program.filePath(u"Ayarlar"_s));
        const QString ini = program.filePath(u"Ayarlar/Db_Ayar.ini"_s);
        // Writes the settings as an older workstation has them, with the owner's password inside.
        kv::DbSettings legacy;
        legacy.dataFolder = s.dataFolder;
        legacy.user = oldOwner;
        legacy.password = oldPassword;
        QVERIFY(legacy.save(ini));
        const QStringList args{u"--kullanicilari-tasi"_s, u"--program-klasoru"_s, program.path()};
        const QStringList env{u"VELVORA_SUNUCU_SIFRE="_s + serverPassword()};

        // A name the server cannot take stops the move before anything changes.
        kvtest::ToolRun r = tool(args, env);
        // The move has to be all or nothing: the settings still hold the password, and the clerk,
        // whose name is fine, has no account yet.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(u"\"ayşe\""_s), qPrintable(r.out));
        QCOMPARE(kv::DbSettings::load(ini).password, oldPassword);
        QVERIFY(!serverUsers().contains(clerk.toUpper()));
        {
            fb::Attachment att;
            att.attach(registry);
            fb::Transaction tr(att);
            // Removing the one impossible name lets the same command run through.
            fb::executeImmediate(tr, u"DELETE FROM KULLANICI WHERE KULLANICI_ADI = 'ayşe'"_s);
            tr.commit();
        }

        r = tool(args, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY(kv::DbSettings::load(ini).password.isEmpty());
        // Looks at the raw file too, so the password cannot remain in a place that loading passes
        // over.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(oldPassword.toUtf8()));
        // The tool prints a line for each user: two blanks, the name, more blanks and the one-time
        // password. The multiline option lets ^ and $ match at each line, and the group catches
        // the password.
        const QRegularExpressionMatch line =
            QRegularExpression(u"^  %1\\s+(\\S+)$"_s.arg(clerk), QRegularExpression::MultilineOption).match(r.out);
        QVERIFY2(line.hasMatch(), qPrintable(r.out));
        const QString oneTime = line.captured(1);
        // Hashes stored by the older installation begin with this text, so a count of 0 means that
        // the move left none behind.
        QCOMPARE(kvtest::firstValue(registry, u"SELECT COUNT(*) FROM KULLANICI WHERE SIFRE STARTING WITH '$argon2'"_s),
                 u"0"_s);
        // A second run would reset every password: refused.
        r = tool(args, QStringList(env) << u"VELVORA_DB_SIFRE="_s + oldPassword);
        // The second run was given the owner's password in the environment because the settings no
        // longer hold it, so the refusal is not about a missing password.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(u"zaten sunucudaki hesaplarıyla"_s), qPrintable(r.out));

        kv::ProgramFolder::setOverride(program.path());
        kv::ui::ScopedScriptedDialogs dialogs;
        QVERIFY(!signIn(u"ESKI"_s, clerk, u"Eski-Sifre-1"_s)); // the registry's old password is gone
        dialogs.records.clear();
        // The new password and its repetition, asked for because the move gave him a one-time one.
        dialogs.answers << u"Yeni-Sifre-9"_s << u"Yeni-Sifre-9"_s;
        QVERIFY2(signIn(u"ESKI"_s, clerk, oneTime), qPrintable(dialogs.texts().join(u'\n')));
        QCOMPARE(companyValue(u"SELECT CURRENT_USER || ' ' || CURRENT_ROLE FROM RDB$DATABASE"_s),
                 clerk.toUpper() + u" VELVORA_KULLANICI"_s);
        // The moved company's rights hold for him too.
        fb::Statement change(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction,
                             u"UPDATE TEKLIF SET TEKLIF_SON_DURUM = 'İPTAL EDİLDİ' WHERE ID = (SELECT MIN(ID) FROM TEKLIF)"_s);
        // The smallest ID is a quotation of the sample data, which belongs to another
        // representative. Reaching QFAIL means that the server accepted the change.
        try {
            change.execute();
            QFAIL("the server took a status change from an ordinary user");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(u"Başka bir satış temsilcisinin"_s), qPrintable(e.message()));
        }
        // The failed statement leaves the transaction open, so it is rolled back before the
        // connections are closed.
        kv::Frm_DataModule->IBTransaction.rollbackRetaining();
        signOut();
        // His own password is enough this time, and no answers are queued for further questions.
        QVERIFY(signIn(u"ESKI"_s, clerk, u"Yeni-Sifre-9"_s));
        signOut();
        // The temporary program folder is deleted when this function returns, so the program must
        // not go on pointing at it.
        kv::ProgramFolder::setOverride(QString());
    }
};

QTEST_MAIN(TestHesaplar)
#include "test_hesaplar.moc"
