#pragma once

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

namespace kv {
class Dataset;
}

namespace kv::ui {

// The group hierarchy of a group table (PR_ID, PR_PARENT, PR_NAME) read from a
// dataset. A parent of -1, NULL or an id that matches no row puts a node at the
// top. Rows caught in a parent cycle (a -> b -> a) are put at the top as well,
// with the rows below them kept in place. Rebuilt whenever the dataset's rows are
// reset; the expanded nodes and the selection survive by id.
class GroupTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum class NodeIcon
    {
        Leaf,
        Closed,
        Open,
        TopClosed,
        TopOpen
    };

    explicit GroupTree(QWidget *parent = nullptr);

    void setDataset(kv::Dataset *dataset);
    kv::Dataset *dataset() const { return m_ds; }
    // When on, selecting a node moves the dataset to that group's row (so detail
    // lists follow), and moving the dataset selects the node.
    void setSyncDataset(bool on);
    bool syncDataset() const { return m_sync; }

    void reload();
    QVariant currentGroupId() const; // null when nothing is selected
    bool selectGroup(const QVariant &id);
    QTreeWidgetItem *itemForGroup(const QVariant &id) const;
    static QVariant groupId(const QTreeWidgetItem *item);

    // The icon a node shows, and the shared icons themselves.
    static NodeIcon iconKind(const QTreeWidgetItem *item);
    static QIcon icon(NodeIcon kind);

Q_SIGNALS:
    void currentGroupChanged(const QVariant &id);

private:
    void updateIcon(QTreeWidgetItem *item);
    void onCurrentItemChanged(QTreeWidgetItem *current);
    void followDataset();

    QPointer<kv::Dataset> m_ds;
    QHash<qint64, QTreeWidgetItem *> m_items;
    QVariant m_lastEmitted;
    bool m_sync = false;
    bool m_reloading = false;
    bool m_syncing = false;
};

} // namespace kv::ui
