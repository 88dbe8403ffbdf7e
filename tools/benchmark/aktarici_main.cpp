// The counting relay as a process of its own: a test stops it (SIGSTOP) to play a
// server that keeps its connections open but answers nothing, and resumes it (SIGCONT).
// Prints the port it listens on as the first line, then relays until it is terminated.

#include "TcpRelay.h"

#include "fb/Error.h"

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << u"Kullanım / Usage: velvora-aktarici SUNUCU PORT [GECIKME_MS]\n"_s;
        return 2;
    }
    bool ok = false;
    const auto port = static_cast<quint16>(args[2].toUInt(&ok));
    const int delayMs = args.size() > 3 ? args[3].toInt() : 0;
    if (!ok) {
        err << u"Geçersiz port / invalid port: "_s << args[2] << u'\n';
        return 2;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr); // the relay's threads inherit the mask
    try {
        bench::TcpRelay relay(args[1], port);
        relay.setOneWayDelay(std::chrono::microseconds(delayMs * 500));
        const quint16 listening = relay.start();
        QTextStream(stdout) << listening << u'\n' << Qt::flush;
        int sig = 0;
        sigwait(&set, &sig);
        relay.stop();
    } catch (const fb::Error &e) {
        err << QString::fromUtf8(e.what()) << u'\n';
        return 1;
    }
    return 0;
}
