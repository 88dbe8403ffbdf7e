/*
 * Provides what the database tests run against: scratch folders, embedded Firebird databases, a
 * server configured through environment variables, and runs of command-line tools. Each kind of
 * database is built once per process and handed out as copies, so a test may change its own. The
 * server helpers read their address from KV_TEST_SERVER, so serverAvailable() has to be checked
 * first. Folders for that server pass to its user through shareWithServer().
 */
#include "TestSupport.h"

#include "data/DataFolderSetup.h"
#include "data/datamodul.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvtest {

TempFolder::TempFolder()
{
    m_dir.setAutoRemove(true);
    if (!m_dir.isValid())
        throw std::runtime_error("temporary folder could not be created");
    // The server (another user) may have to reach files in here.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

fb::ConnectionParams embedded(const QString &path) { return {path, u"SYSDBA"_s, QString()}; }

bool serverAvailable() { return !qEnvironmentVariableIsEmpty("KV_TEST_SERVER"); }

QString serverFolder() { return qEnvironmentVariable("KV_TEST_SERVER_DIR"); }

fb::ConnectionParams server(const QString &serverSidePath)
{
    return {qEnvironmentVariable("KV_TEST_SERVER") + u':' + serverSidePath, u"SYSDBA"_s,
            qEnvironmentVariable("KV_TEST_SERVER_PASSWORD")};
}

QString serverHost() { return qEnvironmentVariable("KV_TEST_SERVER").section(u'/', 0, 0); }

quint16 serverPort()
{
    const QString host = qEnvironmentVariable("KV_TEST_SERVER");
    return host.contains(u'/') ? host.section(u'/', 1).toUShort() : quint16(3050);
}

namespace {
// Calls make only while no file exists under key. The first caller gets a copy as well, so the
// cached file stays as it was built.
QString cachedCopy(const QString &key, const QString &target, const std::function<void(const QString &)> &make)
{
    static QTemporaryDir cacheDir;
    const QString cached = cacheDir.filePath(key);
    if (!QFile::exists(cached))
        make(cached);
    // QFile::copy() does not overwrite, so an earlier target has to go first.
    QFile::remove(target);
    if (!QFile::copy(cached, target))
        throw std::runtime_error("could not copy the cached database");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return target;
}
} // namespace

QString makeCompanyDatabase(const QString &folder, const QString &name)
{
    return cachedCopy(u"company.fdb"_s, QDir(folder).filePath(name), [](const QString &p) {
        kv::DataFolderSetup::createCompanyDatabase(p, u"SYSDBA"_s, QString());
    });
}

CompanyModule::CompanyModule() : dm(std::make_unique<kv::TFrm_DataModule>())
{
    dm->connectToPath(embedded(makeCompanyDatabase(tmp.path())));
}

// Disconnects while the database file still exists: the members go after this body, dm first and
// then tmp with its folder.
CompanyModule::~CompanyModule() { dm->disconnect(); }

QString makeRegistryDatabase(const QString &folder, const QString &name)
{
    return cachedCopy(u"registry.fdb"_s, QDir(folder).filePath(name), [](const QString &p) {
        kv::DataFolderSetup::createRegistryDatabase(p, u"SYSDBA"_s, QString());
    });
}

QString serverArg() { return serverHost() + (serverPort() == 3050 ? QString() : u"/%1"_s.arg(serverPort())); }

QString makeServerFolder(const QString &name, bool withTemplateFolder)
{
    const QString folder = serverFolder() + u'/' + name;
    QDir().mkpath(withTemplateFolder ? folder + u"/Bos_Data"_s : folder);
    shareWithServer(folder);
    // shareWithServer() changes one path and nothing below it, so the subfolder needs its own
    // call.
    if (withTemplateFolder)
        shareWithServer(folder + u"/Bos_Data"_s);
    return folder;
}

QString firstValue(const fb::ConnectionParams &p, const QString &sql)
{
    fb::Attachment att;
    att.attach(p);
    fb::Transaction tr(att);
    fb::Statement st(att, tr, sql);
    st.open();
    return st.fetch() ? st.value(0).toString().trimmed() : QString();
}

ToolRun runTool(const QString &program, const QStringList &args, const QStringList &env)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"VELVORA_SIFRE", "VELVORA_DB_SIFRE", "VELVORA_SUNUCU_SIFRE"})
        e.remove(QString::fromLatin1(name));
    // Splits at the first equals sign only: "A=b=c" sets A to "b=c".
    for (const QString &pair : env)
        e.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    p.setProcessEnvironment(e);
    p.start(program, args);
    // A tool that reads standard input sees its end at once instead of waiting for the time limit.
    p.closeWriteChannel();
    // After five minutes, or when the program cannot start, the caller gets exit code -1 and no
    // output.
    if (!p.waitForFinished(300000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

void shareWithServer(const QString &path)
{
    // Without a "firebird" user the path silently keeps its owner. A failing chown marks the test
    // as failed but lets it run on.
    const passwd *pw = getpwnam("firebird");
    if (!pw)
        return;
    const QByteArray p = QFile::encodeName(path);
    if (chown(p.constData(), pw->pw_uid, pw->pw_gid) != 0)
        ADD_FAILURE() << "chown failed for " << p.constData();
}

QString sourceDir() { return QString::fromUtf8(KV_SOURCE_DIR); }
QString sharedFixtures() { return QString::fromUtf8(KV_SHARED_FIXTURES); }

} // namespace kvtest
