/*
 * Presents a Dataset to Qt views as a table, reading cells straight from it instead of keeping a
 * copy. The dataset's paired signals drive the model's begin and end notifications, so views stay
 * in step with it. Columns run through the dataset's fields first and then the aliases, with the
 * total cached in m_columns between resets. Edits travel back through the dataset, whose own
 * signal then refreshes the cells.
 */
#include "data/DatasetModel.h"

#include "data/FieldLabels.h"
#include "fb/Blob.h"

namespace kv {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), m_ds(dataset)
{
    m_columns = fieldColumns();
    connect(dataset, &Dataset::aboutToResetRows, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::rowsReset, this, [this] {
        // The active state and field count may differ after a reset, so the cached count is
        // renewed before endResetModel lets views ask for it.
        m_columns = fieldColumns();
        endResetModel();
    });
    connect(dataset, &Dataset::aboutToInsertRows, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::aboutToRemoveRows, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(dataset, &Dataset::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // With no columns the right-hand index would be column -1, which is invalid, so such a
        // change is dropped.
        if (row >= 0 && row < rowCount() && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
}

void DatasetModel::setCaption(const QString &field, const QString &caption)
{
    // The key is upper-cased while headerData looks up the column's name as it stands, so captions
    // match names held in upper case. The caption is kept even if the column does not exist yet.
    m_captions.insert(field.toUpper(), caption);
    const int c = columnOf(field);
    if (c >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

int DatasetModel::fieldColumns() const
{
    // A closed or destroyed dataset has no columns at all, aliases included. An open one with 5
    // fields and 2 aliases has 7.
    return m_ds && m_ds->isActive() ? m_ds->fieldCount() + static_cast<int>(m_aliases.size()) : 0;
}

void DatasetModel::addAliasColumn(const QString &alias, const QString &field)
{
    beginResetModel();
    m_aliases.append({alias.toUpper(), field.toUpper()});
    m_columns = fieldColumns();
    endResetModel();
}

int DatasetModel::fieldOfColumn(int column) const
{
    // The upper bound also protects the alias lookup below: with 5 fields and 2 aliases, column 6
    // is alias 1 and column 7 is refused.
    if (!m_ds || column < 0 || column >= m_columns)
        return -1;
    const int fields = m_ds->fieldCount();
    if (column < fields)
        return column;
    return m_ds->fieldIndex(m_aliases.at(column - fields).second);
}

int DatasetModel::columnOf(const QString &field) const
{
    if (!m_ds)
        return -1;
    // A real field wins over an alias of the same name. Aliases are searched only while the
    // dataset is active, since they have no columns otherwise.
    const int f = m_ds->fieldIndex(field);
    if (f >= 0 || !m_ds->isActive())
        return f;
    const QString key = field.toUpper();
    for (int i = 0; i < m_aliases.size(); ++i)
        if (m_aliases.at(i).first == key)
            return m_ds->fieldCount() + i;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_ds->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || index.row() >= m_ds->rowCount() || index.column() >= m_columns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case RawValueRole: {
        const int f = fieldOfColumn(index.column());
        const QVariant v = f >= 0 ? m_ds->valueAt(index.row(), f) : QVariant();
        // Only the display text is blanked; the edit and raw roles still return the bytes.
        if (role == Qt::DisplayRole && v.typeId() == QMetaType::QByteArray)
            return {}; // pictures and other binary data have no text
        return v;
    }
    case RowKeyRole: {
        const int k = m_ds->fieldIndex(m_ds->keyField());
        return k >= 0 ? m_ds->valueAt(index.row(), k) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_ds || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int fields = m_ds->fieldCount();
    const QString name = section < fields ? m_ds->field(section).name : m_aliases.at(section - fields).first;
    if (role == Qt::DisplayRole) {
        // Users never see a stored column's name.
        if (const auto it = m_captions.constFind(name); it != m_captions.constEnd())
            return *it;
        return FieldLabels::of(m_ds->updateTable(), name);
    }
    if (role == FieldNameRole)
        return name;
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Alias columns start at fieldCount, so this bound keeps them read-only.
    if (index.isValid() && m_editable && m_ds && !m_ds->isReadOnly() && index.column() < m_ds->fieldCount() &&
        m_ds->isWritable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The row is made current first because setValue is given only a column. An edit therefore
    // also moves the dataset's current row.
    m_ds->setCurrentRow(index.row());
    m_ds->setValue(index.column(), value);
    m_ds->post();
    return true;
}

} // namespace kv
