#pragma once

#include <chrono>
#include <functional>

namespace Firebird {
class IAttachment;
}

namespace fb {

// A call that has not come back from the server for a while, as the slow-server
// handler sees it on the thread that waits for it.
class Waiting
{
public:
    virtual ~Waiting() = default;
    // The call came back (with an answer or an error); the handler returns.
    virtual bool finished() const = 0;
    // Since the call was made.
    std::chrono::milliseconds elapsed() const;
    // Gives the server up: every connection to a server is aborted, the call fails as
    // a lost connection (or a failed one while connecting), and the handler returns.
    virtual void cut() = 0;

protected:
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};

// Calls that can reach a server, made on the thread that installs the handler, run
// on a helper thread while that thread waits: when the answer has not come within
// `patience`, the handler is called on the waiting thread and returns once
// waiting.finished() or after waiting.cut(). Local (embedded) work runs as before.
// An empty handler switches the watch off.
void setSlowServerHandler(std::function<void(Waiting &)> handler,
                          std::chrono::milliseconds patience = std::chrono::seconds(3));

namespace detail {
// Whether the calling thread's next call goes through a helper thread.
bool watching();
// Runs job on a helper thread and waits for it as described above; rethrows its
// exception, or throws the lost connection when the user gave the server up.
void runWatched(const std::function<void()> &job);
// A connection being made: on a cut the caller stops waiting at once and the job
// finishes alone, `discard` cleaning up what it made after all. Both run on the helper.
void runConnect(std::function<void()> job, std::function<void()> discard);
// Server connections, so that a cut can abort them (from the waiting thread, while
// the helper is blocked in one of them).
void serverAttached(Firebird::IAttachment *att);
void serverDetached(Firebird::IAttachment *att);
// While a connection to a server is made on this thread, calls are watched even
// before any connection exists.
struct ConnectingScope
{
    ConnectingScope();
    ~ConnectingScope();
    ConnectingScope(const ConnectingScope &) = delete;
    ConnectingScope &operator=(const ConnectingScope &) = delete;
};
} // namespace detail

} // namespace fb
