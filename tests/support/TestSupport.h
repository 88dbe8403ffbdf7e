#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "fb/Attachment.h"

namespace kvtest {

// A temporary folder that holds embedded databases for one test.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Embedded access: a local path, the configured SYSDBA user, no password needed.
fb::ConnectionParams embedded(const QString &path);

// The Firebird server started by ./test.sh (KV_TEST_SERVER=host, KV_TEST_SERVER_PASSWORD,
// KV_TEST_SERVER_DIR = a folder the server may write to). Empty when not configured.
bool serverAvailable();
QString serverFolder();
fb::ConnectionParams server(const QString &serverSidePath);
// The server's host and port, for a relay in front of it.
QString serverHost();
quint16 serverPort();

// A fresh company database from the built-in scripts, with the default rows.
// Cached per test process: later calls copy the first one, which is much faster.
QString makeCompanyDatabase(const QString &folder, const QString &name = QStringLiteral("DATA.FDB"));
QString makeRegistryDatabase(const QString &folder, const QString &name = QStringLiteral("FIRMA.FDB"));

// Gives the database file to the server's user so the server may open it.
void shareWithServer(const QString &path);

QString sourceDir();
QString sharedFixtures();

} // namespace kvtest
