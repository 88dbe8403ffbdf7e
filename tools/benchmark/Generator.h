#pragma once

#include <QList>
#include <QtGlobal>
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
    int years = 1; // quotation dates spread over this many years back from today
    // In proportion to the quotations: an order for every fifth, with half as many lines,
    // a call for every second, an appointment and a task for every fifth.
    int orders() const { return quotations / 5; }
    int linesPerOrder() const { return qMax(1, linesPerQuotation / 2); }
    int calls() const { return quotations / 2; }
    int appointments() const { return quotations / 5; }
    int tasks() const { return quotations / 5; }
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
// owner is who the database and its objects belong to, as if that account had made it.
Generated generateCompanyDatabase(const QString &path, const Sizes &sizes,
                                  const std::function<void(const QString &)> &progress,
                                  const QString &owner = QStringLiteral("SYSDBA"));

} // namespace bench
