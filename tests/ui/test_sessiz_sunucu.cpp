// The test server's own process stopped (SIGSTOP) in the middle of a user action and
// resumed (SIGCONT) by the test: the wait window comes, "Bağlantıyı Kes" gives the
// silent server up while it is still stopped, and the work goes on once it answers.
// Every other connection to that server waits meanwhile, so ctest runs nothing beside
// this program and the stop lasts only as long as the check needs.

#include "ServerProcess.h"
#include "SilentServer.h"
#include "TestSupport.h"

#include "data/datamodul.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestSessizSunucu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kvtest::installConnectionRecovery(this); }

    void stoppedServerCanBeCut()
    {
        if (!kvtest::serverAvailable())
            QSKIP("no test server configured (./test.sh starts one)");
        const pid_t pid = kvtest::listeningProcess(kvtest::serverPort());
        if (pid == 0)
            QSKIP(
                "the test server's process was not found: it runs on another machine, or as another user "
                "whose processes this one may neither see nor signal (run as root or as the server's user)");
        if (::kill(pid, 0) != 0)
            QSKIP("the test server's process may not be signalled (run as root or as the server's user)");

        kvtest::CompanyOnServer company(u"durdurulan"_s);
        QVERIFY(company.ready);
        kv::Frm_DataModule->connectToPath(kvtest::server(company.file));

        // Never longer than the wait window's three seconds and a few more, whatever
        // happens to this test.
        std::optional<kvtest::StoppedProcess> stopped;
        QElapsedTimer stoppedFor;
        qint64 stoppedMs = -1;
        int heldBefore = -1;
        int heldAfterCut = -1;
        bool stillStopped = false;
        kvtest::cutASilentServer(
            company,
            [&] {
                heldBefore = kvtest::connectionsTo(kvtest::serverPort());
                stopped.emplace(pid, 8s);
                stoppedFor.start();
                QVERIFY2(stopped->stopped(), qPrintable(stopped->error()));
            },
            [&](QPushButton *cut) {
                // Cut while the server is still stopped: giving it up needs no answer,
                // and the program lets go of its connections at once.
                cut->click();
                heldAfterCut = kvtest::connectionsTo(kvtest::serverPort());
                stillStopped = kvtest::isStopped(pid);
                stopped->resume();
                stoppedMs = stoppedFor.elapsed();
            });
        stopped.reset();
        qInfo("the server was stopped for %lld ms", stoppedMs);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(heldBefore > 0, "the program held no connection to the server");
        QVERIFY(stillStopped);
        QCOMPARE(heldAfterCut, 0);

        // The server's guard left it alone: the same process answers, nothing restarted.
        QCOMPARE(kvtest::listeningProcess(kvtest::serverPort()), pid);
    }
};

QTEST_MAIN(TestSessizSunucu)
#include "test_sessiz_sunucu.moc"
