#pragma once

#include "data/ProgramFolder.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QIODevice;

namespace kv::CompanyDatabases {

// The company databases of a data folder, whichever form it has: a local folder
// (embedded access) or "host:/folder" on a Firebird server, where the program cannot
// reach the files and goes through the server instead. Everything throws fb::Error
// with a Turkish sentence.

// Whether dataYol is a plain file name (no folder parts, no ".."): a registry row never
// points at a database outside the data folder. requirePlainName() throws unless it is.
bool isPlainName(const QString &dataYol);
void requirePlainName(const QString &dataYol);

// "yyyy_HH_mm_ss": how the name of a database made at that moment begins; a random
// tail of six letters and digits follows ("2026_14_05_33_k3f9q2").
QString baseName(const QDateTime &now);

// Whether <data folder>/<dataYol>.FDB exists.
bool exists(const DbSettings &settings, const QString &dataYol);

// A new company database from the data folder's template Bos_Data/DATA.FDB, under the
// name of `now` and a random tail (no database is ever replaced); returns the name
// (DATA_YOL). Locally the template is copied to a temporary file that is renamed
// into place, so a failed copy never leaves a file under the name; on a server the
// template's backup is restored under the name.
QString create(const DbSettings &settings, const QDateTime &now);

// Called with the bytes done so far; false stops the work.
using Progress = std::function<bool(qint64 bytes)>;

// A backup of the company's database (Firebird's own format, consistent while others
// work) written to out. False when stopped.
bool backup(const DbSettings &settings, const QString &dataYol, QIODevice *out, const Progress &progress);

// A backup read from in, restored as a new database named as create() names them;
// returns the name, or empty when stopped (nothing is left then). A damaged backup
// throws and leaves nothing.
QString restore(const DbSettings &settings, QIODevice *in, const QDateTime &now, const Progress &progress);

// Drops a company's database. Refused while anyone is connected to it.
void drop(const DbSettings &settings, const QString &dataYol);

} // namespace kv::CompanyDatabases
