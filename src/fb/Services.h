#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <functional>

namespace fb {

// Firebird's own backup and restore through the services API, streamed through the
// client: the backup file never has to be reachable by the server, and a database on
// a server can be copied without access to its files. A backup taken this way is
// consistent while others keep working.
class Services
{
public:
    // Where the database lives, as a connection string names it: "host:/path" or
    // "host/port:/path" (the server's own path), or a local path (embedded).
    struct Location
    {
        QString server; // "host" or "host/port"; empty for embedded access
        QString path;   // the database file as the engine that opens it sees it
    };
    static Location locate(const QString &database);

    // Called with each chunk of the backup; false stops (the backup is then incomplete).
    using Sink = std::function<bool(const char *data, qint64 size)>;
    // Fills the buffer with the next bytes of a backup; 0 at its end, -1 to stop.
    using Source = std::function<qint64(char *data, qint64 maxSize)>;

    // The backup of `database` (a connection string) into sink. Throws fb::Error; false
    // when the sink stopped it.
    static bool backup(const ConnectionParams &database, const Sink &sink);
    // A new database at `database` (never replacing one that exists) from the backup
    // that source gives. Throws fb::Error (a damaged backup included); false when the
    // source stopped it. A stopped or failed restore leaves no usable database behind
    // (the engine removes what it created).
    static bool restore(const ConnectionParams &database, const Source &source);

private:
    static bool restoreNew(const ConnectionParams &database, const Source &source);
};

} // namespace fb
