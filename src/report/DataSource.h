#pragma once

// The data a report reads, by name: the engine binds each dataset name a layout
// uses to a DataSource. DatasetSource shows one of the program's datasets (all
// its rows, or the rows a grid shows); TableSource holds rows in memory.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace kv {
class Dataset;
}

namespace kv::report {

class DataSource
{
public:
    virtual ~DataSource();
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // A live dataset moves its own current row, so datasets that follow it as
    // master and detail re-read their rows.
    virtual void setCurrentRow(int row) = 0;
    virtual int currentRow() const = 0;
    // The value of a field of the current row (names compare case-insensitively);
    // blob fields come as QByteArray (binary) or QString (text). Null when there
    // is no current row or no such field.
    virtual QVariant value(const QString &field) const = 0;
    // True when the source has a field of that name (case-insensitive).
    virtual bool hasField(const QString &field) const;
};

class DatasetSource : public DataSource
{
public:
    explicit DatasetSource(kv::Dataset *dataset);
    // Only these rows of the dataset, in this order (a grid's filtered and sorted rows).
    DatasetSource(kv::Dataset *dataset, const QList<int> &rows);

    kv::Dataset *dataset() const;
    QStringList fieldNames() const override;
    int rowCount() const override;
    void setCurrentRow(int row) override;
    int currentRow() const override;
    QVariant value(const QString &field) const override;
    bool hasField(const QString &field) const override;

private:
    QPointer<kv::Dataset> m_dataset;
    std::optional<QList<int>> m_rows;
};

class TableSource : public DataSource
{
public:
    TableSource() = default;
    TableSource(const QStringList &fields, const QList<QVariantList> &rows);
    // setCurrentRow(-1) leaves the source before its first row.

    void setFields(const QStringList &fields);
    void setRows(const QList<QVariantList> &rows);
    void addRow(const QVariantList &row);
    // The rows follow a master: only those whose detailField equals the master's
    // current masterField are seen, re-read whenever asked.
    void setMaster(std::shared_ptr<DataSource> master, const QString &masterField, const QString &detailField);

    QStringList fieldNames() const override;
    int rowCount() const override;
    void setCurrentRow(int row) override;
    int currentRow() const override;
    QVariant value(const QString &field) const override;
    bool hasField(const QString &field) const override;

private:
    int fieldIndex(const QString &field) const;
    // Follows the master: the rows of its current key, re-read when the key changes.
    void refresh() const;
    int visibleCount() const;

    QStringList m_fields;
    QList<QVariantList> m_rows;
    // Like an opened dataset, the first row is current until another is chosen;
    // a detail goes back to its first row when its master moves to another key.
    mutable int m_current = 0;
    mutable QVariant m_masterKey;
    mutable QList<int> m_visible; // source rows of the master's key
    mutable bool m_filtered = false;
    mutable bool m_stale = true;
    std::weak_ptr<DataSource> m_master;
    QString m_masterField;
    QString m_detailField;
};

} // namespace kv::report
