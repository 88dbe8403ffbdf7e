#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kv {

// One currency of the central bank's daily exchange-rate file. Rates are Turkish
// lira per `unit` units of the currency, exactly as quoted; an empty rate is nullopt.
struct RateRow
{
    QString code; // CurrencyCode
    int unit = 1;
    QString name; // Isim, the Turkish name
    std::optional<double> forexBuying;
    std::optional<double> forexSelling;
    std::optional<double> banknoteBuying;
    std::optional<double> banknoteSelling;
};

struct RateFeedResult
{
    QList<RateRow> rows; // in file order, "XDR" left out
    QString error;       // Turkish; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Reads the central bank's daily file (root Tarih_Date, one Currency element per currency).
struct RateFeed
{
    static RateFeedResult parse(const QByteArray &xml);
    static RateFeedResult parseFile(const QString &path);

    static QString currentPath();                 // "/kurlar/today.xml"
    static QString archivePath(const QDate &day); // "/kurlar/200903/05032009.xml"
};

} // namespace kv
