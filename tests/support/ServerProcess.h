#pragma once

#include <QString>
#include <chrono>
#include <sys/types.h>

namespace kvtest {

// The process on this machine that listens on the TCP port (any local address); 0 when
// there is none, or when its sockets cannot be seen (another user's process, for a test
// that is neither root nor that user).
pid_t listeningProcess(quint16 port);
// This process's established connections to the port (on any host).
int connectionsTo(quint16 port);
// Whether the process is stopped by a signal now.
bool isStopped(pid_t pid);

// Stops a process (SIGSTOP) at once and resumes it (SIGCONT) on resume() or when
// destroyed. A watchdog process of its own resumes it as well once `limit` has passed or
// this process has ended in any way (failed, crashed, killed on a time-out): a stopped
// server never outlives its test nor keeps others waiting for long.
class StoppedProcess
{
public:
    StoppedProcess(pid_t pid, std::chrono::milliseconds limit);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;
    // Whether the process was stopped and is not resumed yet; false with error() set when
    // it could not be stopped or watched.
    bool stopped() const { return m_stopped; }
    QString error() const { return m_error; }
    void resume();

private:
    pid_t m_pid = 0;
    int m_watchdog = -1; // write end of the watchdog's pipe: closing it resumes
    bool m_stopped = false;
    QString m_error;
};

} // namespace kvtest
