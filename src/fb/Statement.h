#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

class Attachment;
class Transaction;

struct ColumnInfo
{
    QString name;     // alias as the select names it (upper case unless quoted)
    QString field;    // the table column behind it, empty for expressions
    QString relation; // the table behind it, empty for expressions
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    bool isBlob() const;
};

// A prepared statement with :NAME parameters bound by name. Text goes in and
// out as UTF-8; blob columns come back as fb::BlobId unless readBlobs is set.
class Statement
{
public:
    Statement(Attachment &att, Transaction &tr, const QString &sql = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void setSql(const QString &sql); // drops the prepared form and the parameter values
    const QString &sql() const { return m_sql; }
    Transaction &transaction() const { return m_tr; }
    void setTransaction(Transaction &tr) { m_trPtr = &tr; }

    void prepare();
    bool isPrepared() const { return m_stmt != nullptr; }

    const QStringList &paramNames() const { return m_uniqueNames; }
    bool hasParam(const QString &name) const;
    void setParam(const QString &name, const QVariant &value); // every position with that name
    void clearParams();

    // Runs a statement without a cursor; a singleton result (INSERT ... RETURNING,
    // EXECUTE PROCEDURE) becomes the current row.
    void execute();
    void open();
    // Fetches the next row; with decode off the row stays in its raw form for encodeRow().
    bool fetch(bool decode = true);
    // Runs a select that yields at most one row in one server round trip; false when
    // there is no row.
    bool executeSingleton(bool decode = true);
    // Appends the fetched row in the compact form of fb::rowcodec.
    void encodeRow(QByteArray &out) const;
    void close();
    bool isOpen() const { return m_cursor != nullptr; }

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const ColumnInfo &column(int i) const { return m_columns[static_cast<size_t>(i)]; }
    int columnIndex(const QString &name) const; // -1 when absent; case-insensitive
    QVariant value(int i) const { return m_row.value(i); }
    QVariant value(const QString &name) const;
    const QVariantList &row() const { return m_row; }
    void setReadBlobs(bool on) { m_readBlobs = on; }

    // The optimizer's plan of the prepared statement, as isql's SET PLAN shows it.
    QString plan();

    // Rows changed by the last execute (insert, update, delete).
    qint64 affectedRows() const;

private:
    Transaction &tr() const { return *m_trPtr; }
    void ensurePrepared();
    QByteArray buildInput(Firebird::IMessageMetadata **meta);
    void decodeRow(const unsigned char *buf);
    void releaseStatement();

    Attachment &m_att;
    Transaction &m_tr;
    Transaction *m_trPtr;
    QString m_sql;
    QString m_positionalSql;
    QStringList m_positionNames;
    QStringList m_uniqueNames;
    QList<QVariant> m_values; // per position
    QList<bool> m_valueSet;

    Firebird::IStatement *m_stmt = nullptr;
    quint64 m_generation = 0; // of the attachment m_stmt was prepared on
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    std::vector<ColumnInfo> m_columns;
    std::vector<unsigned> m_outOffsets;
    std::vector<unsigned> m_outNullOffsets;
    QByteArray m_outBuf;
    QVariantList m_row;
    bool m_readBlobs = false;
};

// SELECT GEN_ID(name, step) FROM RDB$DATABASE; the name must be a plain identifier.
qint64 generatorValue(Transaction &tr, const QString &generator, qint64 step = 1);

// Runs one statement as it stands (DDL, scripts): no parameter parsing.
void executeImmediate(Transaction &tr, const QString &sql);

} // namespace fb
