// The program's way back from a lost database server: the user is told in Turkish what
// was lost, the open windows close, and the same company is connected again without a
// restart once the server answers.

#include "AppFixture.h"
#include "SilentServer.h"
#include "TcpRelay.h"
#include "TestSupport.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The relay as a process of its own between the program and the shared test server.
// Stopping it (SIGSTOP) is, for the client, exactly a server that stopped answering:
// the connection stays open and nothing comes back. The shared server itself is never
// signalled.
class RelayProcess
{
public:
    RelayProcess()
    {
        m_p.start(QStringLiteral(KV_AKTARICI_EXE), {kvtest::serverHost(), QString::number(kvtest::serverPort())});
        if (m_p.waitForReadyRead(10000))
            m_port = static_cast<quint16>(m_p.readLine().trimmed().toUInt());
    }
    ~RelayProcess()
    {
        resume();
        m_p.terminate();
        if (!m_p.waitForFinished(5000))
            m_p.kill();
    }
    quint16 port() const { return m_port; }
    void stop() { ::kill(static_cast<pid_t>(m_p.processId()), SIGSTOP); }
    void resume() { ::kill(static_cast<pid_t>(m_p.processId()), SIGCONT); }

private:
    QProcess m_p;
    quint16 m_port = 0;
};

// The company behind a relay process of the test's own, which outlives the sign-out;
// ready is false when any of it could not be made.
struct BehindARelayProcess
{
    RelayProcess relay;
    kvtest::CompanyOnServer company;
    bool ready = false;

    explicit BehindARelayProcess(const QString &name) : company(name)
    {
        if (!company.ready || relay.port() == 0)
            return;
        fb::ConnectionParams p = kvtest::server(company.file);
        p.database = u"127.0.0.1/%1:%2"_s.arg(relay.port()).arg(company.file);
        kv::Frm_DataModule->connectToPath(p);
        ready = true;
    }
    ~BehindARelayProcess() { relay.resume(); }
};

} // namespace

class TestBaglanti : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        kvtest::installConnectionRecovery(this);
    }

    void lostServerIsToldAndRecovered()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        fixture.signIn(u"yonetici"_s);
        QVERIFY(kv::Rights::isAdministrator());

        // The company lives on the server, reached through a relay that can be cut.
        const QString file = kvtest::serverFolder() + u"/baglanti_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
        QVERIFY(QFile::copy(fixture.companyPath(), file));
        kvtest::shareWithServer(file);
        bench::TcpRelay relay(kvtest::serverHost(), kvtest::serverPort());
        const quint16 relayPort = relay.start();
        fb::ConnectionParams p = kvtest::server(file);
        p.database = u"127.0.0.1/%1:%2"_s.arg(relayPort).arg(file);
        kv::Frm_DataModule->connectToPath(p);
        const auto cleanup = qScopeGuard([&] {
            fixture.signOut();
            QFile::remove(file);
        });
        kv::Dataset *list = kv::Frm_DataModule->Tbl_Teklif_Liste;
        list->open();

        // A window is open with unsaved work when the server goes away.
        QDialog window;
        window.show();
        relay.stop();
        QVERIFY(!kv::Application::guarded([&] { list->requery(); }));
        QVERIFY(dialogs.last());
        QString said = dialogs.last()->text;
        QVERIFY2(said.startsWith(u"Veri tabanı sunucusuyla bağlantı koptu."_s), qPrintable(said));
        QVERIFY2(said.contains(u"Kaydetmediğiniz değişiklikler sunucudaki işlemle birlikte kayboldu"_s),
                 qPrintable(said));
        QVERIFY2(said.contains(u"Sunucuya yeniden bağlanılamadı"_s), qPrintable(said));
        QVERIFY(!window.isVisible());
        QVERIFY(!list->isActive());

        // The server is back: the next action reconnects to the same company, the
        // signed-in user keeps his rights, and the work goes on.
        relay.start(relayPort);
        dialogs.records.clear();
        QVERIFY(!kv::Application::guarded([&] { list->open(); }));
        QVERIFY(dialogs.last());
        said = dialogs.last()->text;
        QVERIFY2(said.contains(u"Program aynı firmaya yeniden bağlandı"_s), qPrintable(said));
        QVERIFY(kv::Frm_DataModule->isConnected());
        QCOMPARE(kv::Frm_DataModule->IBDatabase.databaseName(), p.database);
        QVERIFY(kv::Rights::isAdministrator());
        dialogs.records.clear();
        QVERIFY(kv::Application::guarded([&] { list->open(); }));
        QVERIFY(dialogs.records.isEmpty());
        QVERIFY(list->isActive());
    }

    // A server that keeps the connection open but stops answering: after three seconds a
    // window says so and shows the program still waits; "Bağlantıyı Kes" gives up, the
    // reconnect path runs, what was saved before is there, and the work goes on once
    // the server answers again.
    void silentServerCanBeCut()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        BehindARelayProcess session(u"sessiz"_s);
        QVERIFY(session.ready);
        RelayProcess &relay = session.relay;
        // The reconnect after the cut finds the server answering again.
        kvtest::cutASilentServer(
            session.company, [&] { relay.stop(); },
            [&](QPushButton *cut) {
                relay.resume();
                cut->click();
            });
    }

    // The answer comes after the window appeared: it closes by itself and the action
    // ends as if nothing had happened.
    void answerAfterTheWaitWindowGoesOn()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        BehindARelayProcess session(u"gec"_s);
        kv::ui::ScriptedDialogs &dialogs = session.company.dialogs;
        QVERIFY(session.ready);
        RelayProcess &relay = session.relay;
        kv::Dataset *groups = kv::Frm_DataModule->Tbl_Cari_Grup;
        groups->open();
        groups->append();
        groups->setValue(u"PR_PARENT"_s, -1);
        groups->setValue(u"PR_NAME"_s, u"Geç gelen"_s);

        relay.stop();
        kvtest::WaitWindowSeen seen;
        QElapsedTimer since;
        since.start();
        QPointer<QDialog> waitWindow;
        const auto watch = kvtest::watchWaitWindow(seen, since, [&](QDialog *d) {
            waitWindow = d;
            QTimer::singleShot(500, [&] { relay.resume(); });
        });
        const bool posted = kv::Application::guarded([&] { groups->post(); });
        QVERIFY2(posted && dialogs.records.isEmpty(), qPrintable(dialogs.texts().join(u" / "_s)));
        QCOMPARE(seen.shown, 1);
        QVERIFY(!waitWindow || !waitWindow->isVisible());
        QVERIFY(groups->value(u"PR_ID"_s).toLongLong() > 0);
        QVERIFY(kv::Frm_DataModule->isConnected());
    }

    void firstActionAfterARestartReconnects_data()
    {
        QTest::addColumn<bool>("reportedAsLost");
        QTest::newRow("the connection is reported lost") << true;
        // How the client library words a stale connection is not always known.
        QTest::newRow("another error from the dead connection") << false;
    }
    // The server restarted while nobody worked, with the registry on it as well as the
    // company: the first action finds both connections gone, connects both again and
    // says to repeat it; the next one works.
    void firstActionAfterARestartReconnects()
    {
        QFETCH(bool, reportedAsLost);
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        fixture.signIn(u"yonetici"_s);
        const quint32 tag = QRandomGenerator::global()->generate();
        const QString company = kvtest::serverFolder() + u"/yeniden_%1.fdb"_s.arg(tag);
        const QString registry = kvtest::serverFolder() + u"/yeniden_firma_%1.fdb"_s.arg(tag);
        QVERIFY(QFile::copy(fixture.companyPath(), company));
        QVERIFY(QFile::copy(fixture.dataFolder() + u"/FIRMA.FDB"_s, registry));
        kvtest::shareWithServer(company);
        kvtest::shareWithServer(registry);
        bench::TcpRelay relay(kvtest::serverHost(), kvtest::serverPort());
        const quint16 relayPort = relay.start();
        const auto viaRelay = [&](const QString &file) {
            fb::ConnectionParams p = kvtest::server(file);
            p.database = u"127.0.0.1/%1:%2"_s.arg(relayPort).arg(file);
            return p;
        };
        kv::TFrm_DataModule_Firma *reg = kv::Frm_DataModule_Firma;
        reg->disconnect();
        reg->IBDatabase.attach(viaRelay(registry));
        reg->Tbl_Kullanicilar->open();
        QVERIFY(reg->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"yonetici"_s));
        reg->Tbl_Firmalar->open();
        QVERIFY(reg->Tbl_Firmalar->locate(u"FIRMA_KODU"_s, u"MERKEZ"_s));
        kv::Frm_DataModule->connectToPath(viaRelay(company));
        const auto cleanup = qScopeGuard([&] {
            fixture.signOut();
            QFile::remove(company);
            QFile::remove(registry);
        });
        kv::Dataset *list = kv::Frm_DataModule->Tbl_Teklif_Liste;
        list->open();

        relay.stop();
        relay.start(relayPort);
        QVERIFY(!kv::Application::guarded([&] {
            if (!reportedAsLost)
                throw fb::Error(fb::Error::sentence(fb::Error::Kind::General));
            list->requery();
        }));
        QCOMPARE(dialogs.records.size(), 1);
        const QString said = dialogs.records[0].text;
        QVERIFY2(said.startsWith(u"Veri tabanı sunucusuyla bağlantı koptu."_s), qPrintable(said));
        QVERIFY2(said.contains(u"Program aynı firmaya yeniden bağlandı"_s), qPrintable(said));
        QVERIFY(reg->isConnected());
        QVERIFY(kv::Frm_DataModule->isConnected());
        QVERIFY(kv::Rights::isAdministrator());

        dialogs.records.clear();
        QVERIFY(kv::Application::guarded([&] { list->open(); }));
        QVERIFY2(dialogs.records.isEmpty(), qPrintable(dialogs.texts().join(u" / "_s)));
        QVERIFY(list->isActive());
        QVERIFY(kv::Application::guarded([&] { reg->Tbl_Firmalar->requery(); }));
        QVERIFY(dialogs.records.isEmpty());
    }

    // A long list over a slow link shows its first rows at once and the rest from the
    // background; on the first read and on a re-read (which stops after the client's
    // first network batch), every row comes exactly once, in the statement's order, and
    // the user stays on his row.
    void aLongListOverASlowLinkComesWholeAndInOrder()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        const int quotations = 400;
        QStringList seed;
        for (int i = 1; i <= quotations; ++i)
            seed << u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, PARA_BIRIMI, UYGULANAN_KUR, "
                    "TEKLIF_SON_DURUM) VALUES (%1, 1, 0, 'T-%1', 'TL', 1, 'BEKLEMEDE')"_s.arg(i);
        fixture.companySql(seed);
        fixture.signIn(u"yonetici"_s);
        const QString file = kvtest::serverFolder() + u"/yavas_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
        QVERIFY(QFile::copy(fixture.companyPath(), file));
        kvtest::shareWithServer(file);
        bench::TcpRelay relay(kvtest::serverHost(), kvtest::serverPort());
        relay.setOneWayDelay(std::chrono::milliseconds(20));
        fb::ConnectionParams p = kvtest::server(file);
        p.database = u"127.0.0.1/%1:%2"_s.arg(relay.start()).arg(file);
        kv::Frm_DataModule->connectToPath(p);
        const auto cleanup = qScopeGuard([&] {
            fixture.signOut();
            QFile::remove(file);
        });

        kv::Dataset *list = kv::Frm_DataModule->Tbl_Teklif_Liste;
        list->setSelectSql(u"select TEKLIF.*, rehber.unvani from teklif left outer join rehber on "
                           "(teklif.cari_kart_id = rehber.id) order by TEKLIF.ID"_s);
        const auto wholeAndInOrder = [&] {
            QElapsedTimer waited;
            waited.start();
            while (list->isFetching() && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QStringList wrong;
            if (list->rowCount() != quotations)
                wrong << u"%1 rows"_s.arg(list->rowCount());
            const int id = list->fieldIndex(u"ID"_s);
            for (int r = 0; r < list->rowCount() && wrong.size() < 5; ++r)
                if (list->valueAt(r, id).toInt() != r + 1)
                    wrong << u"row %1 is %2"_s.arg(r).arg(list->valueAt(r, id).toInt());
            return wrong.join(u", "_s);
        };
        list->open();
        QVERIFY2(list->rowCount() < quotations, "the first screenful, not the whole list, at once");
        QCOMPARE(wholeAndInOrder(), QString());
        for (const int stay : {1, 200}) {
            QVERIFY(list->locate(u"ID"_s, stay));
            list->requery();
            QCOMPARE(list->value(u"ID"_s).toInt(), stay);
            QCOMPARE(wholeAndInOrder(), QString());
        }
        QVERIFY(dialogs.records.isEmpty());
    }


    // The signed-in user's row is deleted while the connection is down: after the
    // reconnect he has no rights and no name (never another row's), and the session ends.
    void aUserDeletedMeanwhileIsSignedOut()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        fixture.signIn(u"ayse"_s);
        const QString registry =
            kvtest::serverFolder() + u"/silinen_firma_%1.fdb"_s.arg(QRandomGenerator::global()->generate());
        QVERIFY(QFile::copy(fixture.dataFolder() + u"/FIRMA.FDB"_s, registry));
        kvtest::shareWithServer(registry);
        bench::TcpRelay relay(kvtest::serverHost(), kvtest::serverPort());
        const quint16 relayPort = relay.start();
        fb::ConnectionParams viaRelay = kvtest::server(registry);
        viaRelay.database = u"127.0.0.1/%1:%2"_s.arg(relayPort).arg(registry);
        kv::TFrm_DataModule_Firma *reg = kv::Frm_DataModule_Firma;
        reg->disconnect();
        reg->IBDatabase.attach(viaRelay);
        reg->Tbl_Kullanicilar->open();
        QVERIFY(reg->locateUser(u"ayse"_s));
        QCOMPARE(kv::Rights::fullName(), u"Ayşe Demir"_s);
        const auto cleanup = qScopeGuard([&] {
            fixture.signOut();
            QFile::remove(registry);
        });
        QWidget mainWindow;
        mainWindow.show();

        relay.stop();
        {
            fb::Attachment direct;
            direct.attach(kvtest::server(registry));
            fb::Transaction tr(direct);
            fb::executeImmediate(tr, u"DELETE FROM KULLANICI WHERE KULLANICI_ADI = 'ayse'"_s);
            tr.commit();
        }
        relay.start(relayPort);
        QVERIFY(!kv::Application::guarded([&] { reg->Tbl_Firmalar->requery(); }));
        QCOMPARE(dialogs.records.size(), 1);
        const QString said = dialogs.records[0].text;
        QVERIFY2(said.startsWith(u"Veri tabanı sunucusuyla bağlantı koptu."_s), qPrintable(said));
        QVERIFY2(said.contains(u"kullanıcı kaydınız silinmiş; bu yüzden oturumunuz kapatıldı"_s), qPrintable(said));
        QCOMPARE(kv::Rights::role(), kv::Rights::Role::Neither);
        QCOMPARE(kv::Rights::fullName(), QString());
        QVERIFY(!kv::Rights::canAdd());
        QVERIFY(!reg->isConnected());
        QVERIFY(!kv::Frm_DataModule->isConnected());
        QVERIFY(!mainWindow.isVisible());
    }
};

QTEST_MAIN(TestBaglanti)
#include "test_baglanti.moc"
