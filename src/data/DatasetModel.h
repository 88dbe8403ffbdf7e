#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include "data/Dataset.h"

namespace kv {

// Central item roles of our models.
enum ItemRole
{
    RawValueRole = Qt::UserRole + 1, // the dataset's value as it stands
    FieldNameRole,                   // header: the column's field name
    RowKeyRole,                      // the row's key value
};

// Shows a dataset in grids: one column per field, one row per dataset row. Edits
// go through the dataset (set value, then post), so the database's values show at once.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_ds; }
    void setCaption(const QString &field, const QString &caption);
    void setEditable(bool on) { m_editable = on; }
    int columnOf(const QString &field) const;
    // A second, read-only column showing field under another name (e.g. a code beside its
    // pick-list column). Alias columns follow the dataset's fields.
    void addAliasColumn(const QString &alias, const QString &field);
    // The dataset field shown by a model column, -1 when there is none.
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QPointer<Dataset> m_ds;
    QHash<QString, QString> m_captions;
    bool m_editable = false;
    int m_columns = 0; // dataset fields, then aliases
    QList<QPair<QString, QString>> m_aliases; // upper-case alias, field
    int fieldColumns() const;
};

} // namespace kv
