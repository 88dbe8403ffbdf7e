/*
 * Lets a thread wait for blocking Firebird calls and give up when the server stays silent. The
 * call runs as a Job on a helper thread; once the patience has passed, the handler runs on the
 * waiting thread and may cut the wait. A cut aborts the registered server connections, which makes
 * an ordinary call return, while a connection still being made is abandoned to its helper.
 * Watching applies to the thread that set the handler, while it is connecting or a server
 * connection is registered.
 */
#include "fb/SlowServer.h"

#include "fb/Client.h"
#include "fb/Error.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <ibase.h>

using namespace Qt::StringLiterals;

namespace fb {

std::chrono::milliseconds Waiting::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started);
}

namespace detail {

namespace {

// Caller and helper share it through shared_ptr, so it outlives whichever lets go first. error is
// written before done is set under the mutex, so a caller that has seen done can read it.
struct Job
{
    std::function<void()> run;
    std::function<void()> discard; // set for a connection being made
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    bool abandoned = false; // the caller stopped waiting (connections only)
};

// Helper threads: one is normally enough; another starts when a connection given
// up on still keeps one busy. Never destroyed, so that exit does not race them.
struct Pool
{
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<std::shared_ptr<Job>> jobs;
    int idle = 0;

    void post(std::shared_ptr<Job> job)
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        // The new thread counts itself idle in work() and finds the job at once, because wait()
        // tests the queue before it sleeps.
        if (idle == 0)
            std::thread([this] { work(); }).detach();
        else
            queued.notify_one();
    }

    void work()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                ++idle;
                queued.wait(lock, [&] { return !jobs.empty(); });
                --idle;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            try {
                job->run();
            } catch (...) {
                // An exception that left the thread would end the program, so it is stored for
                // runOnHelper() to rethrow in the caller.
                job->error = std::current_exception();
            }
            // Declared after job, so the mutex is unlocked before the last reference can destroy
            // the Job that holds it.
            std::lock_guard lock(job->mutex);
            job->done = true;
            // discard also runs when run threw, so it has to cope with a connection that was never
            // made.
            if (job->abandoned && job->discard) {
                try {
                    job->discard();
                } catch (...) {
                }
            }
            job->doneChanged.notify_all();
        }
    }
};

Pool &pool()
{
    static Pool *p = new Pool;
    return *p;
}

std::mutex g_mutex; // guards the handler and the list of server connections
std::function<void(Waiting &)> g_handler;
std::chrono::milliseconds g_patience{3000};
std::atomic<std::thread::id> g_thread{};
std::vector<Firebird::IAttachment *> g_servers;
std::atomic<int> g_serverCount{0};
thread_local int t_connecting = 0;
thread_local bool t_waiting = false;

void abortServers()
{
    std::lock_guard lock(g_mutex);
    for (Firebird::IAttachment *a : g_servers) {
        try {
            // cut() is meant for the handler, where call() would be refused by
            // refuseWhileWaiting(); callDirect() avoids that check.
            callDirect([&](Firebird::ThrowStatusWrapper *st) { a->cancelOperation(st, fb_cancel_abort); });
        } catch (const Error &) {
            // Already broken: nothing left to abort.
        }
    }
}

class JobWaiting final : public Waiting
{
public:
    explicit JobWaiting(std::shared_ptr<Job> job) : m_job(std::move(job)) { m_started = m_job->started; }
    bool finished() const override
    {
        std::lock_guard lock(m_job->mutex);
        return m_job->done;
    }
    void cut() override
    {
        m_cut = true;
        abortServers();
    }
    bool wasCut() const { return m_cut; }

private:
    std::shared_ptr<Job> m_job;
    bool m_cut = false;
};

// Returns whether the user gave the server up.
bool waitFor(const std::shared_ptr<Job> &job)
{
    std::function<void(Waiting &)> handler;
    std::chrono::milliseconds patience;
    {
        // Copied so that the handler runs without g_mutex. cut() takes that mutex in
        // abortServers(), and holding it here would deadlock.
        std::lock_guard lock(g_mutex);
        handler = g_handler;
        patience = g_patience;
    }
    {
        std::unique_lock lock(job->mutex);
        if (job->doneChanged.wait_for(lock, patience, [&] { return job->done; }))
            return false;
    }
    JobWaiting waiting(job);
    {
        t_waiting = true;
        struct Reset
        {
            ~Reset() { t_waiting = false; }
        } reset;
        if (handler)
            handler(waiting);
    }
    std::unique_lock lock(job->mutex);
    if (waiting.wasCut() && job->discard) {
        // The helper looks at this mark under the same mutex after it sets done, so a connection
        // that completes later is passed to discard there.
        job->abandoned = !job->done;
        return true;
    }
    // After a cut the aborted connection makes the call return at once.
    job->doneChanged.wait(lock, [&] { return job->done; });
    return waiting.wasCut();
}

const QString kCutDetails = u"Sunucu yanıt vermediği için kullanıcı bağlantıyı kesti."_s;

} // namespace

bool watching()
{
    // call() asks this before it runs a request, so it reads atomics and takes no lock. Without a
    // handler g_thread holds an empty id, which matches no running thread.
    if (g_thread.load() != std::this_thread::get_id())
        return false;
    return t_connecting > 0 || g_serverCount.load() > 0;
}

namespace {

void runOnHelper(const std::shared_ptr<Job> &j, Error::Kind cutKind, const QString &cutSentence)
{
    pool().post(j);
    if (waitFor(j))
        throw Error(cutKind, cutSentence, kCutDetails);
    if (j->error)
        std::rethrow_exception(j->error);
}

void refuseWhileWaiting()
{
    // The handler runs on the waiting thread, so database work started from it would nest a second
    // wait inside the first.
    if (t_waiting)
        throw Error(u"Sunucu bir önceki işleme henüz yanıt vermedi; o işlem bitmeden yenisi başlatılamaz."_s);
}

} // namespace

void runWatched(const std::function<void()> &job)
{
    refuseWhileWaiting();
    auto j = std::make_shared<Job>();
    // Holding the caller's function by reference works because waitFor() returns only after a job
    // without discard is done, even after a cut.
    j->run = [&job] { job(); };
    runOnHelper(j, Error::Kind::ConnectionLost, u"Veri tabanı sunucusu yanıt vermediği için bağlantı kesildi."_s);
}

void runConnect(std::function<void()> job, std::function<void()> discard)
{
    refuseWhileWaiting();
    auto j = std::make_shared<Job>();
    // Moved in, not referenced: an abandoned connect runs on after this function has thrown, so
    // neither function may refer to the caller's stack.
    j->run = std::move(job);
    j->discard = std::move(discard);
    runOnHelper(j, Error::Kind::ConnectFailed,
                u"Veri tabanı sunucusu yanıt vermediği için bağlanmaktan vazgeçildi."_s);
}

void serverAttached(Firebird::IAttachment *att)
{
    std::lock_guard lock(g_mutex);
    att->addRef(); // stays valid for a cut even while another thread detaches it
    g_servers.push_back(att);
    g_serverCount.store(static_cast<int>(g_servers.size()));
}

void serverDetached(Firebird::IAttachment *att)
{
    std::lock_guard lock(g_mutex);
    // Gives back the reference taken in serverAttached(), and only if the attachment was listed.
    if (std::erase(g_servers, att) > 0)
        att->release();
    g_serverCount.store(static_cast<int>(g_servers.size()));
}

// A counter, so that the end of an inner scope does not switch watching off for the outer one.
ConnectingScope::ConnectingScope() { ++t_connecting; }
ConnectingScope::~ConnectingScope() { --t_connecting; }

} // namespace detail

void setSlowServerHandler(std::function<void(Waiting &)> handler, std::chrono::milliseconds patience)
{
    std::lock_guard lock(detail::g_mutex);
    // Read before the move below, which may leave handler empty.
    const bool on = static_cast<bool>(handler);
    detail::g_handler = std::move(handler);
    detail::g_patience = patience;
    detail::g_thread.store(on ? std::this_thread::get_id() : std::thread::id{});
}

} // namespace fb
