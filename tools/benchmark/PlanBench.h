#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace bench {

struct StatementPlan
{
    QString name;
    QString plan;
    // Tables over the limit that the plan reads in full ("NATURAL"), with their row counts.
    QStringList naturalScans;
};

// The optimizer's plan of every list statement of the program over the database, with
// the natural scans of tables of more than largeRows rows.
std::vector<StatementPlan> listPlans(const QString &dbPath, const QString &programFolder, qint64 largeRows);

} // namespace bench
