// A real SMTP server for the mail tests: tests/support/smtp_server.py (aiosmtpd) on a
// free port of 127.0.0.1, stopped when this object goes. Messages it accepted are read
// back as a mail program sees them.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

enum class SmtpTls
{
    Plain,
    StartTls,
    Ssl
};

struct SmtpOptions
{
    SmtpTls tls = SmtpTls::Plain;
    QString login;      // "user:password": sign-in required
    QStringList refuse; // recipients answered with 550
    int slowSeconds = 0; // the answer to EHLO comes this late
};

class SmtpServer
{
public:
    using Tls = SmtpTls;
    using Options = SmtpOptions;

    SmtpServer() : SmtpServer(SmtpOptions{}) {}
    explicit SmtpServer(const SmtpOptions &o)
    {
        using namespace Qt::StringLiterals;
        QStringList args{QStringLiteral(KV_SOURCE_DIR) + u"/tests/support/smtp_server.py"_s, m_dir.path()};
        if (o.tls != Tls::Plain) {
            makeCertificate();
            args << u"--tls"_s << (o.tls == Tls::Ssl ? u"ssl"_s : u"starttls"_s) << u"--cert"_s << cert()
                 << u"--key"_s << m_dir.filePath(u"key.pem"_s);
        }
        if (!o.login.isEmpty())
            args << u"--login"_s << o.login;
        for (const QString &r : o.refuse)
            args << u"--refuse"_s << r;
        if (o.slowSeconds > 0)
            args << u"--slow"_s << QString::number(o.slowSeconds);
        m_out = m_dir.path() + u"/gelen"_s;
        QDir().mkpath(m_out);
        args[1] = m_out;
        m_process.setProgram(u"/usr/bin/python3"_s);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && m_port == 0) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(500)) {
                if (m_process.state() != QProcess::Running)
                    return;
                continue;
            }
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }
    ~SmtpServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    QString cert() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    // The certificate's key as openssl computes it, in curl's pin form: "sha256//" and
    // the base64 SHA-256 of its public key.
    QString certificatePin() const
    {
        using namespace Qt::StringLiterals;
        QProcess p;
        p.start(u"sh"_s, {u"-c"_s, u"openssl x509 -in \"$1\" -pubkey -noout | openssl pkey -pubin -outform der | "
                                    "openssl dgst -sha256 -binary | base64"_s,
                          u"sh"_s, cert()});
        p.waitForFinished(30000);
        return u"sha256//"_s + QString::fromLatin1(p.readAllStandardOutput().trimmed());
    }

    // The accepted messages so far, oldest first: the decoded view of each (see the script).
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> out;
        for (int n = 1;; ++n) {
            QFile f(m_out + u'/' + QString::number(n) + QStringLiteral(".json"));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
    }
    // Message n (1 = first) as it went over the wire.
    QByteArray raw(int n) const
    {
        QFile f(m_out + u'/' + QString::number(n) + QStringLiteral(".eml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Waits (the event loop left alone) until count messages arrived.
    bool waitFor(int count, int ms = 15000) const
    {
        QElapsedTimer t;
        t.start();
        while (messages().size() < count && t.elapsed() < ms)
            QThread::msleep(50);
        return messages().size() >= count;
    }

    // A port of 127.0.0.1 that nobody listens on (taken and let go at once).
    static int closedPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }

private:
    void makeCertificate()
    {
        using namespace Qt::StringLiterals;
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(u"openssl"_s,
                          {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                           m_dir.filePath(u"key.pem"_s), u"-out"_s, cert(), u"-days"_s, u"2"_s, u"-subj"_s,
                           u"/CN=localhost"_s, u"-addext"_s, u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s});
        p.waitForFinished(60000);
    }

    QTemporaryDir m_dir;
    QString m_out;
    QProcess m_process;
    int m_port = 0;
};

} // namespace kvtest
