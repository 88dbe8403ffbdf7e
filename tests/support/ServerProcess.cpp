#include "ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvtest {

namespace {

// Socket inodes from the kernel's tables (IPv4 and IPv6): those in `state` whose local
// (or, with `remote`, peer) port is `port`.
QSet<QString> socketInodes(quint16 port, QLatin1StringView state, bool remote)
{
    QSet<QString> inodes;
    for (const QString &table : {u"/proc/net/tcp"_s, u"/proc/net/tcp6"_s}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // header
        while (!f.atEnd()) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
            const QStringList cols = QString::fromLatin1(f.readLine()).simplified().split(u' ');
            if (cols.size() < 10 || cols[3] != state)
                continue;
            bool ok = false;
            if (cols[remote ? 2 : 1].section(u':', 1).toUShort(&ok, 16) == port && ok)
                inodes.insert(cols[9]);
        }
    }
    return inodes;
}

// How many of the process's open files are among the sockets.
int socketsHeld(const QString &pid, const QSet<QString> &inodes)
{
    int held = 0;
    const QDir fds(u"/proc/%1/fd"_s.arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString name =
            QFileInfo(QFileInfo(fds.filePath(fd)).symLinkTarget()).fileName(); // "socket:[123]"
        if (name.startsWith(u"socket:["_s) && inodes.contains(name.mid(8).chopped(1)))
            ++held;
    }
    return held;
}

constexpr QLatin1StringView kEstablished("01");
constexpr QLatin1StringView kListening("0A");

} // namespace

pid_t listeningProcess(quint16 port)
{
    const QSet<QString> inodes = socketInodes(port, kListening, false);
    if (inodes.isEmpty())
        return 0;
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t value = static_cast<pid_t>(pid.toInt(&numeric));
        if (numeric && socketsHeld(pid, inodes) > 0)
            return value;
    }
    return 0;
}

int connectionsTo(quint16 port)
{
    return socketsHeld(u"self"_s, socketInodes(port, kEstablished, true));
}

bool isStopped(pid_t pid)
{
    QFile f(u"/proc/%1/stat"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold spaces and parentheses itself.
    const QByteArray stat = f.readAll();
    const qsizetype end = stat.lastIndexOf(") ");
    return end >= 0 && stat.size() > end + 2 && stat[end + 2] == 'T';
}

namespace {

// Runs in the watchdog (a forked copy of a threaded program): system calls only.
[[noreturn]] void watch(int pipeIn, pid_t pid, std::chrono::milliseconds limit)
{
    // A copy of the program's server sockets here would keep them open after the
    // program has abandoned them.
    if (::close_range(static_cast<unsigned>(pipeIn) + 1, ~0U, 0) != 0)
        for (int fd = pipeIn + 1; fd < 65536; ++fd)
            ::close(fd);
    for (int fd = 3; fd < pipeIn; ++fd)
        ::close(fd);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long spent =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
        const long long left = limit.count() - spent;
        if (left <= 0)
            break;
        pollfd p{pipeIn, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0 || (r < 0 && errno != EINTR))
            break; // resumed, or the program has ended
    }
    ::kill(pid, SIGCONT);
    ::_exit(0);
}

} // namespace

StoppedProcess::StoppedProcess(pid_t pid, std::chrono::milliseconds limit) : m_pid(pid)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = u"no pipe for the watchdog"_s;
        return;
    }
    const pid_t first = ::fork();
    if (first == 0) {
        // A session of its own, and the grandchild orphaned: a time-out that ends this
        // program with its children does not end the watchdog.
        ::setsid();
        const pid_t second = ::fork();
        if (second == 0) {
            ::close(fds[1]);
            watch(fds[0], pid, limit);
        }
        ::_exit(second < 0 ? 1 : 0);
    }
    ::close(fds[0]);
    if (first < 0) {
        ::close(fds[1]);
        m_error = u"the watchdog could not be started"_s;
        return;
    }
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::close(fds[1]);
        m_error = u"the watchdog could not be started"_s;
        return;
    }
    m_watchdog = fds[1];
    if (::kill(pid, SIGSTOP) != 0) {
        m_error = QString::fromLocal8Bit(::strerror(errno));
        resume();
        return;
    }
    m_stopped = true;
}

StoppedProcess::~StoppedProcess()
{
    resume();
}

void StoppedProcess::resume()
{
    if (m_stopped)
        ::kill(m_pid, SIGCONT);
    m_stopped = false;
    if (m_watchdog >= 0)
        ::close(m_watchdog);
    m_watchdog = -1;
}

} // namespace kvtest
