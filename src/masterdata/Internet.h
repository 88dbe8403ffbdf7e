#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "tcmb/RateFeed.h"

class QNetworkAccessManager;

namespace kv {

// The rate windows' internet connection: one per window, living as long as the
// window, using the system's proxy settings. Downloads block the caller (the UI
// waits in a local event loop) until the answer comes or the time-out ends them.
class RateDownloader : public QObject
{
    Q_OBJECT
public:
    explicit RateDownloader(QObject *parent = nullptr);
    ~RateDownloader() override;

    // GETs <base><path>, writes the body as Today.xml, then reads the rows from
    // that file. Failures throw fb::Error with a Turkish message; nothing is
    // written when the body is empty.
    QList<RateRow> download(const QString &path);
    QByteArray get(const QString &path);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // scheme://server from Ayarlar/Kur.ini [TCMB] Sema / Sunucu, unless overridden.
    // Throws fb::Error when Kur.ini is there but cannot be read (IniSnapshot).
    static QUrl baseUrl();
    static void setBaseUrlOverride(const QUrl &url); // empty restores the setting
    static QString todayFile();                      // <settings folder>/Today.xml

private:
    QNetworkAccessManager *m_net;
    int m_timeoutMs = 20000;
};

} // namespace kv
