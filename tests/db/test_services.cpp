// Firebird's backup and restore through the services API, streamed through the client,
// embedded and through the server.

#include "TestSupport.h"

#include "fb/Error.h"
#include "fb/Services.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sends a small database through backup and restore as a stream of bytes held in memory, and
// checks what becomes of the source, the copy and databases already there. One round trip serves
// both the embedded engine and a server; the callers pass in how a name becomes connection
// parameters and how to see whether its file exists. A last test checks how a connection string is
// split into server and path.
QByteArray backupOf(const fb::ConnectionParams &p)
{
    QByteArray out;
    EXPECT_TRUE(fb::Services::backup(p, [&](const char *d, qint64 n) {
        out.append(d, n);
        return true;
    }));
    return out;
}

// The callback keeps its place in pos between calls and gives at most max bytes. With 1000 bytes
// and a max of 400 it returns 400, 400, 200 and then 0, which marks the end.
bool restoreFrom(const fb::ConnectionParams &p, const QByteArray &bytes)
{
    qint64 pos = 0;
    return fb::Services::restore(p, [&](char *d, qint64 max) {
        const qint64 n = std::min(max, bytes.size() - pos);
        std::memcpy(d, bytes.constData() + pos, static_cast<size_t>(n));
        pos += n;
        return n;
    });
}


// A backup restored under a new name holds the same rows; the original is untouched;
// a name that exists is never replaced; a cut-off backup is refused and leaves nothing.
void roundTrip(const std::function<fb::ConnectionParams(const QString &)> &at, const std::function<bool(const QString &)> &exists)
{
    const fb::ConnectionParams source = at(u"kaynak.fdb"_s);
    {
        fb::Attachment att;
        att.create(source);
        fb::Transaction tr(att);
        fb::executeImmediate(tr, u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AD VARCHAR(20))"_s);
        // Firebird makes the table usable only once its creation is committed, so this must come
        // before the inserts.
        tr.commitRetaining();
        for (int i = 1; i <= 500; ++i)
            fb::executeImmediate(tr, u"INSERT INTO T VALUES (%1, 'Şube %1')"_s.arg(i));
        // A backup sees committed rows only.
        tr.commit();
    }
    const QByteArray backup = backupOf(source);
    ASSERT_GT(backup.size(), 1000);

    const fb::ConnectionParams copy = at(u"kopya.fdb"_s);
    ASSERT_TRUE(restoreFrom(copy, backup));
    EXPECT_EQ(kvtest::firstValue(copy, u"SELECT COUNT(*) FROM T"_s).toInt(), 500);
    EXPECT_EQ(kvtest::firstValue(copy, u"SELECT AD FROM T WHERE ID = 321"_s), u"Şube 321"_s);
    EXPECT_EQ(kvtest::firstValue(source, u"SELECT COUNT(*) FROM T"_s).toInt(), 500);

    // An existing database is never replaced.
    EXPECT_THROW(restoreFrom(copy, backup), fb::Error);
    EXPECT_EQ(kvtest::firstValue(copy, u"SELECT COUNT(*) FROM T"_s).toInt(), 500);

    // Another workstation's database that appears under the name while the restore
    // starts is the other's: the failed restore leaves it as it is.
    const fb::ConnectionParams raced = at(u"yaris.fdb"_s);
    qint64 pos = 0;
    EXPECT_THROW(fb::Services::restore(raced,
                                       [&](char *d, qint64 max) {
                                           // True on the first call only, so the rival database
                                           // appears after the restore has begun and before it has
                                           // received a byte.
                                           if (pos == 0) {
                                               fb::Attachment other;
                                               other.create(raced);
                                               fb::Transaction tr(other);
                                               fb::executeImmediate(tr, u"CREATE TABLE BASKA (ID INTEGER)"_s);
                                               tr.commit();
                                           }
                                           const qint64 n = std::min(max, backup.size() - pos);
                                           std::memcpy(d, backup.constData() + pos, static_cast<size_t>(n));
                                           pos += n;
                                           return n;
                                       }),
                 fb::Error);
    ASSERT_TRUE(exists(u"yaris.fdb"_s));
    // Finding the table BASKA shows that the file is still the other's and not one the restore
    // wrote.
    EXPECT_EQ(kvtest::firstValue(raced, u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BASKA'"_s).toInt(), 1);

    // A backup cut in half is refused, and no database is left under its name.
    const fb::ConnectionParams broken = at(u"bozuk.fdb"_s);
    EXPECT_THROW(restoreFrom(broken, backup.left(backup.size() / 2)), fb::Error);
    EXPECT_FALSE(exists(u"bozuk.fdb"_s));

    // Needed for the server run, whose files lie outside a temporary folder. The broken name is
    // left out, as it has no database to drop.
    for (const fb::ConnectionParams &p : {source, copy, raced}) {
        fb::Attachment att;
        att.attach(p);
        att.dropDatabase();
    }
}

TEST(Services, BackupAndRestoreEmbedded)
{
    kvtest::TempFolder tmp;
    roundTrip([&](const QString &name) { return kvtest::embedded(tmp.file(name)); },
              [&](const QString &name) { return QFile::exists(tmp.file(name)); });
}

TEST(Services, BackupAndRestoreThroughTheServer)
{
    if (!kvtest::serverAvailable())
        GTEST_SKIP() << "no test server configured (./test.sh starts one)";
    // The random number keeps runs that share the server's folder apart. The existence check looks
    // at the files directly, so this process must see that folder as well.
    const QString prefix = kvtest::serverFolder() + u"/svc_%1_"_s.arg(QRandomGenerator::global()->generate());
    roundTrip([&](const QString &name) { return kvtest::server(prefix + name); },
              [&](const QString &name) { return QFile::exists(prefix + name); });
}

TEST(Services, LocationsOfConnectionStrings)
{
    struct Case
    {
        QString database, server, path;
    };
    // The part before the colon is the server, with its port if one is given after a slash.
    // Without a colon the whole string is a path, relative or not, and the server is empty.
    const Case cases[] = {
        {u"/veri/DATA.FDB"_s, QString(), u"/veri/DATA.FDB"_s},
        {u"sunucu:/veri/DATA.FDB"_s, u"sunucu"_s, u"/veri/DATA.FDB"_s},
        {u"10.0.0.5/3051:/veri/DATA.FDB"_s, u"10.0.0.5/3051"_s, u"/veri/DATA.FDB"_s},
        {u"veri/DATA.FDB"_s, QString(), u"veri/DATA.FDB"_s},
    };
    for (const Case &c : cases) {
        const fb::Services::Location l = fb::Services::locate(c.database);
        EXPECT_EQ(l.server, c.server) << c.database.toStdString();
        EXPECT_EQ(l.path, c.path) << c.database.toStdString();
    }
}

} // namespace
