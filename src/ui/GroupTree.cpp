/*
 * Builds a tree of groups from the rows of a dataset and keeps the selected node and the dataset's
 * current row in step when syncing is on. Dataset signals lead to a full rebuild or to a change of
 * selection, and a selection made in the tree moves the dataset in turn. Two flags stop these
 * paths from feeding each other: m_reloading silences selection handling during a rebuild, and
 * m_syncing marks a move already in progress. Listeners are told of a selection only when its id
 * differs from the last one emitted, so a rebuild that lands on the same group stays silent.
 */
#include "ui/GroupTree.h"

#include "data/Dataset.h"
#include "fb/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

const QString IdField = u"PR_ID"_s;
const QString ParentField = u"PR_PARENT"_s;
const QString NameField = u"PR_NAME"_s;

// An empty string counts as blank along with NULL, but the number 0 does not, so 0 remains usable
// as an id.
bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Blank ids equal each other and nothing else. Without the first test a blank would convert to 0
// and match a real id of 0.
bool sameId(const QVariant &a, const QVariant &b)
{
    if (isBlank(a) || isBlank(b))
        return isBlank(a) && isBlank(b);
    return a.toLongLong() == b.toLongLong();
}

// Drawn in a 16 x 16 frame; top-level folders are blue, the others yellow.
void drawFolder(QPainter &p, const QColor &color, bool open)
{
    const QColor edge = color.darker(160);
    p.setPen(QPen(edge, 0.8));
    p.setBrush(color.darker(115));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(color);
    // The open folder has a slanted front flap that leaves more of the darker back showing; the
    // closed one has a plain rectangle.
    if (open) {
        QPolygonF flap;
        flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13, 13.5) << QPointF(1, 13.5);
        p.drawPolygon(flap);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

void drawLeaf(QPainter &p)
{
    p.setPen(QPen(QColor(90, 90, 90), 0.8));
    p.setBrush(Qt::white);
    QPolygonF page;
    page << QPointF(3.5, 1.5) << QPointF(10, 1.5) << QPointF(12.5, 4) << QPointF(12.5, 14.5)
         << QPointF(3.5, 14.5);
    p.drawPolygon(page);
    p.setPen(QPen(QColor(120, 150, 190), 0.8));
    // Draws four text lines, at y = 6.5, 8.5, 10.5 and 12.5.
    for (double y = 6.5; y < 13; y += 2)
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
}

QIcon makeIcon(GroupTree::NodeIcon kind)
{
    const QColor yellow(232, 184, 74), blue(74, 134, 200);
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing code works in 16 x 16 units, so the 32 pixel version is drawn at factor 2
        // and stays sharp instead of being an enlarged bitmap.
        p.scale(size / 16.0, size / 16.0);
        switch (kind) {
        case GroupTree::NodeIcon::Leaf:
            drawLeaf(p);
            break;
        case GroupTree::NodeIcon::Closed:
            drawFolder(p, yellow, false);
            break;
        case GroupTree::NodeIcon::Open:
            drawFolder(p, yellow, true);
            break;
        case GroupTree::NodeIcon::TopClosed:
            drawFolder(p, blue, false);
            break;
        case GroupTree::NodeIcon::TopOpen:
            drawFolder(p, blue, true);
            break;
        }
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

GroupTree::GroupTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, &GroupTree::updateIcon);
    connect(this, &QTreeWidget::itemCollapsed, this, &GroupTree::updateIcon);
    connect(this, &QTreeWidget::currentItemChanged, this, &GroupTree::onCurrentItemChanged);
}

// The icons are drawn once, on the first call, which needs a running GUI application because they
// are pixmaps. The enum value is the array index, so the array must keep the order of NodeIcon.
QIcon GroupTree::icon(NodeIcon kind)
{
    static const QIcon icons[] = {makeIcon(NodeIcon::Leaf), makeIcon(NodeIcon::Closed),
                                  makeIcon(NodeIcon::Open), makeIcon(NodeIcon::TopClosed),
                                  makeIcon(NodeIcon::TopOpen)};
    return icons[static_cast<int>(kind)];
}

// The result depends on the child count, the parent and the expanded state, so it is only right
// once the item is in its final place in the tree.
GroupTree::NodeIcon GroupTree::iconKind(const QTreeWidgetItem *item)
{
    if (item->childCount() == 0)
        return NodeIcon::Leaf;
    const bool top = item->parent() == nullptr;
    if (item->isExpanded())
        return top ? NodeIcon::TopOpen : NodeIcon::Open;
    return top ? NodeIcon::TopClosed : NodeIcon::Closed;
}

void GroupTree::updateIcon(QTreeWidgetItem *item)
{
    item->setIcon(0, icon(iconKind(item)));
}

void GroupTree::setDataset(kv::Dataset *dataset)
{
    // Drops every connection from the old dataset first, otherwise its signals would go on
    // rebuilding this tree.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    if (dataset) {
        connect(dataset, &kv::Dataset::rowsReset, this, &GroupTree::reload);
        connect(dataset, &kv::Dataset::rowsRemoved, this, &GroupTree::reload);
        connect(dataset, &kv::Dataset::posted, this, &GroupTree::reload);
        connect(dataset, &kv::Dataset::currentRowChanged, this, &GroupTree::followDataset);
    }
    reload();
}

void GroupTree::setSyncDataset(bool on)
{
    m_sync = on;
    // Switching sync on takes the selection from the dataset's row; the dataset itself does not
    // move.
    if (on)
        followDataset();
}

QVariant GroupTree::groupId(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole) : QVariant();
}

QVariant GroupTree::currentGroupId() const
{
    return groupId(currentItem());
}

QTreeWidgetItem *GroupTree::itemForGroup(const QVariant &id) const
{
    return isBlank(id) ? nullptr : m_items.value(id.toLongLong(), nullptr);
}

// When the id has no node, returns false and leaves the selection as it was; followDataset relies
// on the result to clear it.
bool GroupTree::selectGroup(const QVariant &id)
{
    QTreeWidgetItem *item = itemForGroup(id);
    if (!item)
        return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

// Rebuilds everything in a fixed order: remember ids, clear, read rows, resolve parents, find
// cycles, attach items, then restore expansion, icons and selection. The state is kept as ids
// because clear() deletes the items.
void GroupTree::reload()
{
    {
        // clear() and setCurrentItem() below fire currentItemChanged; the flag keeps those interim
        // selections from moving the dataset or reaching listeners.
        const QScopedValueRollback<bool> guard(m_reloading, true);
        const QVariant oldId = currentGroupId();
        QSet<qint64> expanded;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (it.value()->isExpanded())
                expanded.insert(it.key());
        clear();
        m_items.clear();

        kv::Dataset *ds = m_ds.data();
        // An inactive dataset or a missing column leaves a negative index, and the tree then
        // simply stays empty.
        const int idCol = ds && ds->isActive() ? ds->fieldIndex(IdField) : -1;
        const int parentCol = idCol >= 0 ? ds->fieldIndex(ParentField) : -1;
        const int nameCol = idCol >= 0 ? ds->fieldIndex(NameField) : -1;
        if (idCol >= 0 && parentCol >= 0 && nameCol >= 0) {
            struct Node
            {
                QTreeWidgetItem *item;
                qint64 parentId;
                bool hasParent;
                int parent = -1; // index into nodes
                bool onCycle = false;
            };
            std::vector<Node> nodes;
            // Maps a group id to its position in nodes. Positions are used rather than pointers
            // because the vector moves its elements as it grows.
            QHash<qint64, int> index;
            for (int r = 0; r < ds->rowCount(); ++r) {
                const QVariant id = ds->valueAt(r, idCol);
                // Rows without an id are skipped, and of several rows with the same id only the
                // first gets a node.
                if (isBlank(id) || index.contains(id.toLongLong()))
                    continue;
                const QVariant parent = ds->valueAt(r, parentCol);
                auto *item = new QTreeWidgetItem(QStringList{ds->valueAt(r, nameCol).toString()});
                item->setData(0, Qt::UserRole, id);
                index.insert(id.toLongLong(), static_cast<int>(nodes.size()));
                // hasParent is stored apart from parentId because a blank parent converts to 0,
                // which could be a real id.
                nodes.push_back({item, parent.toLongLong(), !isBlank(parent) && parent.toLongLong() != -1});
            }
            // Parents are resolved in a second pass since a child's row may come before its
            // parent's row.
            for (Node &n : nodes)
                n.parent = n.hasParent ? index.value(n.parentId, -1) : -1;

            // Each node has at most one parent, so walking up from every node finds
            // each cycle once: a walk that meets its own path closes a cycle.
            std::vector<int> state(nodes.size(), 0); // 0 unseen, 1 on the current walk, 2 done
            std::vector<int> path;
            // With c -> a -> b -> a and the walk starting at c, the path is c, a, b and the walk
            // stops on meeting a again. Marking starts at a's place in the path, so a and b are on
            // the cycle while c, which only leads into it, is not and stays a child of a. A row
            // that is its own parent is a cycle of one.
            for (int start = 0; start < static_cast<int>(nodes.size()); ++start) {
                path.clear();
                int i = start;
                while (i >= 0 && state[i] == 0) {
                    state[i] = 1;
                    path.push_back(i);
                    i = nodes[i].parent;
                }
                if (i >= 0 && state[i] == 1)
                    for (auto it = std::find(path.begin(), path.end(), i); it != path.end(); ++it)
                        nodes[*it].onCycle = true;
                // Finished nodes stop later walks, so each node is walked once and an old cycle is
                // not taken for a new one.
                for (int p : path)
                    state[p] = 2;
            }

            // Putting cycle members at the top gives each item a way up to the tree, which then
            // owns it; left under each other they would never be shown or deleted by it. Siblings
            // keep the order of the rows.
            for (const Node &n : nodes) {
                if (n.parent < 0 || n.onCycle)
                    addTopLevelItem(n.item);
                else
                    nodes[n.parent].item->addChild(n.item);
                m_items.insert(groupId(n.item).toLongLong(), n.item);
            }
        }

        // Expansion can only be set now, because an item outside a tree ignores it.
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (expanded.contains(it.key()))
                it.value()->setExpanded(true);
        for (QTreeWidgetItem *item : std::as_const(m_items))
            updateIcon(item);

        // With sync on, the dataset's current row wins over the earlier selection. An id that no
        // longer has a node clears the selection.
        QVariant target = oldId;
        if (m_sync && ds && ds->isActive() && ds->currentRow() >= 0 && idCol >= 0)
            target = ds->value(idCol);
        if (QTreeWidgetItem *item = itemForGroup(target))
            setCurrentItem(item);
        else
            setCurrentItem(nullptr);
    }
    // Runs after the guard's scope has ended, so a listener that changes the selection is handled
    // normally.
    const QVariant id = currentGroupId();
    if (!sameId(id, m_lastEmitted)) {
        m_lastEmitted = id;
        Q_EMIT currentGroupChanged(id);
    }
}

void GroupTree::onCurrentItemChanged(QTreeWidgetItem *current)
{
    if (m_reloading)
        return;
    // The id is copied out before locate(), since a post made there can trigger reload(), which
    // deletes the item behind current.
    const QVariant id = groupId(current);
    if (m_sync && !m_syncing && m_ds && m_ds->isActive() && current) {
        // locate() makes the dataset report its new row; the flag makes followDataset ignore that
        // echo.
        const QScopedValueRollback<bool> guard(m_syncing, true);
        try {
            m_ds->locate(IdField, id);
        } catch (const fb::Error &e) {
            // Leaving the dataset's row posts a pending edit, which may fail.
            QPointer<QWidget> w = window();
            // The message is queued so that it opens after this selection change has finished. By
            // then the window may be gone, hence the QPointer, and nothing is shown if the tree
            // itself has been destroyed.
            QMetaObject::invokeMethod(
                this, [w, e] { showError(w, e); }, Qt::QueuedConnection);
        }
    }
    if (!sameId(id, m_lastEmitted)) {
        m_lastEmitted = id;
        Q_EMIT currentGroupChanged(id);
    }
}

void GroupTree::followDataset()
{
    if (!m_sync || m_syncing || m_reloading || !m_ds)
        return;
    // Selecting a node below still notifies listeners, but the flag keeps onCurrentItemChanged
    // from calling locate() on the dataset that has just moved.
    const QScopedValueRollback<bool> guard(m_syncing, true);
    QVariant id;
    if (m_ds->isActive() && m_ds->currentRow() >= 0 && m_ds->hasField(IdField))
        id = m_ds->value(IdField);
    if (!selectGroup(id))
        setCurrentItem(nullptr);
}

} // namespace kv::ui
