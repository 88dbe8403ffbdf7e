/*
 * Fetches an exchange-rate feed from the configured server and returns its parsed rows. download()
 * calls get(), which waits in a local event loop so that callers see a plain blocking call, then
 * writes the body to Today.xml and parses that file. The failures checked along the way are thrown
 * as fb::Error.
 */
#include "masterdata/Internet.h"

#include "data/ProgramFolder.h"
#include "fb/Error.h"
#include "ini/IniFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QUrl &baseOverride()
{
    static QUrl url;
    return url;
}
} // namespace

RateDownloader::RateDownloader(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
    // This applies to the whole application, not just to this object's network manager.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

RateDownloader::~RateDownloader() = default;

QUrl RateDownloader::baseUrl()
{
    if (!baseOverride().isEmpty())
        return baseOverride();
    const IniSnapshot ini = IniSnapshot::load(ProgramFolder::settingsFile(u"Kur.ini"_s));
    if (!ini.ok())
        throw fb::Error(ini.error());
    // The default passed here covers a missing key; the isEmpty() checks below cover one that is
    // present but blank.
    const QString scheme = ini.readString(u"TCMB"_s, u"Sema"_s, u"https"_s).trimmed();
    const QString server = ini.readString(u"TCMB"_s, u"Sunucu"_s, u"www.tcmb.gov.tr"_s).trimmed();
    QUrl url;
    url.setScheme(scheme.isEmpty() ? u"https"_s : scheme);
    // An authority, unlike a host, may carry a port, so "server:8080" works as a setting.
    url.setAuthority(server.isEmpty() ? u"www.tcmb.gov.tr"_s : server);
    return url;
}

void RateDownloader::setBaseUrlOverride(const QUrl &url)
{
    baseOverride() = url;
}

QString RateDownloader::todayFile()
{
    return ProgramFolder::settingsFolder() + u"/Today.xml"_s;
}

QByteArray RateDownloader::get(const QString &path)
{
    QUrl url = baseUrl();
    url.setPath(path);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_net->get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() makes the reply emit finished, which ends the loop; the flag then tells a timeout
    // from an ordinary end.
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(m_timeoutMs);
    // A reply that has already finished would not signal again. Shutting out user input keeps a
    // second click from starting another download meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    reply->deleteLater();
    if (timedOut)
        throw fb::Error(u"Bağlantı zaman aşımına uğradı."_s);
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (body.isEmpty())
        throw fb::Error(u"Bağlantı sırasında hata oluştu!"_s);
    return body;
}

QList<RateRow> RateDownloader::download(const QString &path)
{
    const QByteArray body = get(path);
    // The file is kept (and overwritten next time) so the user can look at what came.
    QDir().mkpath(ProgramFolder::settingsFolder());
    // QSaveFile replaces the old file only on commit(), so a failed write leaves the previous one
    // in place.
    QSaveFile file(todayFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        throw fb::Error(u"Kur dosyası yazılamadı: %1"_s.arg(todayFile()));
    const RateFeedResult parsed = RateFeed::parseFile(todayFile());
    if (!parsed.ok())
        throw fb::Error(parsed.error);
    return parsed.rows;
}

} // namespace kv
