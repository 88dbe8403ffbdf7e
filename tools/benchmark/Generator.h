#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace bench {

struct Sizes
{
    int customers = 5000;
    int products = 10000;
    int quotations = 20000;
    int linesPerQuotation = 10;
};

struct TableRate
{
    QString table;
    qint64 rows = 0;
    double seconds = 0; // executes and the commits they triggered
};

struct Product
{
    qint64 id = 0;
    double kdv = 20;
};

struct Generated
{
    double schemaSeconds = 0; // empty database from the built-in scripts
    QList<TableRate> tables;
    qint64 totalRows = 0;
    double totalSeconds = 0; // wall time of all inserts, commits included
    std::vector<qint64> quotationIds;
    std::vector<Product> products;
};

// Creates an empty company database at path (embedded) and fills it with plain
// parameterised inserts, so the database's own triggers compute lines and totals.
Generated generateCompanyDatabase(const QString &path, const Sizes &sizes,
                                  const std::function<void(const QString &)> &progress);

} // namespace bench
