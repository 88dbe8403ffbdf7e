#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "Generator.h"

namespace bench {

struct ServerTarget
{
    QString host; // as the client reaches the server: "127.0.0.1" or "127.0.0.1/3050"
    QString password;
    QString folder; // a local folder the server's firebird user can write

    // The host and port the relay connects to (3050 unless host names another).
    QString hostName() const { return host.section(u'/', 0, 0); }
    quint16 port() const { return host.contains(u'/') ? host.section(u'/', 1).toUShort() : quint16(3050); }
};

struct PostFigures
{
    QString databasePath; // the server-side copy
    int posts = 0;
    std::vector<double> insertPostMs;
    std::vector<quint64> insertPostTrips;
    std::vector<quint64> appendTrips;
    std::vector<double> editPostMs;
    std::vector<quint64> editPostTrips;
    quint64 openTrips = 0; // header and lines of one quotation
    QVariant lineTotal;    // SATIR_TOPLAM of the last posted line as re-read
    QVariant headerTotalBefore;
    QVariant headerTotalAfter; // GENEL_TOPLAM of the header as re-read after the posts
    qint64 quotationId = 0;
    int linesBefore = 0;
};

// Copies the database to the server folder, connects a TFrm_DataModule through a
// counting loopback relay and posts quotation lines one by one.
PostFigures measureLinePosts(const QString &localDatabase, const ServerTarget &server, const Generated &data,
                             int posts, bool keepCopy);

} // namespace bench
