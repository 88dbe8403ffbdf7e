// The program's way back from a lost database server: the user is told in Turkish what
// was lost, the open windows close, and the same company is connected again without a
// restart once the server answers.

#include "AppFixture.h"
#include "TcpRelay.h"
#include "TestSupport.h"

#include "app/Application.h"
#include "app/ConnectionRecovery.h"
#include "app/Rights.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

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
};

QTEST_MAIN(TestBaglanti)
#include "test_baglanti.moc"
