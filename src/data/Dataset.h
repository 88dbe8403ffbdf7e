#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "fb/Error.h"
#include "fb/Statement.h"

class QTimer;

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace kv {

// A named, reusable statement set over one table or join, with a row buffer and
// a current row: select, generated insert / update / delete, and a refresh that
// re-reads one row by its key. Edits post straight into the dataset's transaction.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    struct Field
    {
        QString name;
        QString relation;
        QString origin; // table column behind it
        bool blob = false;
        bool textBlob = false;
        bool writable = false; // stored column of the update table; see isWritable()
        unsigned sqlType = 0;
        int scale = 0;
        int maxChars = 0; // text columns: the most characters the column holds
    };

    explicit Dataset(const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    // Configuration
    void setConnection(fb::Attachment *att, fb::Transaction *tr);
    fb::Attachment *attachment() const { return m_att; }
    fb::Transaction *transaction() const { return m_tr; }
    void setTransaction(fb::Transaction *tr);
    void setSelectSql(const QString &sql); // closes the dataset when open
    const QString &selectSql() const { return m_selectSql; }
    void setRefreshSql(const QString &sql) { m_refreshSql = sql; }
    QString refreshSql() const;
    void setUpdateTable(const QString &table) { m_updateTable = table.toUpper(); }
    const QString &updateTable() const { return m_updateTable; }
    void setKeyField(const QString &field) { m_keyField = field.toUpper(); }
    const QString &keyField() const { return m_keyField; }
    void setGenerator(const QString &generator) { m_generator = generator.toUpper(); }
    const QString &generator() const { return m_generator; }
    // The detail follows master: each change of master's current row re-executes
    // this select with master's masterField bound to paramName.
    void setMaster(Dataset *master, const QString &masterField, const QString &paramName);
    Dataset *master() const { return m_master; }
    void setRefreshMasterAfterPost(bool on) { m_refreshMasterAfterPost = on; }
    bool refreshesMasterAfterPost() const { return m_refreshMasterAfterPost; }
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const { return m_params.value(name.toUpper()); }

    // Life
    void open();
    // Opens without reading, for a select already known to give no rows (asked
    // together with other questions): the columns come from the prepared statement.
    void openKnownEmpty();
    // Prepares the select on the server without running it, so that a later open()
    // costs no prepare (done while the program waits for the user).
    void prepareAhead();
    // The values the select's parameters get at open(): its own and the master's.
    QHash<QString, QVariant> boundParams() const;
    void close();
    // Frees the prepared statements (before the connection goes away).
    void releaseStatements();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Re-executes the select, keeping the current row (by key) where it still exists.
    void requery();
    // Re-reads the current row only.
    void refreshRow();

    // Long lists: open() and requery() read the first firstRows rows at once and the
    // rest in slices from the event loop, appended in the statement's order (0: all at once).
    void setBackgroundFetch(int firstRows) { m_firstRows = qMax(0, firstRows); }
    int backgroundFetch() const { return m_firstRows; }
    bool isFetching() const { return m_fetching != nullptr; }
    // Reads every row still to come now, for work that needs them all.
    void fetchRemaining();

    // Navigation
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int currentRow() const { return m_current; }
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool last() { return setCurrentRow(rowCount() - 1); }
    bool next();
    bool prior();
    bool locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // Fields
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const Field &field(int i) const { return m_fields[static_cast<size_t>(i)]; }
    // Whether a post writes column i (a stored column of the update table); the first
    // call after an opening reads the table's metadata (once per connection).
    bool isWritable(int i) const
    {
        ensureWritable();
        return m_fields[static_cast<size_t>(i)].writable;
    }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;

    // Values of the current row (the edit buffer while editing). Blob columns are read
    // on first use: text blobs as QString, binary blobs as QByteArray.
    QVariant value(const QString &name) const;
    QVariant value(int col) const;
    QVariant valueAt(int row, int col) const;
    // Puts the row into edit state first when browsing.
    void setValue(const QString &name, const QVariant &value);
    void setValue(int col, const QVariant &value);
    bool isModified(int col) const;

    // Editing
    void append();
    void insert(); // a new row before the current one
    void edit();
    void post();
    // Writes the current row back even when nothing changed, so that the database's
    // update computations run on it; the row is re-read as after any post.
    void postAgain();
    // A post writes only the columns whose value this edit changed, and only while
    // nobody else changed those columns since this copy read the row; otherwise it
    // fails with Kind::RowChanged (the row re-read, the edit dropped) or, when the
    // row is gone, Kind::RowDeleted (the row leaves the list).
    void cancel();
    void remove();
    // "Kaydet" of a window working in this dataset's own transaction: posts a pending
    // edit, commits (retaining) and re-reads the rows.
    void saveAndReread();
    // "Vazgeç" of such a window: drops a pending edit, rolls back (retaining) what the
    // transaction wrote and re-reads the rows.
    void discardAndReread();

Q_SIGNALS:
    void opened();
    void closed();
    void stateChanged(kv::Dataset::State state);
    void currentRowChanged(int row);
    void rowsReset();
    void rowChanged(int row);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void aboutToResetRows();
    void aboutToInsertRows(int first, int last);
    void aboutToRemoveRows(int first, int last);
    void posted();
    // The last rows of a background read are in (or the read stopped).
    void fetchFinished();

private:
    using Row = QVariantList;

    void requireConnection() const;
    void requireActive() const;
    void requireWritable() const;
    void setState(State s);
    void loadFields(const fb::Statement &st);
    void ensureWritable() const;
    void bindParams(fb::Statement &st);
    // Opens the cursor and reads the first rows, or all of them without background reading.
    void readRows(fb::Statement &st);
    // Appends up to maxRows rows (or what maxMs allows) of the open read; false at its end.
    // firstScreen: stops after a fetch that waited for the network once rows are in.
    bool pull(std::vector<QByteArray> &out, int maxRows, int maxMs, bool firstScreen = false);
    void fetchSlice(int maxRows, int maxMs);
    void stopFetch();
    int findKey(const QVariant &key, int from = 0) const;
    void masterRowChanged();
    QVariant resolveBlob(const QVariant &cell) const;
    QVariant keyValue() const;
    fb::Statement &cachedStatement(const QString &sql);
    std::optional<QByteArray> readRowByKey(const QVariant &key);
    void startNewRow(int position);
    void executeInsert();
    bool isChanged(int col) const;
    bool executeUpdate(bool force);
    [[noreturn]] void refuseUpdate(const std::vector<int> &changed);
    [[noreturn]] void rowVanished(fb::Error::Kind kind, const QString &message);
    void checkLengths(const std::vector<int> &cols) const;
    fb::Error described(const fb::Error &e) const;
    void notifyCurrentChanged();
    void dropCurrentRow(); // takes the current row out of the list (not the database)

    QString m_name;
    fb::Attachment *m_att = nullptr;
    fb::Transaction *m_tr = nullptr;
    QString m_selectSql;
    QString m_refreshSql;
    QString m_updateTable;
    QString m_keyField = QStringLiteral("ID");
    QString m_generator;
    QPointer<Dataset> m_master;
    QString m_masterField;
    QString m_masterParam;
    bool m_refreshMasterAfterPost = false;
    bool m_readOnly = false;
    QHash<QString, QVariant> m_params;

    State m_state = State::Inactive;
    mutable std::vector<Field> m_fields;
    QHash<QString, int> m_fieldIndex;
    // Worked out at the first write (see ensureWritable()).
    mutable std::vector<int> m_insertColumns; // the stored columns of the update table
    mutable QString m_insertSql;
    mutable bool m_writableKnown = false;
    // Rows in the compact form of fb::rowcodec; the edit buffer is decoded.
    std::vector<QByteArray> m_rows;
    mutable QHash<quint64, QVariant> m_blobCache; // blob values read so far, by blob id
    int m_current = -1;
    Row m_buffer;                 // edit buffer while editing
    Row m_original;               // the row as read, while editing an existing row
    bool m_forceWrite = false;    // postAgain(): write even when nothing changed
    std::vector<bool> m_modified; // per field while editing
    QVariant m_editKey;           // key of the row being edited (its old value)
    int m_insertRow = -1;         // where the new row sits while inserting
    int m_firstRows = 0;
    // Over a slow link: how many rows the client library's first network batch of this
    // select brought last time, so that the next first screenful stops there instead of
    // waiting for a second batch (0: not known, or a fast link).
    int m_networkBatch = 0;
    fb::Statement *m_fetching = nullptr; // the select whose cursor is still being read
    QTimer *m_fetchTimer = nullptr;
    QSet<QString> m_addedKeys; // rows this copy inserted during a background read
    // Rows read in the background but not handed to the views yet: each hand-over lays out
    // and paints the grids again, so it happens a few times a second, not every slice.
    std::vector<QByteArray> m_pending;
    QElapsedTimer m_sinceHanded;
    std::vector<std::unique_ptr<fb::Statement>> m_statements;
    QHash<QString, fb::Statement *> m_statementBySql;
};

} // namespace kv
