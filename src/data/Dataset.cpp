/*
 * Keeps the rows of one select in memory as encoded byte rows and writes single-row changes back
 * through generated INSERT, UPDATE and DELETE statements. open() prepares the select and reads a
 * first screenful; a zero-interval timer then reads the rest in slices, appended at the end so
 * that existing row numbers stay valid. Editing works on a decoded copy of the current row, which
 * post() writes and then reads back by key. Changes to the row list sit between an "about to"
 * signal and its counterpart, so attached views can follow. A dataset with a master re-reads
 * itself whenever the master's current row changes or the master closes.
 */
#include "data/Dataset.h"

#include "data/FieldLabels.h"
#include "fb/Attachment.h"
#include "fb/Blob.h"
#include "fb/RowCodec.h"
#include "fb/SqlParams.h"
#include "fb/Transaction.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// How often rows read in the background are handed to the views.
constexpr qint64 kHandOverMs = 150;
// Time limit of the first read inside open() or a re-read, which runs while the window waits;
// pull() tests it after each row it keeps.
constexpr int kFirstScreenMs = 100;
constexpr qint64 kNetworkWaitMs = 8; // longer than any fetch from the client's buffer
// Firebird's type numbers and character set of the columns we measure.
constexpr unsigned SqlVarying = 448;
constexpr unsigned SqlText = 452;
constexpr unsigned kUtf8 = 4;

// Equal values need no write; numbers of different C++ types compare by value.
bool sameCell(const QVariant &a, const QVariant &b)
{
    // An invalid QVariant and a null one both count as empty here. Two empty cells are equal, and
    // an empty cell against a filled one is a change.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}
} // namespace

Dataset::Dataset(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

// The cached statements were built on the old attachment and transaction, so they go with them.
// close() has to come first: a running background read still points at one of these statements and
// must close its cursor before the statement is destroyed.
void Dataset::setConnection(fb::Attachment *att, fb::Transaction *tr)
{
    close();
    m_att = att;
    m_tr = tr;
    m_statements.clear();
    m_statementBySql.clear();
}

void Dataset::setTransaction(fb::Transaction *tr)
{
    close();
    m_tr = tr;
    m_statements.clear();
    m_statementBySql.clear();
}

// The learned batch size goes too, because another select has rows of another width and a network
// batch then holds a different number of them.
void Dataset::setSelectSql(const QString &sql)
{
    if (isActive())
        close();
    m_selectSql = sql;
    m_statements.clear();
    m_statementBySql.clear();
    m_networkBatch = 0;
}

// Builds the select that reads one row again. Without an explicit refresh SQL the main select is
// wrapped: "SELECT ID, AD FROM T ORDER BY AD" with key ID becomes "SELECT * FROM (SELECT ID, AD
// FROM T) KV_R WHERE KV_R.ID = :OLD_ID". The columns and their order stay the same, which
// readRowByKey() relies on.
QString Dataset::refreshSql() const
{
    if (!m_refreshSql.isEmpty())
        return m_refreshSql;
    return u"SELECT * FROM (%1) KV_R WHERE KV_R.%2 = :OLD_%2"_s.arg(fb::stripTrailingOrderBy(m_selectSql),
                                                                   m_keyField);
}

// Links this dataset to a master whose masterField feeds the parameter paramName of the select. A
// previous master is disconnected first, or its row changes would go on re-reading this dataset; a
// null master just ends the link.
void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &paramName)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField.toUpper();
    m_masterParam = paramName.toUpper();
    if (master) {
        connect(master, &Dataset::currentRowChanged, this, &Dataset::masterRowChanged);
        connect(master, &Dataset::closed, this, &Dataset::masterRowChanged);
    }
}

// An edit in progress is discarded, not posted, when the dataset becomes read-only, since post()
// would refuse it afterwards.
void Dataset::setReadOnly(bool on)
{
    if (on && isEditing())
        cancel();
    m_readOnly = on;
}

// Stores the value only. It reaches the database when a statement is next bound, so an open
// dataset shows its effect after requery(), not at once.
void Dataset::setParam(const QString &name, const QVariant &value) { m_params.insert(name.toUpper(), value); }

// A connection that was lost gets its own error kind, so a caller can tell it from a dataset that
// was never connected.
void Dataset::requireConnection() const
{
    if (m_att && m_att->wasLost() && !m_att->isAttached())
        throw fb::Error(fb::Error::Kind::ConnectionLost, fb::Error::sentence(fb::Error::Kind::ConnectionLost));
    if (!m_att || !m_tr || !m_att->isAttached())
        throw fb::Error(u"%1: veri tabanı bağlantısı açık değil."_s.arg(m_name));
}

void Dataset::requireActive() const
{
    if (!isActive())
        throw fb::Error(u"%1: veri kümesi açık değil."_s.arg(m_name));
}

void Dataset::requireWritable() const
{
    requireActive();
    if (m_readOnly)
        throw fb::Error(u"%1: veri kümesi salt okunur; değişiklik yapılamaz."_s.arg(m_name));
    if (m_updateTable.isEmpty())
        throw fb::Error(u"%1: bu veri kümesi üzerinden kayıt değiştirilemez."_s.arg(m_name));
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

// Statements are cached by their exact SQL text and reused. The returned reference stays valid
// while the list grows, because the vector holds pointers and the statements themselves do not
// move; it dies when the cache is cleared.
fb::Statement &Dataset::cachedStatement(const QString &sql)
{
    auto it = m_statementBySql.constFind(sql);
    if (it != m_statementBySql.constEnd())
        return **it;
    m_statements.push_back(std::make_unique<fb::Statement>(*m_att, *m_tr, sql));
    fb::Statement *st = m_statements.back().get();
    m_statementBySql.insert(sql, st);
    return *st;
}

// Stored parameters the statement does not know are skipped, so one set of values serves both the
// main and the refresh select. The master's value is bound last and wins over a stored parameter
// of the same name; without a current master row it is null. Old values are cleared first, so
// anything extra, such as the key, must be set after this call.
void Dataset::bindParams(fb::Statement &st)
{
    st.clearParams();
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        if (st.hasParam(it.key()))
            st.setParam(it.key(), it.value());
    if (m_master && !m_masterParam.isEmpty() && st.hasParam(m_masterParam)) {
        QVariant v;
        if (m_master->isActive() && m_master->currentRow() >= 0 && m_master->hasField(m_masterField))
            v = m_master->value(m_masterField);
        st.setParam(m_masterParam, v);
    }
}

// Takes the column descriptions from the prepared select. Names are stored in capitals, as
// fieldIndex() looks them up.
void Dataset::loadFields(const fb::Statement &st)
{
    m_fields.clear();
    m_fieldIndex.clear();
    for (int i = 0; i < st.columnCount(); ++i) {
        const fb::ColumnInfo &c = st.column(i);
        Field f;
        f.name = c.name.toUpper();
        f.relation = c.relation.toUpper();
        f.origin = c.field.toUpper();
        f.blob = c.isBlob();
        f.textBlob = f.blob && c.subType == 1;
        f.sqlType = c.type;
        f.scale = c.scale;
        // For UTF-8 columns the length is in bytes, with four reserved per character: 160 bytes
        // means 40 characters. For other character sets the length is taken as it is. Columns of
        // other types are left out, and checkLengths() skips those without a positive limit.
        if (c.type == SqlVarying || c.type == SqlText)
            f.maxChars = static_cast<int>(c.charSet == kUtf8 ? c.length / 4 : c.length);
        // When two columns share a name, the first one answers to it; the later one can still be
        // read by its number.
        if (!m_fieldIndex.contains(f.name))
            m_fieldIndex.insert(f.name, static_cast<int>(m_fields.size()));
        m_fields.push_back(f);
    }
    // The insert text belongs to the previous field list. It is built again by ensureWritable() at
    // the first write.
    m_insertColumns.clear();
    m_insertSql.clear();
    m_writableKnown = m_updateTable.isEmpty(); // nothing to write: known at once
}

void Dataset::ensureWritable() const
{
    if (m_writableKnown)
        return;
    // Asked for at the first write, not at every opening: a list that is only read
    // spends no round trip on the table's metadata.
    const QStringList stored = m_att->storedColumns(*m_tr, m_updateTable);
    QStringList cols, params;
    m_insertColumns.clear();
    for (int i = 0; i < fieldCount(); ++i) {
        Field &f = m_fields[static_cast<size_t>(i)];
        // The column must come from the update table, be really stored there and appear under its
        // own name. The last condition matters because the generated statements use the field name
        // as the column name: "AD AS UNVAN" would otherwise lead to writing a column UNVAN.
        f.writable = f.relation == m_updateTable && stored.contains(f.origin) && f.name == f.origin;
        if (!f.writable)
            continue;
        // The insert writes every stored column.
        cols << f.name;
        params << u":"_s + f.name;
        m_insertColumns.push_back(i);
    }
    m_insertSql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_updateTable, cols.join(u", "_s), params.join(u", "_s));
    m_writableKnown = true;
}

// Starts reading from scratch and leaves the rest to the timer when the first portion did not
// reach the end. The caller emits the reset signals around it.
void Dataset::readRows(fb::Statement &st)
{
    // A re-read usually gets the same cached statement that is still being fetched from, so its
    // old cursor has to be closed before st.open().
    stopFetch();
    m_rows.clear();
    m_blobCache.clear();
    m_addedKeys.clear();
    st.open();
    m_fetching = &st;
    // The first screenful, or what a slow link brings in a moment: the rest follows in
    // the background slices, the window painting between them.
    const bool more =
        pull(m_rows, m_firstRows > 0 ? m_firstRows : -1, m_firstRows > 0 ? kFirstScreenMs : -1, m_firstRows > 0);
    if (!more) {
        m_fetching = nullptr;
        return;
    }
    // With an interval of 0 the timer fires on each pass of the event loop, so slices follow one
    // another as fast as the user interface leaves room.
    if (!m_fetchTimer) {
        m_fetchTimer = new QTimer(this);
        m_fetchTimer->setInterval(0);
        // Slices short enough that typing and painting go on between them.
        connect(m_fetchTimer, &QTimer::timeout, this, [this] { fetchSlice(50000, 25); });
    }
    m_fetchTimer->start();
}

// Fetches rows into out until a limit is reached; a negative maxRows or maxMs means no limit.
// False means that the cursor reached its end and is closed. True means that there may be more:
// when the row limit falls exactly on the last row, the end shows at the next call.
bool Dataset::pull(std::vector<QByteArray> &out, int maxRows, int maxMs, bool firstScreen)
{
    fb::Statement &st = *m_fetching;
    QElapsedTimer clock;
    if (maxMs >= 0)
        clock.start();
    // Without rows added during the read, k stays -1 and no key has to be decoded for the
    // comparison below.
    const int k = m_addedKeys.isEmpty() ? -1 : fieldIndex(m_keyField);
    QByteArray scratch;
    scratch.reserve(4096);
    bool slowLink = false;
    for (int n = 0; maxRows < 0 || n < maxRows; ++n) {
        const qint64 before = maxMs >= 0 ? clock.elapsed() : 0;
        if (!st.fetch(false)) {
            st.close();
            return false;
        }
        // A fetch that waited for the network brought a new batch: once some rows are
        // in, the first screenful does not wait for another.
        const bool waited = maxMs >= 0 && clock.elapsed() - before >= kNetworkWaitMs;
        // Learns how many rows one network batch holds. If the fetch of row 0 waits, the link is
        // slow; if rows 1 to 39 then come from the buffer and the fetch of row 40 waits again, the
        // batch is 40 rows. This first read ends after that row, and later ones stop at 40 rows
        // without the second wait.
        if (firstScreen && n == 0)
            slowLink = waited;
        else if (firstScreen && slowLink && waited && m_networkBatch == 0)
            m_networkBatch = n; // the rows before this fetch were the first batch
        scratch.clear();
        st.encodeRow(scratch);
        // A row this copy inserted meanwhile may come again from a cursor that reads live.
        if (k >= 0 && m_addedKeys.contains(fb::rowcodec::valueAt(scratch, k).toString()))
            continue;
        // Keep an exact-size copy: no spare capacity per row.
        out.emplace_back(scratch.constData(), scratch.size());
        // Checked at every row: over a slow link each batch of rows costs a round trip,
        // and a slice must not hold the window for many of them.
        if (maxMs >= 0 && (clock.elapsed() >= maxMs || (firstScreen && waited && n > 0)))
            break;
        // The first batch is in and the next fetch would wait for another: the rest of
        // the screen follows from the background slices a round trip later.
        if (firstScreen && slowLink && m_networkBatch > 0 && n + 1 >= m_networkBatch)
            break;
    }
    return true;
}

// One step of the background read. Rows collect in m_pending over several slices and are handed to
// the views together: with slices of about 25 ms and a hand-over every 150 ms, roughly six slices
// make one insertion. That spares the views a signal pair per slice.
void Dataset::fetchSlice(int maxRows, int maxMs)
{
    if (!m_fetching)
        return;
    const auto handOver = [this] {
        m_sinceHanded.start();
        if (m_pending.empty())
            return;
        std::vector<QByteArray> rows = std::exchange(m_pending, {});
        // The new rows go behind those already there, so m_current and m_insertRow need no
        // correction while a read is running.
        const int first = rowCount();
        const int last = first + static_cast<int>(rows.size()) - 1;
        Q_EMIT aboutToInsertRows(first, last);
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        Q_EMIT rowsInserted(first, last);
    };
    bool more;
    try {
        more = pull(m_pending, maxRows, maxMs);
    } catch (...) {
        // Rows read before the error are still shown. This must precede stopFetch(), which throws
        // m_pending away.
        handOver();
        stopFetch();
        Q_EMIT fetchFinished();
        throw;
    }
    // Hands over at the end of the cursor, for a call without a time limit, for the first slice
    // after a fresh start, and otherwise when enough time has passed.
    if (!more || maxMs < 0 || !m_sinceHanded.isValid() || m_sinceHanded.elapsed() >= kHandOverMs)
        handOver();
    if (!more) {
        m_fetching = nullptr;
        m_fetchTimer->stop();
        m_addedKeys.clear();
        Q_EMIT fetchFinished();
    }
}

// Reads to the end in one go and blocks until done; having no time limit, it also hands everything
// over before returning.
void Dataset::fetchRemaining() { fetchSlice(-1, -1); }

// Abandons the background read together with rows fetched but not yet handed over. It emits no
// fetchFinished(); callers that need the signal send it themselves. m_fetching is cleared first,
// so the dataset no longer counts as reading even if closing the cursor fails.
void Dataset::stopFetch()
{
    if (!m_fetching)
        return;
    fb::Statement *st = std::exchange(m_fetching, nullptr);
    if (m_fetchTimer) // none yet when the first rows failed
        m_fetchTimer->stop();
    m_addedKeys.clear();
    m_pending.clear();
    m_sinceHanded.invalidate();
    try {
        st->close();
    } catch (const fb::Error &) {
        // The cursor is gone with its connection; nothing is left to read.
    }
}

// Searches the loaded rows from the given number on, decoding just the key column. Returns -1 for
// an invalid key, a select without the key field or no match.
int Dataset::findKey(const QVariant &key, int from) const
{
    const int k = fieldIndex(m_keyField);
    if (k < 0 || !key.isValid())
        return -1;
    for (int r = from; r < rowCount(); ++r)
        if (fb::rowcodec::valueAt(m_rows[static_cast<size_t>(r)], k) == key)
            return r;
    return -1;
}

void Dataset::open()
{
    if (isActive())
        return;
    requireConnection();
    fb::Statement &st = cachedStatement(m_selectSql);
    bindParams(st);
    // From here on the views expect rowsReset(), so the failure path sends it as well before it
    // passes the error on. The state is then still Inactive and the dataset can be opened again.
    Q_EMIT aboutToResetRows();
    try {
        st.prepare();
        loadFields(st);
        readRows(st);
    } catch (...) {
        stopFetch();
        m_rows.clear();
        m_fields.clear();
        m_fieldIndex.clear();
        m_insertColumns.clear();
        Q_EMIT rowsReset();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    // The state changes before the signals go out, so that a listener of rowsReset() or opened()
    // already finds an active dataset with its current row set.
    setState(State::Browse);
    Q_EMIT rowsReset();
    Q_EMIT opened();
    notifyCurrentChanged();
}

// Prepares the select without running it. open() finds the same statement in the cache later;
// changing the select, connection or transaction in between loses the gain.
void Dataset::prepareAhead()
{
    requireConnection();
    cachedStatement(m_selectSql).prepare();
}

// Opens with the field list but without running the select, for a caller who knows that there are
// no rows. The statement is still prepared, because the fields come from it; parameters are not
// bound.
void Dataset::openKnownEmpty()
{
    if (isActive())
        return;
    requireConnection();
    fb::Statement &st = cachedStatement(m_selectSql);
    Q_EMIT aboutToResetRows();
    try {
        st.prepare();
        loadFields(st);
    } catch (...) {
        m_fields.clear();
        m_fieldIndex.clear();
        Q_EMIT rowsReset();
        throw;
    }
    stopFetch();
    m_rows.clear();
    m_blobCache.clear();
    m_addedKeys.clear();
    m_current = -1;
    setState(State::Browse);
    Q_EMIT rowsReset();
    Q_EMIT opened();
    notifyCurrentChanged();
}

// The values bindParams() would use, the master's included, but without checking which of them the
// select really has.
QHash<QString, QVariant> Dataset::boundParams() const
{
    QHash<QString, QVariant> values = m_params;
    if (m_master && !m_masterParam.isEmpty()) {
        QVariant v;
        if (m_master->isActive() && m_master->currentRow() >= 0 && m_master->hasField(m_masterField))
            v = m_master->value(m_masterField);
        values.insert(m_masterParam, v);
    }
    return values;
}

// An edit in progress is discarded, not posted.
void Dataset::close()
{
    if (!isActive())
        return;
    // Asked before stopFetch(), which resets what isFetching() reports. Someone waiting for the
    // end of the read gets fetchFinished() even though it was cut short.
    const bool wasFetching = isFetching();
    stopFetch();
    Q_EMIT aboutToResetRows();
    m_rows.clear();
    m_blobCache.clear();
    m_buffer.clear();
    m_modified.clear();
    m_insertRow = -1;
    m_current = -1;
    setState(State::Inactive);
    Q_EMIT rowsReset();
    if (wasFetching)
        Q_EMIT fetchFinished();
    Q_EMIT closed();
}

void Dataset::releaseStatements()
{
    close();
    m_statementBySql.clear();
    m_statements.clear();
    m_networkBatch = 0;
}

// Also sent when the number stays the same: after deleting row 3 the next row becomes row 3, and
// detail datasets must read again for it.
void Dataset::notifyCurrentChanged() { Q_EMIT currentRowChanged(m_current); }

// Runs the select again with the present parameters and tries to stay on the same record. A
// changed edit is posted first, and a failing post stops the re-read; an untouched edit and a new
// row not yet posted are dropped.
void Dataset::requery()
{
    requireActive();
    requireConnection();
    if (isEditing()) {
        if (m_state == State::Edit && std::find(m_modified.begin(), m_modified.end(), true) != m_modified.end())
            post();
        else
            cancel();
    }
    // Taken after post(), so that a key changed by the edit is looked for under its new value.
    const QVariant key = keyValue();
    const int oldRow = m_current;
    fb::Statement &st = cachedStatement(m_selectSql);
    bindParams(st);
    Q_EMIT aboutToResetRows();
    int found = -1;
    try {
        readRows(st);
        found = findKey(key);
        // The row the user was on is read now, so that he stays on it.
        while (found < 0 && isFetching() && key.isValid()) {
            // Rows before this number were searched already; each round looks only at those it has
            // just added.
            const int from = rowCount();
            if (!pull(m_rows, 5000, -1))
                m_fetching = nullptr;
            found = findKey(key, from);
        }
    } catch (...) {
        stopFetch();
        m_current = m_rows.empty() ? -1 : 0;
        Q_EMIT rowsReset();
        throw;
    }
    // The record is gone or had no key, so the position is kept as far as possible: from row 7 of
    // 8, with five rows left, the current row becomes 4. An empty result gives -1.
    if (found < 0)
        found = m_rows.empty() ? -1 : qBound(0, oldRow, rowCount() - 1);
    m_current = found;
    Q_EMIT rowsReset();
    notifyCurrentChanged();
}

void Dataset::masterRowChanged()
{
    if (!isActive())
        return;
    // Unlike requery(), this posts a new row even if nothing was entered in it. It happens before
    // the select is bound to the new master row, which replaces all rows here.
    if (isEditing()) {
        if (m_state == State::Insert || std::find(m_modified.begin(), m_modified.end(), true) != m_modified.end())
            post();
        else
            cancel();
    }
    if (!m_master || !m_master->isActive() || m_master->currentRow() < 0) {
        // No master row: nothing to show, and no need to ask the database.
        Q_EMIT aboutToResetRows();
        m_rows.clear();
        m_current = -1;
        Q_EMIT rowsReset();
        notifyCurrentChanged();
        return;
    }
    // The field list is not loaded again: the select is the same, just its master value differs.
    fb::Statement &st = cachedStatement(m_selectSql);
    bindParams(st);
    Q_EMIT aboutToResetRows();
    try {
        readRows(st);
    } catch (...) {
        stopFetch();
        m_current = -1;
        Q_EMIT rowsReset();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    Q_EMIT rowsReset();
    notifyCurrentChanged();
}

// Reads one record as it now stands in the database. No value means that it does not exist or no
// longer meets the select's conditions.
std::optional<QByteArray> Dataset::readRowByKey(const QVariant &key)
{
    fb::Statement &st = cachedStatement(refreshSql());
    bindParams(st);
    // Set after bindParams(), which clears all parameters.
    st.setParam(u"OLD_"_s + m_keyField, key);
    // One round trip: the refresh select names one row by its key.
    if (!st.executeSingleton(false))
        return std::nullopt;
    // Rows are decoded by column position, so a refresh select with another number of columns
    // would put values under the wrong fields.
    if (st.columnCount() != fieldCount())
        throw fb::Error(u"%1: kaydı yeniden okuyan sorgu farklı alanlar döndürdü."_s.arg(m_name));
    QByteArray row;
    st.encodeRow(row);
    row.squeeze();
    return row;
}

// Does nothing during an edit, so entered values are never replaced, nor for a row without a key,
// which could not be found again.
void Dataset::refreshRow()
{
    requireActive();
    if (m_current < 0 || isEditing())
        return;
    const QVariant key = keyValue();
    if (!key.isValid() || key.isNull())
        return;
    const std::optional<QByteArray> row = readRowByKey(key);
    if (row) {
        m_rows[static_cast<size_t>(m_current)] = *row;
        Q_EMIT rowChanged(m_current);
    } else {
        // The row is gone (deleted by someone else, or no longer matches the select).
        dropCurrentRow();
    }
}

// Removes the row from this copy only; the database is not touched. The row that moves up becomes
// current, or the new last one: dropping row 4 of five leaves row 3 current.
void Dataset::dropCurrentRow()
{
    const int r = m_current;
    Q_EMIT aboutToRemoveRows(r, r);
    m_rows.erase(m_rows.begin() + r);
    m_current = m_rows.empty() ? -1 : qMin(r, rowCount() - 1);
    Q_EMIT rowsRemoved(r, r);
    notifyCurrentChanged();
}

// Moves among the loaded rows; a number beyond them is refused even while more are being read.
// Leaving an edited row posts it, and if that throws, the current row stays where it was.
bool Dataset::setCurrentRow(int row)
{
    if (!isActive() || row < 0 || row >= rowCount())
        return false;
    if (row == m_current)
        return true;
    if (isEditing())
        post();
    m_current = row;
    notifyCurrentChanged();
    return true;
}

bool Dataset::next() { return setCurrentRow(m_current + 1); }
bool Dataset::prior() { return setCurrentRow(m_current - 1); }

// Goes to the first row with this value and searches the loaded rows first. The rest of the cursor
// is read just when they have no match, so looking for a missing value in a long list reads all of
// it.
bool Dataset::locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs)
{
    const int col = fieldIndex(fieldName);
    if (col < 0 || !isActive())
        return false;
    auto matches = [&](int r) {
        const QVariant v = valueAt(r, col);
        // If either side is text, both are compared as text: a number 15 is found by "15", and cs
        // applies. A null cell never matches in this case.
        if (value.typeId() == QMetaType::QString || v.typeId() == QMetaType::QString)
            return !v.isNull() && v.toString().compare(value.toString(), cs) == 0;
        return v == value;
    };
    for (int r = 0; r < rowCount(); ++r)
        if (matches(r))
            return setCurrentRow(r);
    if (!isFetching())
        return false;
    const int from = rowCount();
    fetchRemaining();
    for (int r = from; r < rowCount(); ++r)
        if (matches(r))
            return setCurrentRow(r);
    return false;
}

// Capitals make the lookup independent of case. QString::toUpper() ignores the locale, so an "i"
// becomes "I" under Turkish settings too. Unknown names give -1.
int Dataset::fieldIndex(const QString &name) const { return m_fieldIndex.value(name.toUpper(), -1); }

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const Field &f : m_fields)
        out << f.name;
    return out;
}

// A row holds just the id of a blob; the content is loaded when first asked for and cached until
// the rows are read again. Other values, such as text the user entered, pass through unchanged.
QVariant Dataset::resolveBlob(const QVariant &cell) const
{
    if (cell.typeId() != qMetaTypeId<fb::BlobId>())
        return cell;
    const fb::BlobId id = cell.value<fb::BlobId>();
    // Both halves of the id form one key: high 1 and low 5 give 4294967301.
    const quint64 key = (static_cast<quint64>(id.high) << 32) | id.low;
    auto it = m_blobCache.constFind(key);
    if (it != m_blobCache.constEnd())
        return *it;
    const QVariant v = fb::loadBlobValue(*m_tr, id);
    m_blobCache.insert(key, v);
    return v;
}

// During an edit the current row comes from the buffer, so views show what has been entered.
// Numbers out of range give an invalid QVariant instead of an error.
QVariant Dataset::valueAt(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= fieldCount())
        return {};
    if (isEditing() && row == m_current) {
        // The loaded content takes the place of the blob id in the buffer. The column is not
        // marked as modified by this, so merely reading a blob does not cause a write.
        QVariant &cell = const_cast<Row &>(m_buffer)[col];
        cell = resolveBlob(cell);
        return cell;
    }
    const QVariant v = fb::rowcodec::valueAt(m_rows[static_cast<size_t>(row)], col);
    return m_fields[static_cast<size_t>(col)].blob ? resolveBlob(v) : v;
}

QVariant Dataset::value(int col) const { return valueAt(m_current, col); }

QVariant Dataset::value(const QString &name) const
{
    const int col = fieldIndex(name);
    if (col < 0)
        throw fb::Error(u"%1: '%2' adlı alan yok."_s.arg(m_name, name));
    return value(col);
}

// During an edit this is the key the row was read with, not one entered since; a new row has its
// key in the buffer. Without a current row or key field the result is invalid.
QVariant Dataset::keyValue() const
{
    const int k = fieldIndex(m_keyField);
    if (k < 0 || m_current < 0)
        return {};
    if (isEditing())
        return m_state == State::Insert ? m_buffer.at(k) : m_editKey;
    return fb::rowcodec::valueAt(m_rows[static_cast<size_t>(m_current)], k);
}

void Dataset::setValue(const QString &name, const QVariant &v)
{
    const int col = fieldIndex(name);
    if (col < 0)
        throw fb::Error(u"%1: '%2' adlı alan yok."_s.arg(m_name, name));
    setValue(col, v);
}

// Starts the edit by itself if needed. The column is marked even when v equals the old value;
// isChanged() compares the two before anything is written.
void Dataset::setValue(int col, const QVariant &v)
{
    requireWritable();
    if (col < 0 || col >= fieldCount())
        throw fb::Error(u"%1: geçersiz alan numarası %2."_s.arg(m_name).arg(col));
    if (!isEditing())
        edit();
    m_buffer[col] = v;
    m_modified[static_cast<size_t>(col)] = true;
    Q_EMIT rowChanged(m_current);
}

bool Dataset::isModified(int col) const
{
    return isEditing() && col >= 0 && col < static_cast<int>(m_modified.size())
           && m_modified[static_cast<size_t>(col)];
}

void Dataset::append() { startNewRow(rowCount()); }

void Dataset::insert() { startNewRow(m_current < 0 ? 0 : m_current); }

// Adds a row to this copy and puts it in Insert state; the database sees it at post(). A row being
// edited is posted first, and if that fails no new row appears.
void Dataset::startNewRow(int position)
{
    requireWritable();
    if (isEditing())
        post();
    Row buffer(fieldCount());
    if (!m_generator.isEmpty()) {
        // The value is taken now and stays used even if the row is cancelled.
        if (!fb::isPlainIdentifier(m_generator))
            throw fb::Error(u"%1: geçersiz üreteç adı %2"_s.arg(m_name, m_generator));
        // The name becomes part of the SQL text, hence the check above. The number is fetched
        // before any signal is sent, so a failure here leaves the row list as it was.
        fb::Statement &gen = cachedStatement(u"SELECT GEN_ID(%1, 1) FROM RDB$DATABASE"_s.arg(m_generator));
        gen.executeSingleton();
        const qint64 id = gen.value(0).toLongLong();
        const int k = fieldIndex(m_keyField);
        if (k >= 0)
            buffer[k] = id;
    }
    const int r = qBound(0, position, rowCount());
    Q_EMIT aboutToInsertRows(r, r);
    // The encoded copy keeps the row count in step with the views. Until post() or cancel() the
    // values that count are those in m_buffer.
    m_rows.insert(m_rows.begin() + r, fb::rowcodec::encode(buffer));
    m_buffer = buffer;
    m_modified.assign(static_cast<size_t>(fieldCount()), false);
    m_insertRow = r;
    m_current = r;
    setState(State::Insert);
    Q_EMIT rowsInserted(r, r);
    notifyCurrentChanged();
}

void Dataset::edit()
{
    requireWritable();
    if (isEditing())
        return;
    if (m_current < 0)
        throw fb::Error(u"%1: düzenlenecek kayıt yok."_s.arg(m_name));
    m_buffer = fb::rowcodec::decode(m_rows[static_cast<size_t>(m_current)], fieldCount());
    // Kept unchanged beside the buffer: it tells which columns really changed and what the update
    // expects to find in the database.
    m_original = m_buffer;
    m_modified.assign(static_cast<size_t>(fieldCount()), false);
    const int k = fieldIndex(m_keyField);
    // The update finds its row by this key even if the edit changes the key field.
    m_editKey = k >= 0 ? m_buffer.at(k) : QVariant();
    setState(State::Edit);
}

void Dataset::checkLengths(const std::vector<int> &cols) const
{
    for (const int i : cols) {
        const Field &f = m_fields[static_cast<size_t>(i)];
        const QVariant &v = m_buffer.at(i);
        if (f.maxChars <= 0 || v.isNull() || v.typeId() != QMetaType::QString)
            continue;
        // The column's limit is in characters; a Turkish letter is one, whatever its bytes.
        const QString text = v.toString();
        // toUcs4() counts whole characters, whereas QString::size() counts UTF-16 units: an emoji
        // that takes two units counts as one here.
        if (text.toUcs4().size() > f.maxChars)
            throw fb::Error(fb::Error::Kind::TextTooLong, u"'%1' en çok %2 karakter olabilir; girilen metin %3 karakter."_s
                                                              .arg(FieldLabels::of(m_updateTable, f.origin))
                                                              .arg(f.maxChars)
                                                              .arg(text.toUcs4().size()));
    }
}

fb::Error Dataset::described(const fb::Error &e) const
{
    // The server names a missing value by table and column; users know the column's caption.
    if (e.kind() == fb::Error::Kind::RequiredValue && e.names().size() >= 2)
        return e.withMessage(u"'%1' boş bırakılamaz."_s.arg(FieldLabels::of(e.names().at(0), e.names().at(1))));
    return e;
}

// Columns left empty are sent as explicit NULLs, so a DEFAULT of the table does not apply to them;
// a trigger can still fill them.
void Dataset::executeInsert()
{
    ensureWritable();
    if (m_insertColumns.empty())
        throw fb::Error(u"%1: yazılabilir alan yok."_s.arg(m_name));
    checkLengths(m_insertColumns);
    fb::Statement &st = cachedStatement(m_insertSql);
    st.clearParams();
    for (const int i : m_insertColumns)
        st.setParam(m_fields[static_cast<size_t>(i)].name, m_buffer.at(i));
    try {
        st.execute();
    } catch (const fb::Error &e) {
        throw described(e);
    }
}

// Decides whether a column goes into the update: it was set, it can be written and its value
// differs from the one read. Typing a value and then restoring it is no change. The cheap test
// comes first, so the table's metadata is not asked for without need.
bool Dataset::isChanged(int col) const
{
    const size_t c = static_cast<size_t>(col);
    if (!m_modified[c])
        return false;
    ensureWritable();
    if (!m_fields[c].writable)
        return false;
    const QVariant &now = m_buffer.at(col);
    const QVariant &before = m_original.at(col);
    if (m_fields[c].blob) {
        if (now.typeId() == qMetaTypeId<fb::BlobId>())
            return false; // never replaced in the buffer
        return !sameCell(resolveBlob(before), now);
    }
    return !sameCell(before, now);
}

// Returns false when there was nothing to write. With AD changed and key ID the statement is
// "UPDATE T SET AD = :AD WHERE ID = :OLD_ID AND (AD IS NOT DISTINCT FROM :OLD_AD OR AD IS NOT
// DISTINCT FROM :AD) RETURNING ID". IS NOT DISTINCT FROM treats two NULLs as equal, which "="
// would not.
bool Dataset::executeUpdate(bool force)
{
    std::vector<int> changed;
    for (int i = 0; i < fieldCount(); ++i)
        if (isChanged(i))
            changed.push_back(i);
    if (changed.empty() && !force)
        return false;
    checkLengths(changed);

    // Only what this edit changed is written, and only while those columns still hold
    // what this copy read: another user's edit of other columns survives, an edit of
    // the same ones is refused instead of overwritten.
    // A column that already holds the new value (this user's own triggers put it there,
    // say) is no conflict either.
    QStringList sets, checks;
    for (const int i : changed) {
        const Field &f = m_fields[static_cast<size_t>(i)];
        sets << u"%1 = :%1"_s.arg(f.name);
        // The WHERE clause already compares the key with its old value.
        if (f.name == m_keyField)
            continue;
        checks << (f.blob ? u" AND %1 IS NOT DISTINCT FROM :OLD_%1"_s
                          : u" AND (%1 IS NOT DISTINCT FROM :OLD_%1 OR %1 IS NOT DISTINCT FROM :%1)"_s)
                      .arg(f.name);
    }
    if (sets.isEmpty())
        sets << u"%1 = %1"_s.arg(m_keyField); // fires the update computations, changes nothing
    const QString sql = u"UPDATE %1 SET %2 WHERE %3 = :OLD_%3%4 RETURNING %3"_s.arg(
        m_updateTable, sets.join(u", "_s), m_keyField, checks.join(QString()));
    // The text depends on which columns changed, so each combination gets a cached statement of
    // its own.
    fb::Statement &st = cachedStatement(sql);
    st.clearParams();
    for (const int i : changed) {
        const Field &f = m_fields[static_cast<size_t>(i)];
        st.setParam(f.name, m_buffer.at(i));
        if (f.name != m_keyField)
            st.setParam(u"OLD_"_s + f.name, f.blob ? resolveBlob(m_original.at(i)) : m_original.at(i));
    }
    st.setParam(u"OLD_"_s + m_keyField, m_editKey);
    try {
        st.execute();
    } catch (const fb::Error &e) {
        throw described(e);
    }
    // RETURNING yields NULL when the WHERE matched no row: changed or deleted meanwhile.
    if (st.value(0).isNull())
        refuseUpdate(changed);
    return true;
}

// Ends the edit and always throws, so nothing after a call to it runs. A deleted row leaves the
// list; otherwise the row is announced as changed and shows its stored values again. What the user
// had entered is lost in both cases.
void Dataset::rowVanished(fb::Error::Kind kind, const QString &message)
{
    m_buffer.clear();
    m_original.clear();
    m_modified.clear();
    setState(State::Browse);
    if (kind == fb::Error::Kind::RowDeleted && m_current >= 0)
        dropCurrentRow();
    else if (m_current >= 0) {
        Q_EMIT rowChanged(m_current);
    }
    throw fb::Error(kind, message);
}

// Finds out why the update matched no row. If the record is gone, the first rowVanished() throws,
// so the code below can rely on having it. Otherwise the message names the columns whose stored
// value is no longer the one this copy read.
void Dataset::refuseUpdate(const std::vector<int> &changed)
{
    const std::optional<QByteArray> now = readRowByKey(m_editKey);
    if (!now)
        rowVanished(fb::Error::Kind::RowDeleted, fb::Error::sentence(fb::Error::Kind::RowDeleted));
    const Row stored = fb::rowcodec::decode(*now, fieldCount());
    QStringList labels;
    for (const int i : changed) {
        const Field &f = m_fields[static_cast<size_t>(i)];
        const bool differs = f.blob ? !sameCell(resolveBlob(stored.at(i)), resolveBlob(m_original.at(i)))
                                    : !sameCell(stored.at(i), m_original.at(i));
        if (differs)
            labels << FieldLabels::of(m_updateTable, f.origin);
    }
    // Stored before rowVanished() announces the change, so that the views repaint with the other
    // user's values.
    m_rows[static_cast<size_t>(m_current)] = *now;
    QString message = fb::Error::sentence(fb::Error::Kind::RowChanged);
    if (!labels.isEmpty()) {
        // The closing full stop makes way for the list: "X." with the labels Ad and Adres becomes
        // "X: Ad, Adres."
        message.chop(1);
        message += u": "_s + labels.join(u", "_s) + u'.';
    }
    rowVanished(fb::Error::Kind::RowChanged, message);
}

// Writes the edit and returns to Browse. When the server or a length check refuses the values, the
// exception leaves the dataset editing with the buffer intact, so the user can correct them; a row
// changed or deleted by someone else ends the edit.
void Dataset::post()
{
    if (!isEditing())
        return;
    requireWritable();
    const bool inserting = m_state == State::Insert;
    // Taken and reset in one step, so a forced write holds for one post().
    const bool force = std::exchange(m_forceWrite, false);
    if (inserting) {
        executeInsert();
    } else if (!executeUpdate(force)) {
        // Nothing was written, so nothing the database works out changed either: the row
        // stays as this copy read it, without a round trip to read it again.
        m_buffer.clear();
        m_original.clear();
        m_modified.clear();
        setState(State::Browse);
        Q_EMIT posted();
        return;
    }

    const int k = fieldIndex(m_keyField);
    // From the buffer, not from keyValue(), which during an edit still gives the old key.
    const QVariant key = k >= 0 ? m_buffer.at(k) : QVariant();
    // The running cursor may deliver this record too; pull() skips the keys remembered here, so it
    // does not appear twice.
    if (inserting && isFetching() && key.isValid() && !key.isNull())
        m_addedKeys.insert(key.toString());
    std::optional<QByteArray> row;
    if (key.isValid() && !key.isNull())
        row = readRowByKey(key);
    // The row read back brings what triggers worked out. If it does not come back, because it has
    // no key or does not meet the select's conditions, the entered values stay visible until the
    // next re-read.
    m_rows[static_cast<size_t>(m_current)] = row ? *row : fb::rowcodec::encode(m_buffer);
    m_buffer.clear();
    m_original.clear();
    m_modified.clear();
    m_insertRow = -1;
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    Q_EMIT posted();
    // The write may have changed the master's own record through triggers, so that row is read
    // again.
    if (m_refreshMasterAfterPost && m_master && m_master->isActive())
        m_master->refreshRow();
}

// The commit covers everything done in this transaction, including the work of other datasets that
// share it. If posting fails, nothing is committed. The transaction itself goes on, so the
// statements stay usable.
void Dataset::saveAndReread()
{
    requireConnection();
    if (isEditing())
        post();
    m_tr->commitRetaining();
    if (isActive())
        requery();
}

// Undoes all uncommitted work of the transaction, that of other datasets sharing it included, not
// just the current edit.
void Dataset::discardAndReread()
{
    requireConnection();
    if (isEditing())
        cancel();
    m_tr->rollbackRetaining();
    if (isActive())
        requery();
}

// Writes the current row even if nothing changed, so that the table's update triggers run again.
// For an unchanged row with key ID the statement sets ID = ID. A new row needs no force, since its
// insert is executed in any case.
void Dataset::postAgain()
{
    if (!isEditing())
        edit();
    m_forceWrite = m_state == State::Edit;
    try {
        post();
    } catch (...) {
        // post() can throw before it takes the flag; left set, it would force the next ordinary
        // post.
        m_forceWrite = false;
        throw;
    }
}

// A new row disappears from the list again, and an edited one goes back to the values read. The
// database is not involved, as nothing was sent to it before post().
void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        const int r = m_insertRow;
        Q_EMIT aboutToRemoveRows(r, r);
        m_rows.erase(m_rows.begin() + r);
        m_buffer.clear();
        m_modified.clear();
        m_insertRow = -1;
        m_current = m_rows.empty() ? -1 : qMin(r, rowCount() - 1);
        setState(State::Browse);
        Q_EMIT rowsRemoved(r, r);
        notifyCurrentChanged();
        return;
    }
    m_buffer.clear();
    m_original.clear();
    m_modified.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
}

// A new row not yet posted is just dropped from this copy. For a stored one the database is asked
// first, and the row leaves the list after the delete succeeded.
void Dataset::remove()
{
    requireWritable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0)
        throw fb::Error(u"%1: silinecek kayıt yok."_s.arg(m_name));
    const QVariant key = keyValue();
    // Only the key is compared, so a record that someone else has changed meanwhile is deleted as
    // well.
    fb::Statement &st =
        cachedStatement(u"DELETE FROM %1 WHERE %2 = :OLD_%2 RETURNING %2"_s.arg(m_updateTable, m_keyField));
    st.clearParams();
    st.setParam(u"OLD_"_s + m_keyField, key);
    try {
        st.execute();
    } catch (const fb::Error &e) {
        throw described(e);
    }
    // Nothing matched: someone else deleted the record already. The row leaves the list all the
    // same, and the user is told by the exception.
    if (st.value(0).isNull())
        rowVanished(fb::Error::Kind::RowDeleted, fb::Error::sentence(fb::Error::Kind::RowDeleted));
    dropCurrentRow();
    if (m_refreshMasterAfterPost && m_master && m_master->isActive())
        m_master->refreshRow();
}

} // namespace kv
