#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <QByteArray>
#include <utility>
#include <vector>

namespace Firebird {
class IAttachment;
class IStatement;
} // namespace Firebird

namespace fb {

class Transaction;

struct ConnectionParams
{
    // As handed to the client: a local path gives embedded access,
    // "host:/path" or "host/port:/path" goes through the server.
    QString database;
    QString user;
    QString password;
    // The SQL role the connection works in; a role the server has not granted the user
    // leaves the connection without one (CURRENT_ROLE is then NONE).
    QString role = {};
    // Cache pages kept in the database's header (owner only), used from its next opening;
    // 0 leaves the setting as it is, a negative value returns to the server's default.
    int pageBuffers = 0;
    // Switches the database's forced writes on or off for good (owner only); a bulk
    // load runs without them and switches them on again when done.
    enum class Writes { Unchanged, Forced, Async } writes = Writes::Unchanged;
};

// One connection, UTF8 and dialect 3. Not copyable; detaches on destruction.
class Attachment
{
public:
    Attachment() = default;
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    void attach(const ConnectionParams &params);
    // Whether the database opens; false when there is no such file (on a server too,
    // where the files cannot be seen). Other failures, a refused login say, throw.
    static bool databaseExists(const ConnectionParams &params);
    // Creates a new database (UTF8 default character set) and stays attached to it.
    void create(const ConnectionParams &params, int pageSize = 8192);
    void detach();
    // Lets go of a connection that is known to be broken, without asking the server;
    // handle() then reports the connection as lost until the next attach.
    void abandon();
    bool wasLost() const { return m_lost; }
    // Asks the server whether this connection still works (one round trip).
    bool isAlive() const;
    const ConnectionParams &params() const { return m_params; }
    // The password of the next attach (a reconnect) after the user changed his own.
    void setPassword(const QString &password) { m_params.password = password; }
    // Drops the attached database file; the attachment is closed afterwards.
    void dropDatabase();

    bool isAttached() const { return m_att != nullptr; }
    const QString &databaseName() const { return m_params.database; }
    Firebird::IAttachment *handle() const;

    // Stored (non-computed) columns of a table, upper case, in position order.
    // Cached per attachment; the schema does not change while the program runs. The
    // first call reads every table's (loadStoredColumns()).
    QStringList storedColumns(Transaction &tr, const QString &table);
    void clearMetadataCache()
    {
        m_storedColumns.clear();
        m_storedColumnsLoaded = false;
    }
    // Reads the stored columns of every table in one statement, so that opening a
    // window through a server spends no round trips on them.
    void loadStoredColumns(Transaction &tr);

    // Prepared statements handed back by the Statements that made them, by their text:
    // the next Statement of the same text on this connection skips the server's prepare.
    // Bounded; dropped on detach and after a schema change (dropPrepared()).
    Firebird::IStatement *takePrepared(const QByteArray &text);
    void keepPrepared(const QByteArray &text, Firebird::IStatement *statement);
    void dropPrepared();
    // Changes with every attach: a statement of an earlier connection is never kept.
    quint64 generation() const { return m_generation; }

private:
    void open(const ConnectionParams &params, bool create, int pageSize);
    void releasePrepared(bool free);
    QByteArray buildDpb(const ConnectionParams &params, bool forCreate, int pageSize) const;
    void forget(); // no longer among the server connections a cut aborts

    Firebird::IAttachment *m_att = nullptr;
    ConnectionParams m_params;
    bool m_lost = false;
    bool m_server = false;
    quint64 m_generation = 0;
    std::vector<std::pair<QByteArray, Firebird::IStatement *>> m_prepared; // oldest first
    QHash<QString, QStringList> m_storedColumns;
    bool m_storedColumnsLoaded = false;
};

} // namespace fb
