/*
 * Forwards TCP connections from a loopback port to the server and counts the turns and bytes
 * passing through. An acceptor thread pairs each client with its own server connection in a Link,
 * whose two pump threads each carry one direction. With a delay set, the pumps only queue chunks
 * and two sender threads forward them when due. stop() ends the threads in that same order,
 * acceptor, pumps, senders, and closes the sockets only after the threads using them have been
 * joined.
 */
#include "TcpRelay.h"

#include "fb/Error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

void noDelay(int fd)
{
    // Without it small packets wait for delayed acknowledgements and every turn costs ~40 ms.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

// send() may accept only part of the data: of 65536 bytes it may take 40000, and the loop goes on
// with the other 25536. MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that
// would end the process.
bool sendAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TcpRelay::TcpRelay(const QString &upstreamHost, quint16 upstreamPort)
    : m_host(upstreamHost), m_port(upstreamPort)
{
}

// Destroying a std::thread that is still joinable terminates the program, so the threads are
// joined here if stop() was not called.
TcpRelay::~TcpRelay()
{
    stop();
}

int TcpRelay::connectUpstream() const
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    const QByteArray host = m_host.toUtf8();
    const QByteArray port = QByteArray::number(m_port);
    if (getaddrinfo(host.constData(), port.constData(), &hints, &res) != 0 || !res)
        return -1;
    int fd = -1;
    for (addrinfo *a = res; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        // Keeps a closed descriptor from being returned when no further address works.
        fd = -1;
    }
    freeaddrinfo(res);
    if (fd >= 0)
        noDelay(fd);
    return fd;
}

quint16 TcpRelay::start(quint16 port)
{
    // Cleared for a restart after stop(). The counters are not reset, so callers compare two
    // readings.
    m_stopping.store(false);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        throw fb::Error(u"Aktarıcı soketi açılamadı: %1"_s.arg(systemError()));
    int one = 1;
    // Allows binding the same port again while connections from before a stop() linger in
    // TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
        ::listen(m_listen, 8) != 0)
        throw fb::Error(u"Aktarıcı 127.0.0.1 üzerinde dinleyemedi: %1"_s.arg(systemError()));
    // With port 0 the system picks the port, and only getsockname tells which.
    socklen_t len = sizeof(addr);
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    // Fail early (and clearly) when the server cannot be reached at all.
    const int probe = connectUpstream();
    if (probe < 0)
        throw fb::Error(u"Sunucuya bağlanılamadı: %1:%2"_s.arg(m_host).arg(m_port));
    ::close(probe);
    // Started last, so a throw above leaves no thread behind; the listening socket is then closed
    // by stop(). The probe connection went past the pumps and is not counted.
    m_acceptor = std::thread([this] { acceptLoop(); });
    return ntohs(addr.sin_port);
}

void TcpRelay::acceptLoop()
{
    while (!m_stopping.load()) {
        const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR)
                continue;
            return; // the listening socket was shut down
        }
        noDelay(c);
        const int s = connectUpstream();
        // Only this client is turned away; the relay keeps accepting others.
        if (s < 0) {
            ::close(c);
            continue;
        }
        std::lock_guard lock(m_mutex);
        auto link = std::make_unique<Link>();
        link->client = c;
        link->server = s;
        // The threads hold this raw pointer. It stays valid when m_links grows, because the vector
        // moves the unique_ptr and not the Link.
        Link *l = link.get();
        l->up = std::thread([this, l] { pump(l, true); });
        l->down = std::thread([this, l] { pump(l, false); });
        // pump() tests the same delay, so it must not change while the relay runs: chunks queued
        // without a sender would never leave.
        if (m_delay.count() > 0) {
            l->upSender = std::thread([this, l] { sendDue(l, true); });
            l->downSender = std::thread([this, l] { sendDue(l, false); });
        }
        m_links.push_back(std::move(link));
    }
}

// Both pumps of a link share lastDirection, and a turn is counted when the client sends after
// anything but itself. Chunks from client, client, server, client count 1, 0, 0, 1, so two round
// trips.
void TcpRelay::pump(Link *link, bool toServer)
{
    const int from = toServer ? link->client : link->server;
    const int to = toServer ? link->server : link->client;
    const int direction = toServer ? 1 : 2;
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const ssize_t r = ::recv(from, buf.data(), buf.size(), 0);
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means the peer finished sending, a negative value that the connection failed; both
        // end this direction only.
        if (r <= 0)
            break;
        // Marked before forwarding: the answer can only come after this.
        if (link->lastDirection.exchange(direction) != direction && toServer)
            m_roundTrips.fetch_add(1);
        (toServer ? m_up : m_down).fetch_add(static_cast<quint64>(r));
        if (m_delay.count() > 0) {
            // Each chunk leaves when its own delay is over, so chunks in flight overlap
            // as on a real link instead of queueing behind each other's delay.
            Queue &q = toServer ? link->upQueue : link->downQueue;
            std::lock_guard lock(q.mutex);
            q.chunks.emplace_back(std::chrono::steady_clock::now() + m_delay,
                                  std::vector<char>(buf.begin(), buf.begin() + r));
            q.ready.notify_one();
            continue;
        }
        if (!sendAll(to, buf.data(), static_cast<size_t>(r)))
            break;
    }
    if (m_delay.count() > 0) {
        Queue &q = toServer ? link->upQueue : link->downQueue;
        std::lock_guard lock(q.mutex);
        // Set under the mutex, so the sender cannot miss it between testing its condition and
        // going to sleep.
        q.closed = true;
        q.ready.notify_one();
        return; // the sender shuts the other side down once the queue is empty
    }
    ::shutdown(to, SHUT_WR);
}

// Sends queued chunks in order, each at its own time: with a 5 ms delay, chunks read at 0 and 1 ms
// leave at 5 and 6 ms. The loop ends when the queue is closed and empty, or when sending fails.
void TcpRelay::sendDue(Link *link, bool toServer)
{
    const int to = toServer ? link->server : link->client;
    Queue &q = toServer ? link->upQueue : link->downQueue;
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.ready.wait(lock, [&] { return q.closed || !q.chunks.empty(); });
        if (q.chunks.empty())
            break; // closed and drained
        // One pump fills the queue with a constant delay, so the front chunk is the earliest due.
        const auto due = q.chunks.front().first;
        if (std::chrono::steady_clock::now() < due) {
            q.ready.wait_until(lock, due);
            // The wait can end early when another chunk arrives, so the time is checked again.
            continue;
        }
        std::vector<char> chunk = std::move(q.chunks.front().second);
        q.chunks.pop_front();
        // Released while sending, which may block, so that the pump can go on reading and
        // queueing.
        lock.unlock();
        const bool ok = sendAll(to, chunk.data(), chunk.size());
        lock.lock();
        if (!ok) {
            q.chunks.clear();
            break;
        }
    }
    ::shutdown(to, SHUT_WR);
}

void TcpRelay::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (m_listen < 0)
        return;
    m_stopping.store(true);
    ::shutdown(m_listen, SHUT_RDWR);
    // The shutdown wakes the blocked accept. Closing waits for the join, since the descriptor
    // number could otherwise be reused while the acceptor still uses it.
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listen);
    m_listen = -1;
    std::lock_guard lock(m_mutex);
    // No new links can appear now. Shutting both sockets down ends the pumps' recv, and the pumps
    // close the queues the senders wait on, so the pumps are joined first. None of these threads
    // takes m_mutex, so holding it here cannot block them.
    for (auto &l : m_links) {
        ::shutdown(l->client, SHUT_RDWR);
        ::shutdown(l->server, SHUT_RDWR);
        if (l->up.joinable())
            l->up.join();
        if (l->down.joinable())
            l->down.join();
        if (l->upSender.joinable())
            l->upSender.join();
        if (l->downSender.joinable())
            l->downSender.join();
        ::close(l->client);
        ::close(l->server);
    }
    m_links.clear();
}

} // namespace bench
