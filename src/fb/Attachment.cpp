/*
 * Opens, holds and ends one Firebird connection through the client's object interface. open()
 * serves both attaching and creating: it builds the parameter block, connects, and then resets the
 * state tied to the previous connection. A null m_att means not attached, and detach(),
 * dropDatabase() and abandon() each give back the kept statements before they let the handle go.
 * Two caches live alongside the handle: prepared statements by their text and stored column names
 * by table.
 */
#include "fb/Attachment.h"

#include "fb/Client.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <ibase.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace fb {

namespace {
constexpr int kConnectTimeoutSeconds = 15;
constexpr size_t kKeptStatements = 256;

// "host:/path" and "host/port:/path" go through a server; a local path has no colon.
bool throughServer(const QString &database) { return database.contains(u':'); }
} // namespace

Attachment::~Attachment()
{
    if (m_att) {
        // A destructor must not throw, so a failed detach() ends in a local release of the
        // interface instead.
        try {
            detach();
        } catch (const Error &) {
            // Nothing useful to do while tearing down; the server drops the connection itself.
            releasePrepared(false);
            forget();
            if (m_att)
                m_att->release();
            m_att = nullptr;
        }
    }
}

// Call this while m_att still holds the old pointer, because the pointer is what gets
// unregistered. Clearing m_server makes a second call do nothing.
void Attachment::forget()
{
    if (m_att && m_server)
        detail::serverDetached(m_att);
    m_server = false;
}

QByteArray Attachment::buildDpb(const ConnectionParams &params, bool forCreate, int pageSize) const
{
    return call([&](Firebird::ThrowStatusWrapper *st) {
        Firebird::IXpbBuilder *dpb = Client::util()->getXpbBuilder(st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
        // A server that does not answer at all is given up on after this long.
        dpb->insertInt(st, isc_dpb_connect_timeout, kConnectTimeoutSeconds);
        // Compressed where the server offers it: over a slow link the bytes cost more
        // than the CPU. Encryption is the client's default and the server may require it.
        // Larger network buffers let a list come in fewer fetch round trips.
        dpb->insertString(st, isc_dpb_config, "WireCompression = true\nTcpRemoteBufferSize = 32767");
        if (!params.user.isEmpty())
            dpb->insertString(st, isc_dpb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            dpb->insertString(st, isc_dpb_password, params.password.toUtf8().constData());
        if (!params.role.isEmpty())
            dpb->insertString(st, isc_dpb_sql_role_name, params.role.toUtf8().constData());
        // Zero adds no entry, 2000 is sent as 2000, and -1 is raised to 0, the value that returns
        // the database to the server's default.
        if (params.pageBuffers != 0)
            dpb->insertInt(st, isc_dpb_set_page_buffers, qMax(params.pageBuffers, 0));
        // The entry is left out for Unchanged because sending either value would alter the
        // database's lasting setting.
        if (params.writes != ConnectionParams::Writes::Unchanged)
            dpb->insertInt(st, isc_dpb_force_write, params.writes == ConnectionParams::Writes::Forced ? 1 : 0);
        if (forCreate) {
            dpb->insertInt(st, isc_dpb_page_size, pageSize);
            dpb->insertString(st, isc_dpb_set_db_charset, "UTF8");
        }
        // The buffer belongs to the builder, so the bytes are copied out before dispose().
        QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(st)),
                         static_cast<qsizetype>(dpb->getBufferLength(st)));
        dpb->dispose();
        return bytes;
    });
}

void Attachment::attach(const ConnectionParams &params) { open(params, false, 0); }

bool Attachment::databaseExists(const ConnectionParams &params)
{
    try {
        // The probe is a full attach with the caller's params, so page buffer and write settings
        // in them are sent too. It detaches when it goes out of scope.
        Attachment probe;
        probe.attach(params);
        return true;
    } catch (const Error &e) {
        if (e.kind() == Error::Kind::FileUnreachable)
            return false;
        throw;
    }
}

void Attachment::create(const ConnectionParams &params, int pageSize) { open(params, true, pageSize); }

void Attachment::open(const ConnectionParams &params, bool create, int pageSize)
{
    // An open connection is ended first; if that throws, no new one is tried.
    if (m_att)
        detach();
    const QByteArray dpb = buildDpb(params, create, pageSize);
    const QByteArray name = params.database.toUtf8();
    const auto *dpbBytes = reinterpret_cast<const unsigned char *>(dpb.constData());
    const auto dpbLength = static_cast<unsigned>(dpb.size());
    const bool server = throughServer(params.database);
    try {
        detail::ConnectingScope connecting;
        if (server && detail::watching()) {
            // Made on a helper thread that may be left to finish alone when the user gives
            // a silent server up: it owns everything it needs.
            struct Connect
            {
                QByteArray name, dpb;
                bool create = false;
                Firebird::IAttachment *att = nullptr;
            };
            // Both callbacks hold a share of this block, so the name, the parameter bytes and the
            // resulting handle outlive open() if it returns before the helper thread is done.
            auto c = std::make_shared<Connect>(Connect{name, dpb, create, nullptr});
            detail::runConnect(
                [c] {
                    c->att = callDirect([&](Firebird::ThrowStatusWrapper *st) {
                        const auto *bytes = reinterpret_cast<const unsigned char *>(c->dpb.constData());
                        const auto length = static_cast<unsigned>(c->dpb.size());
                        return c->create ? Client::provider()->createDatabase(st, c->name.constData(), length, bytes)
                                         : Client::provider()->attachDatabase(st, c->name.constData(), length, bytes);
                    });
                },
                [c] {
                    // Closes a connection that came about after the wait was given up. A null
                    // handle means the connect failed and there is nothing to close.
                    if (!c->att)
                        return;
                    try {
                        callDirect([&](Firebird::ThrowStatusWrapper *st) { c->att->detach(st); });
                    } catch (const Error &) {
                        c->att->release();
                    }
                });
            m_att = c->att;
        } else {
            m_att = callDirect([&](Firebird::ThrowStatusWrapper *st) {
                return create ? Client::provider()->createDatabase(st, name.constData(), dpbLength, dpbBytes)
                              : Client::provider()->attachDatabase(st, name.constData(), dpbLength, dpbBytes);
            });
        }
    } catch (const Error &e) {
        // A network failure while connecting means no connection was made, not a lost one.
        if (e.isConnectionLost())
            throw e.as(Error::Kind::ConnectFailed);
        throw;
    }
    // Reached after a successful connect only: a failed one leaves the params, the lost flag and
    // the generation as they were.
    m_params = params;
    m_lost = false;
    m_storedColumns.clear();
    m_storedColumnsLoaded = false;
    ++m_generation;
    m_server = server;
    if (m_server)
        detail::serverAttached(m_att);
}

void Attachment::detach()
{
    if (!m_att)
        return;
    // Statements are freed while the connection can still carry the requests.
    releasePrepared(true);
    Firebird::IAttachment *att = m_att;
    // If this throws, m_att stays set, which lets the destructor release it.
    call([&](Firebird::ThrowStatusWrapper *st) { att->detach(st); });
    forget();
    // detach() releases the interface on success.
    m_att = nullptr;
    m_storedColumns.clear();
}

bool Attachment::isAlive() const
{
    // Any error counts as not alive. The method just reports: m_lost and the handle stay as they
    // are until abandon() is called.
    if (!m_att)
        return false;
    try {
        call([&](Firebird::ThrowStatusWrapper *st) { m_att->ping(st); });
        return true;
    } catch (const Error &) {
        return false;
    }
}

void Attachment::abandon()
{
    // Releases the statements locally, since a broken connection cannot carry their frees.
    releasePrepared(false);
    // Raised here as well as in open(), so statements still in use already belong to an older
    // generation before any reconnect.
    ++m_generation;
    forget();
    if (m_att)
        m_att->release();
    m_att = nullptr;
    m_lost = true;
    m_storedColumns.clear();
}

void Attachment::dropDatabase()
{
    if (!m_att)
        return;
    releasePrepared(true);
    Firebird::IAttachment *att = m_att;
    // The handle is cleared after success alone; a refused drop leaves the connection attached,
    // though without its kept statements.
    call([&](Firebird::ThrowStatusWrapper *st) { att->dropDatabase(st); });
    forget();
    m_att = nullptr;
    m_storedColumns.clear();
}

Firebird::IAttachment *Attachment::handle() const
{
    // m_lost is set by abandon() and cleared by open(), so a connection that was never opened or
    // was closed normally gets the general error instead.
    if (!m_att) {
        if (m_lost)
            throw Error(Error::Kind::ConnectionLost, Error::sentence(Error::Kind::ConnectionLost));
        throw Error(u"Veri tabanı bağlantısı açık değil."_s);
    }
    return m_att;
}

// Hands the statement over to the caller and removes its entry, so two users cannot share one
// handle. Returns null when the text is not kept.
Firebird::IStatement *Attachment::takePrepared(const QByteArray &text)
{
    for (auto it = m_prepared.rbegin(); it != m_prepared.rend(); ++it) {
        if (it->first == text) {
            Firebird::IStatement *s = it->second;
            // A reverse iterator's base() points one element past its own. With a match at index
            // 3, it.base() is index 4 and std::next(it).base() is index 3, the one to erase.
            m_prepared.erase(std::next(it).base());
            return s;
        }
    }
    return nullptr;
}

// Takes over the statement. The same text may be kept more than once. As takePrepared() removes an
// entry and its return appends it again, the front is the one unused for longest; the 257th entry
// pushes it out.
void Attachment::keepPrepared(const QByteArray &text, Firebird::IStatement *statement)
{
    m_prepared.emplace_back(text, statement);
    if (m_prepared.size() <= kKeptStatements)
        return;
    Firebird::IStatement *oldest = m_prepared.front().second;
    m_prepared.erase(m_prepared.begin());
    try {
        // The client sends the free with the next request: no round trip of its own.
        call([&](Firebird::ThrowStatusWrapper *st) { oldest->free(st); });
    } catch (const Error &) {
        // A successful free() also gives up the interface, so release() is needed after a failure
        // only.
        oldest->release();
    }
}

void Attachment::dropPrepared() { releasePrepared(true); }

void Attachment::releasePrepared(bool free)
{
    std::vector<std::pair<QByteArray, Firebird::IStatement *>> kept;
    // Empties m_prepared at once, whatever becomes of the individual frees.
    kept.swap(m_prepared);
    for (auto &[text, s] : kept) {
        if (free && m_att) {
            try {
                call([&](Firebird::ThrowStatusWrapper *st) { s->free(st); });
                // The interface went with the successful free(); falling through would release it
                // twice.
                continue;
            } catch (const Error &) {
            }
        }
        s->release();
    }
}

void Attachment::loadStoredColumns(Transaction &tr)
{
    Statement st(*this, tr,
                 u"SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                 "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                 "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$COMPUTED_BLR IS NULL "
                 "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"_s);
    st.open();
    // Collected apart from the cache, so a fetch that fails midway leaves m_storedColumns
    // untouched. The sort by position gives each list its column order.
    QHash<QString, QStringList> all;
    while (st.fetch())
        all[st.value(0).toString()] << st.value(1).toString();
    st.close();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        m_storedColumns.insert(it.key(), it.value());
}

QStringList Attachment::storedColumns(Transaction &tr, const QString &table)
{
    const QString key = table.toUpper();
    if (!m_storedColumnsLoaded) {
        // Every table's at once, at the first write of the connection: over a slow link
        // one statement costs less than one per table, and a session that only reads
        // asks for none.
        m_storedColumnsLoaded = true;
        loadStoredColumns(tr);
    }
    auto it = m_storedColumns.constFind(key);
    if (it != m_storedColumns.constEnd())
        return *it;
    // Serves tables the full read did not bring, such as system tables, which it filters out, or
    // tables created since.
    Statement st(*this, tr,
                 u"SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                 "WHERE RF.RDB$RELATION_NAME = :TABLO AND F.RDB$COMPUTED_BLR IS NULL "
                 "ORDER BY RF.RDB$FIELD_POSITION"_s);
    st.setParam(u"TABLO"_s, key);
    st.open();
    QStringList cols;
    while (st.fetch())
        cols << st.value(0).toString();
    st.close();
    // An empty result is cached too, so an unknown table keeps giving an empty list until the
    // cache is cleared.
    m_storedColumns.insert(key, cols);
    return cols;
}

} // namespace fb
