#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "fb/Attachment.h"

namespace kv {
class TFrm_DataModule;
}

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

// A company database of its own with a data module connected to it for the fixture's
// lifetime (the program's global modules are left alone).
struct CompanyModule
{
    CompanyModule();
    ~CompanyModule();
    TempFolder tmp;
    std::unique_ptr<kv::TFrm_DataModule> dm;
};

// "127.0.0.1" or "127.0.0.1/3051", as the setup tool's --sunucu takes the test server.
QString serverArg();
// A folder on the test server (with Bos_Data/ when asked) as its administrator makes one
// (install -d -o firebird ...); returns the path as the server sees it.
QString makeServerFolder(const QString &name, bool withTemplateFolder = true);
// The first value of a statement through a connection of its own; empty when no row.
QString firstValue(const fb::ConnectionParams &p, const QString &sql);

// A command-line tool as users run it: the setup tool's secrets only from env
// ("NAME=value" each), never from the test's own environment.
struct ToolRun
{
    int exitCode = -1;
    QString out; // standard output, then standard error
};
ToolRun runTool(const QString &program, const QStringList &args, const QStringList &env = {});

// Gives the database file to the server's user so the server may open it.
void shareWithServer(const QString &path);

QString sourceDir();
QString sharedFixtures();

} // namespace kvtest
