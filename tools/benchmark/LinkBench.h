#pragma once

#include "PostBench.h"

#include <QString>
#include <vector>

namespace bench {

// What an action must reach at the larger delay; 0 where there is no such bound.
struct LinkGoal
{
    double ms = 0;
    quint64 trips = 0;
    QString text;
};

// One action through a relay of a given delay: median time and round trips of the rounds.
struct LinkFigure
{
    QString name;
    LinkGoal goal;
    double ms = 0;
    quint64 trips = 0;
    std::vector<double> allMs;
    std::vector<quint64> allTrips;
};

struct LinkFigures
{
    int delayMs = 0;
    int lines = 0;
    std::vector<LinkFigure> figures;
};

// The account the office below is owned by, one of this run's own: the generated company
// database is made as it (generateCompanyDatabase's owner).
QString linkOwner();

// An office on the server (registry and the generated company with one quotation of
// `lines` lines), reached through the counting relay with a delay of each delayMs
// (round trip); per delay, rounds after one warm-up of: sign-in to the main window's
// first paint, the quotation in the editor, a line post, "&Kaydet", printing it to PDF
// from the open editor, `velvora --yazdir-pdf` from a cold start, each report list's
// first paint and the warnings window. As an office set up on a server: the databases
// belong to linkOwner(), the measured user signs in to the server as himself and the
// settings file holds no password; the run's server accounts are dropped at the end.
// sharedPassword: an office as before accounts of their own, everybody connecting as the
// owner with its password in the settings file (for comparison).
std::vector<LinkFigures> measureLink(const QString &localDatabase, const QString &workFolder,
                                     const ServerTarget &server, const std::vector<int> &delaysMs, int lines,
                                     int rounds, bool keepCopy, bool sharedPassword = false);

} // namespace bench
