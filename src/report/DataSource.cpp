/*
 * Gives the report one way to read rows, whether they lie in a live dataset or in memory.
 * DatasetSource keeps no position of its own: it maps row numbers to those of the dataset, through
 * a row list if it was given one, and answers as empty while the dataset is gone or closed.
 * TableSource keeps both rows and position, and can narrow itself to the rows that match its
 * master's current key. That filter is lazy: row counts, positions and values pass through
 * visibleCount(), which calls refresh(), so the detail needs no call when its master moves.
 */
#include "report/DataSource.h"

#include "data/Dataset.h"

namespace kv::report {

DataSource::~DataSource() = default;

bool DataSource::hasField(const QString &field) const
{
    for (const QString &f : fieldNames())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// --- DatasetSource ---

DatasetSource::DatasetSource(kv::Dataset *dataset) : m_dataset(dataset) {}

DatasetSource::DatasetSource(kv::Dataset *dataset, const QList<int> &rows) : m_dataset(dataset), m_rows(rows) {}

kv::Dataset *DatasetSource::dataset() const
{
    return m_dataset.data();
}

QStringList DatasetSource::fieldNames() const
{
    return m_dataset && m_dataset->isActive() ? m_dataset->fieldNames() : QStringList();
}

int DatasetSource::rowCount() const
{
    if (!m_dataset || !m_dataset->isActive())
        return 0;
    // An empty list still counts as a list: such a source has no rows, while one without a list
    // shows the whole dataset.
    return m_rows ? int(m_rows->size()) : m_dataset->rowCount();
}

void DatasetSource::setCurrentRow(int row)
{
    if (!m_dataset || !m_dataset->isActive() || row < 0 || row >= rowCount())
        return;
    // row is a position in the list: with rows {4, 1, 7}, row 2 moves the dataset to its row 7.
    m_dataset->setCurrentRow(m_rows ? m_rows->at(row) : row);
}

int DatasetSource::currentRow() const
{
    if (!m_dataset || !m_dataset->isActive())
        return -1;
    const int row = m_dataset->currentRow();
    // The way back: with {4, 1, 7}, dataset row 7 gives 2, and a dataset row outside the list
    // gives -1.
    return m_rows ? int(m_rows->indexOf(row)) : row;
}

QVariant DatasetSource::value(const QString &field) const
{
    if (!m_dataset || !m_dataset->isActive() || m_dataset->currentRow() < 0)
        return {};
    const int col = m_dataset->fieldIndex(field);
    if (col < 0) {
        // Field names of the database are upper case; layouts may write them otherwise.
        for (const QString &f : m_dataset->fieldNames())
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                return m_dataset->value(m_dataset->fieldIndex(f));
        return {};
    }
    return m_dataset->value(col);
}

bool DatasetSource::hasField(const QString &field) const
{
    return m_dataset && (m_dataset->fieldIndex(field) >= 0 || DataSource::hasField(field));
}

// --- TableSource ---

TableSource::TableSource(const QStringList &fields, const QList<QVariantList> &rows) : m_fields(fields), m_rows(rows) {}

void TableSource::setFields(const QStringList &fields)
{
    m_fields = fields;
    // The detail field may now sit in another column, so the matching rows have to be found again.
    m_stale = true;
}

void TableSource::setRows(const QList<QVariantList> &rows)
{
    m_rows = rows;
    m_current = 0;
    m_stale = true;
}

void TableSource::addRow(const QVariantList &row)
{
    m_rows.append(row);
    m_stale = true;
}

// The master is held weakly: the caller has to keep it alive, and once it is gone refresh() lifts
// the filter.
void TableSource::setMaster(std::shared_ptr<DataSource> master, const QString &masterField,
                            const QString &detailField)
{
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    m_current = 0;
    m_masterKey = QVariant();
    m_stale = true;
}

int TableSource::fieldIndex(const QString &field) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TableSource::refresh() const
{
    const auto master = m_master.lock();
    const int col = fieldIndex(m_detailField);
    if (!master || col < 0) {
        m_filtered = false;
        m_stale = false;
        return;
    }
    const QVariant key = master->currentRow() >= 0 ? master->value(m_masterField) : QVariant();
    // QVariant can hold an int 1 and a double 1.0 equal, so a change of type counts as a new key
    // too.
    const bool moved = key != m_masterKey || key.typeId() != m_masterKey.typeId();
    if (!moved && !m_stale && m_filtered)
        return;
    if (moved)
        m_current = 0;
    m_masterKey = key;
    m_filtered = true;
    m_stale = false;
    m_visible.clear();
    // A null key matches nothing, not even rows whose detail field is null.
    if (key.isNull())
        return;
    // Keys are compared as text, so an integer 5 in the master finds "5" in the detail.
    const QString wanted = key.toString();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariantList &r = m_rows.at(i);
        if (col < r.size() && !r.at(col).isNull() && r.at(col).toString() == wanted)
            m_visible << i;
    }
}

int TableSource::visibleCount() const
{
    refresh();
    return int(m_filtered ? m_visible.size() : m_rows.size());
}

QStringList TableSource::fieldNames() const
{
    return m_fields;
}

int TableSource::rowCount() const
{
    return visibleCount();
}

void TableSource::setCurrentRow(int row)
{
    if (row >= -1 && row < visibleCount())
        m_current = row;
}

int TableSource::currentRow() const
{
    const int count = visibleCount(); // first: a new master key resets the current row
    return m_current < count ? m_current : -1;
}

QVariant TableSource::value(const QString &field) const
{
    const int count = visibleCount();
    const int col = fieldIndex(field);
    if (m_current < 0 || m_current >= count || col < 0)
        return {};
    // m_current counts visible rows: with m_visible {2, 5}, position 1 reads m_rows[5].
    const QVariantList &r = m_rows.at(m_filtered ? m_visible.at(m_current) : m_current);
    return col < r.size() ? r.at(col) : QVariant();
}

bool TableSource::hasField(const QString &field) const
{
    return fieldIndex(field) >= 0;
}

} // namespace kv::report
