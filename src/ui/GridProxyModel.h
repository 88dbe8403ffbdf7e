#pragma once

#include <QAbstractProxyModel>
#include <QCollator>
#include <QColor>
#include <QIcon>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "data/DatasetModel.h"

namespace kv::ui {

// Roles the grid's proxy adds to kv::ItemRole.
enum GridRole
{
    GroupRowRole = Qt::UserRole + 64, // bool: the row is a group header
    GroupTextRole,                    // a group header's full text, on every column
    SourceRowRole,                    // the source row, -1 for a group header
    GroupLevelRole,                   // int: a group header's nesting level (0 outermost), -1 for data rows
    GroupExpandedRole,                // bool: a group header's rows are shown
};

// What a footer or a group header shows of a column.
enum class GridFooter
{
    None,
    Count,
    Sum
};

// Colours of one data row; an invalid colour leaves the default.
struct RowColors
{
    QColor background;
    QColor foreground;
};

// How a grid column shows its values.
struct GridColumnOptions
{
    QString caption;                                 // empty: the source's header text
    std::function<QString(const QVariant &)> format; // called for non-null values only
    Qt::Alignment alignment;                         // empty: numbers right, the rest left
    bool editable = false;
    // false: the cell is not an enabled item, so the cursor passes over it (computed values)
    bool focusable = true;
    QColor foreground; // invalid: the row's or the view's colour
    QColor background;
    std::function<QIcon(const QVariant &)> icon; // drawn before the text; a null icon draws none
    // Shown in every group header: the group's row count or sum, in summaryFormat (a
    // kv::formatNumber pattern).
    GridFooter groupSummary = GridFooter::None;
    QString summaryFormat;
    // Sums of this column are kept apart per value of this field (amounts per currency):
    // "1.200,00 TL; 300,00 USD". Empty: one sum.
    QString sumPer;
};

// The grid's one proxy over a flat source model (normally a kv::DatasetModel):
// column filters on the display text, one sort column, and optional grouping that
// puts a header row before each group. Display texts, sort keys and numbers are
// cached per source row and column, so filtering and sorting touch each value once
// per change, not once per paint or comparison.
class GridProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum class Kind
    {
        Text,
        Integer,
        Decimal,
        Boolean,
        Date,
        Time,
        DateTime,
        Binary
    };

    explicit GridProxyModel(QObject *parent = nullptr);
    ~GridProxyModel() override;

    void setSourceModel(QAbstractItemModel *source) override;

    // Everything below is keyed by field name (the source's FieldNameRole, upper
    // case; the column number for sources without one), so it holds across
    // source resets that change the columns.
    int columnOf(const QString &field) const;
    QString fieldOf(int column) const;

    void setColumnOptions(const QHash<QString, GridColumnOptions> &options);
    const GridColumnOptions &columnOptions(int column) const;
    Kind columnKind(int column) const;

    // field -> text; a row passes when every field's display text contains its
    // text, compared after fold(). Empty texts are ignored.
    void setFilters(const QHash<QString, QString> &filters);

    // An empty field = the source's order.
    void sortByField(const QString &field, Qt::SortOrder order);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Groups nest in the order given, outermost first; an empty list = no grouping.
    void setGroupFields(const QStringList &fields);
    QStringList groupFields() const { return m_groupFields; }
    void setGroupField(const QString &field) { setGroupFields(field.isEmpty() ? QStringList() : QStringList{field}); }
    int groupColumn() const { return m_groupColumns.empty() ? -1 : m_groupColumns.front(); }
    // A group header's rows are shown (expanded) or not; a new group starts expanded.
    bool isGroupExpanded(int proxyRow) const;
    void setGroupExpanded(int proxyRow, bool expanded);
    void setAllGroupsExpanded(bool expanded);
    int groupLevel(int proxyRow) const; // -1 for a data row
    // The collapsed groups by their path of values, kept while the rows change.
    QSet<QString> collapsedGroups() const { return m_collapsed; }
    void setCollapsedGroups(const QSet<QString> &groups);
    // The field that carries a group header's text in DisplayRole / RawValueRole
    // (the first visible one, so exports show it).
    void setGroupTextField(const QString &field);

    void setRowColors(std::function<RowColors(int sourceRow)> colors);
    // The column formats changed (e.g. new decimals): drop cached texts and repaint.
    void refreshTexts();

    // Mapping helpers
    int sourceRow(int proxyRow) const;
    int proxyRow(int sourceRow) const;
    bool isGroupRow(int proxyRow) const;
    int dataRowCount() const { return m_dataRows; }
    // Every source row that passes the filters, in the shown order (collapsed groups included).
    const std::vector<int> &filteredRows() const { return m_shown; }
    int groupCount() const { return static_cast<int>(m_groups.size()); }

    // The source dataset is still reading rows in the background: they are appended in its
    // order, filtered as they come; the sort and the groups wait until every row is in.
    bool isLoading() const { return m_loading; }

    // The text a cell shows (the column's format applied to the raw value).
    QString displayText(int sourceRow, int column) const;
    QVariant rawValue(int sourceRow, int column) const;
    // A column's summary text by its options ("1.200,00 TL; 300,00 USD"), over the rows
    // that pass the filters or, with a group header's row, over that group's rows.
    QString summaryText(int column, GridFooter kind, const QString &format, int groupProxyRow = -1) const;
    // The first data row at or after start (wrapping) whose display text in column
    // starts with prefix, compared after fold(); -1 when none.
    int findPrefix(int column, const QString &prefix, int start) const;

    // Case folding for search: lower case, with the Turkish I / ı / İ / i all
    // folded to "i", so typing either form finds the other.
    static QString fold(const QString &text);
    // The default text of a raw value: dates as dd.MM.yyyy, numbers with a decimal comma.
    static QString defaultText(const QVariant &value);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    QModelIndex buddy(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    struct Group
    {
        int firstSource = -1; // a row of the group, for its value
        int count = 0;
        int level = 0;
        int begin = 0; // the group's rows: m_shown[begin, end)
        int end = 0;
        QString key; // the path of values from the outermost group
        mutable std::optional<QString> text; // made when first asked for
    };

    int sourceRows() const;
    int sourceColumns() const;
    void detectKinds();
    void resolveFields();
    QHash<int, QString> foldedFilters() const;
    void clearCaches();
    void rebuild(bool resort);
    void sortAll();
    void buildRows(std::vector<int> &&visible);
    // Group headers and the rows of expanded groups, from m_shown.
    void layoutGroups(std::vector<int> &rows, std::vector<Group> &groups) const;
    void appendGroups(std::vector<int> &rows, std::vector<Group> &groups, size_t level, int begin, int end,
                      const QString &parentKey) const;
    bool groupsOn() const { return !m_loading && !m_groupColumns.empty(); }
    int activeSortColumn() const { return m_loading ? -1 : m_sortColumn; }
    bool descendingGroup(int column) const { return m_sortColumn == column && m_sortOrder == Qt::DescendingOrder; }
    // Rebuilds after change() with the current row and other persistent indexes kept on
    // their source rows (a group header on its group).
    void relayout(const std::function<void()> &change);
    void appendLoadedRows(int first, int last);
    // While rows are read in the background, the keys of the waiting sort and groups grow
    // with them, so that sorting once every row is in only compares.
    void primeKeyCaches() const;
    void onSourceFetchFinished();
    // Sums of column over m_shown[begin, end), apart per display text of column per (one
    // sum under an empty key when per < 0), in the order of those texts.
    QList<QPair<QString, double>> sumsOver(int column, int per, int begin, int end) const;
    void fillProxyOfSource();
    bool usesNumericKeys(int column) const;
    int compareRows(int column, int a, int b) const;
    QString groupText(const Group &g) const;
    const QString &textOf(const Group &g) const;
    QString captionOf(int column) const;

    const std::vector<QString> &textCache(int column) const;
    const std::vector<double> &numberCache(int column) const;
    const std::vector<QCollatorSortKey> &collationCache(int column) const;
    double numberOf(const QVariant &raw) const;
    void updateCachedRow(int sourceRow, int firstColumn, int lastColumn);

    void onSourceAboutToReset();
    void onSourceReset();
    void onSourceRowsInserted(const QModelIndex &parent, int first, int last);
    void onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onSourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                             const QList<int> &roles);
    void onSourceHeaderChanged(Qt::Orientation orientation, int first, int last);

    QPointer<DatasetModel> m_dsModel; // the fast path to the dataset's values
    QList<QMetaObject::Connection> m_connections;
    QHash<QString, int> m_columnOfField;
    QHash<QString, GridColumnOptions> m_optionsByField;
    std::vector<GridColumnOptions> m_options; // by column
    GridColumnOptions m_defaultOptions;
    std::vector<Kind> m_kinds;
    QCollator m_collator;

    QHash<QString, QString> m_filterTexts; // field -> text as given
    QHash<int, QString> m_foldedFilters;   // column -> folded text, empty ones left out
    QString m_sortField;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_groupFields;
    std::vector<int> m_groupColumns; // the group fields that the source has, outermost first
    QSet<QString> m_collapsed;
    QString m_groupTextField;
    int m_groupTextColumn = 0;
    std::function<RowColors(int)> m_rowColors;

    std::vector<int> m_ordered;       // every source row in sort order
    std::vector<int> m_shown;         // the rows that pass the filters, in the shown order
    std::vector<int> m_rows;          // proxy row -> source row, or -(group + 1)
    std::vector<int> m_proxyOfSource; // source row -> proxy row, -1 when filtered out
    std::vector<Group> m_groups;
    int m_dataRows = 0;
    bool m_resetting = false;
    bool m_loading = false;

    // Per source column; an empty vector is not built yet.
    mutable std::vector<std::vector<QString>> m_texts;
    mutable std::vector<std::vector<double>> m_numbers;
    mutable std::vector<std::vector<QCollatorSortKey>> m_collation;
    // Beside m_collation: each row's text as a number of the column's distinct texts, so
    // that a sort orders the distinct texts and then places the rows by rank.
    struct DistinctTexts
    {
        std::vector<int> ofRow;
        std::vector<QCollatorSortKey> keys;
        QHash<QString, int> ids;
        std::vector<int> sorted; // the first sorted.size() ids in collation order
    };
    mutable std::vector<DistinctTexts> m_distinct;
    int distinctId(int column, const QString &text) const;
    void orderDistinct(int column) const;
};

} // namespace kv::ui
