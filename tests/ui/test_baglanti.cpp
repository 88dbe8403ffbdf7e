// The program's way back from a lost database server: the user is told in Turkish what
// was lost, the open windows close, and the same company is connected again without a
// restart once the server answers.

#include "AppFixture.h"
#include "TcpRelay.h"
#include "TestSupport.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "runtime/Application.h"
#include "runtime/ConnectionRecovery.h"
#include "runtime/Rights.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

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

// What the wait window showed, seen from a timer while the program waits.
struct WaitWindowSeen
{
    int shown = 0;
    qint64 firstAfterMs = -1;
    QStringList texts;
};

// Watches for the wait window; `onShown` decides what to do once it is there.
std::unique_ptr<QTimer> watchWaitWindow(WaitWindowSeen &seen, const QElapsedTimer &since,
                                        std::function<void(QDialog *)> onShown)
{
    auto t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, [&seen, &since, onShown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (!d || !d->isVisible() || d->objectName() != u"SunucuBekleme"_s || d->property("kv_seen").toBool())
                continue;
            d->setProperty("kv_seen", true);
            ++seen.shown;
            if (seen.firstAfterMs < 0)
                seen.firstAfterMs = since.elapsed();
            seen.texts << d->windowTitle();
            for (const QLabel *l : d->findChildren<QLabel *>())
                seen.texts << l->text();
            for (const QPushButton *b : d->findChildren<QPushButton *>())
                seen.texts << b->text();
            onShown(d);
        }
    });
    t->start(100);
    return t;
}

// A signed-in administrator whose company is on the test server, behind a relay
// process of the test's own; ready is false when any of it could not be made.
struct BehindARelayProcess
{
    kvtest::AppFixture fixture;
    QString file;
    RelayProcess relay;
    bool ready = false;

    explicit BehindARelayProcess(const QString &name)
    {
        fixture.signIn(u"yonetici"_s);
        file = kvtest::serverFolder() + u"/%1_%2.fdb"_s.arg(name).arg(QRandomGenerator::global()->generate());
        if (!QFile::copy(fixture.companyPath(), file) || relay.port() == 0)
            return;
        kvtest::shareWithServer(file);
        fb::ConnectionParams p = kvtest::server(file);
        p.database = u"127.0.0.1/%1:%2"_s.arg(relay.port()).arg(file);
        kv::Frm_DataModule->connectToPath(p);
        ready = true;
    }
    ~BehindARelayProcess()
    {
        relay.resume();
        fixture.signOut();
        QFile::remove(file);
    }
};

} // namespace

class TestBaglanti : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
        kv::ConnectionRecovery::install();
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
        kv::ui::ScopedScriptedDialogs dialogs;
        BehindARelayProcess session(u"sessiz"_s);
        QVERIFY(session.ready);
        RelayProcess &relay = session.relay;

        // One group saved, one added and left unsaved.
        kv::Dataset *groups = kv::Frm_DataModule->Tbl_Cari_Grup;
        groups->open();
        for (const QString &name : {u"Kaydedilen"_s, u"Kaydedilmeyen"_s}) {
            groups->append();
            groups->setValue(u"PR_PARENT"_s, -1);
            groups->setValue(u"PR_NAME"_s, name);
            groups->post();
            if (name == u"Kaydedilen"_s)
                groups->transaction()->commitRetaining();
        }
        QDialog window;
        window.show();

        relay.stop();
        WaitWindowSeen seen;
        QElapsedTimer since;
        since.start();
        // The reconnect after the cut finds the server answering again.
        const auto watch = watchWaitWindow(seen, since, [&](QDialog *d) {
            relay.resume();
            auto *cut = d->findChild<QPushButton *>(u"BaglantiyiKes"_s);
            QVERIFY(cut);
            cut->click();
        });
        QVERIFY(!kv::Application::guarded([&] { groups->requery(); }));
        QCOMPARE(seen.shown, 1);
        QVERIFY2(seen.firstAfterMs >= 2900 && seen.firstAfterMs < 10000, qPrintable(QString::number(seen.firstAfterMs)));
        QVERIFY2(seen.texts.contains(u"Sunucu yanıt vermiyor"_s), qPrintable(seen.texts.join(u" / "_s)));
        QVERIFY(seen.texts.contains(u"Bağlantıyı Kes"_s));
        QVERIFY(std::any_of(seen.texts.begin(), seen.texts.end(),
                            [](const QString &t) { return t.contains(u"beklemeyi sürdürüyor"_s); }));
        QVERIFY(dialogs.last());
        const QString said = dialogs.last()->text;
        QVERIFY2(said.startsWith(u"Veri tabanı sunucusu yanıt vermediği için bağlantı kesildi."_s), qPrintable(said));
        QVERIFY2(said.contains(u"Kaydetmediğiniz değişiklikler sunucudaki işlemle birlikte kayboldu"_s), qPrintable(said));
        QVERIFY2(said.contains(u"Daha önce kaydettikleriniz sunucuda duruyor."_s), qPrintable(said));
        QVERIFY2(said.contains(u"Program aynı firmaya yeniden bağlandı"_s), qPrintable(said));
        QVERIFY(!window.isVisible());

        // What was saved is there, what was not is gone, and the next action works.
        dialogs.records.clear();
        QStringList names;
        QVERIFY(kv::Application::guarded([&] {
            groups->open();
            for (int i = 0; i < groups->rowCount(); ++i) {
                groups->setCurrentRow(i);
                names << groups->value(u"PR_NAME"_s).toString();
            }
        }));
        QVERIFY2(dialogs.records.isEmpty(), qPrintable(dialogs.texts().join(u" / "_s)));
        QVERIFY2(names.contains(u"Kaydedilen"_s), qPrintable(names.join(u", "_s)));
        QVERIFY2(!names.contains(u"Kaydedilmeyen"_s), qPrintable(names.join(u", "_s)));
    }

    // The answer comes after the window appeared: it closes by itself and the action
    // ends as if nothing had happened.
    void answerAfterTheWaitWindowGoesOn()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        kv::ui::ScopedScriptedDialogs dialogs;
        BehindARelayProcess session(u"gec"_s);
        QVERIFY(session.ready);
        RelayProcess &relay = session.relay;
        kv::Dataset *groups = kv::Frm_DataModule->Tbl_Cari_Grup;
        groups->open();
        groups->append();
        groups->setValue(u"PR_PARENT"_s, -1);
        groups->setValue(u"PR_NAME"_s, u"Geç gelen"_s);

        relay.stop();
        WaitWindowSeen seen;
        QElapsedTimer since;
        since.start();
        QPointer<QDialog> waitWindow;
        const auto watch = watchWaitWindow(seen, since, [&](QDialog *d) {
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
