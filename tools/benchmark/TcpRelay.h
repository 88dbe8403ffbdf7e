#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// A loopback TCP relay between the client library and the Firebird server that
// counts request/response turns: each time a client starts sending after it has
// received something (or for the first time), one round trip begins. Every real
// wait is counted; a pipelined send that races the answer to an earlier packet
// counts as one more, so the figure can overstate but never understate.
class TcpRelay
{
public:
    TcpRelay(const QString &upstreamHost, quint16 upstreamPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    // Listens on 127.0.0.1 (on port, or an ephemeral one for 0) and returns the port;
    // throws fb::Error. After stop() it may start again on the same port, as a server
    // that was stopped and started again.
    quint16 start(quint16 port = 0);
    // Stops listening and cuts every relayed connection.
    void stop();

    // Holds every chunk back this long in each direction, so a request/response turn
    // costs twice as much, as over a slow link. Set before start().
    void setOneWayDelay(std::chrono::microseconds d) { m_delay = d; }

    quint64 roundTrips() const { return m_roundTrips.load(); }
    quint64 bytesToServer() const { return m_up.load(); }
    quint64 bytesToClient() const { return m_down.load(); }

private:
    // Chunks read but not yet due for sending (delayed relays only).
    struct Queue
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<char>>> chunks;
        bool closed = false;
    };
    struct Link
    {
        int client = -1;
        int server = -1;
        std::atomic<int> lastDirection{0}; // 0 none yet, 1 to server, 2 to client
        std::thread up;
        std::thread down;
        Queue upQueue;
        Queue downQueue;
        std::thread upSender;
        std::thread downSender;
    };

    void acceptLoop();
    void pump(Link *link, bool toServer);
    void sendDue(Link *link, bool toServer);
    int connectUpstream() const;

    QString m_host;
    quint16 m_port;
    int m_listen = -1;
    std::thread m_acceptor;
    std::atomic<bool> m_stopping{false};
    std::chrono::microseconds m_delay{0};
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Link>> m_links;
    std::atomic<quint64> m_roundTrips{0};
    std::atomic<quint64> m_up{0};
    std::atomic<quint64> m_down{0};
};

} // namespace bench
