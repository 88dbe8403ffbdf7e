#pragma once

#include <QString>
#include <atomic>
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

    quint64 roundTrips() const { return m_roundTrips.load(); }
    quint64 bytesToServer() const { return m_up.load(); }
    quint64 bytesToClient() const { return m_down.load(); }

private:
    struct Link
    {
        int client = -1;
        int server = -1;
        std::atomic<int> lastDirection{0}; // 0 none yet, 1 to server, 2 to client
        std::thread up;
        std::thread down;
    };

    void acceptLoop();
    void pump(Link *link, bool toServer);
    int connectUpstream() const;

    QString m_host;
    quint16 m_port;
    int m_listen = -1;
    std::thread m_acceptor;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Link>> m_links;
    std::atomic<quint64> m_roundTrips{0};
    std::atomic<quint64> m_up{0};
    std::atomic<quint64> m_down{0};
};

} // namespace bench
