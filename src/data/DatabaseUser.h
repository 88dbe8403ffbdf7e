#pragma once

#include <QString>

namespace fb {
class Attachment;
}

namespace kv::DatabaseUser {

// The program's own Firebird user on a server (VELVORA unless the setup tool is told
// otherwise): it owns every database of the office, so it needs no grants there, and it
// may create databases (new companies, restored backups). It is no administrator of the
// server. Each call takes an attachment of the server's administrator to any database
// of that server; everything throws fb::Error with a Turkish sentence.

// The name as the server keeps it: a letter, then letters, digits, '_' or '$', 31 at
// most, in capitals. Anything else throws: the name goes into the statement's text, as
// Firebird takes no parameter for it.
QString checkedName(const QString &name);

bool exists(fb::Attachment &admin, const QString &name);

// A new user with this password (letters and digits only), allowed to create databases.
void create(fb::Attachment &admin, const QString &name, const QString &password);

// The right to create databases, kept in the server's security database.
void allowCreatingDatabases(fb::Attachment &admin, const QString &name);

// Takes the right away and removes the user; a missing user is no error.
void drop(fb::Attachment &admin, const QString &name);

} // namespace kv::DatabaseUser
