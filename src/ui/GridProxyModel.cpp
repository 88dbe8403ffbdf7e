/*
 * Presents a source table to the grid's views filtered, sorted and grouped, with values formatted
 * for display. In rebuild(), sortAll() orders the source rows into m_ordered, the filters pick
 * from it, and buildRows() lays the rest out as m_shown (data rows) and m_rows (what the views
 * see, group headers included). In m_rows a number from 0 up is a source row and a negative one a
 * group header: -1 is m_groups[0], -2 is m_groups[1]. m_proxyOfSource is the way back and has to
 * follow every change of m_rows. The per-column caches count as current while their length equals
 * the source's row count.
 */
#include "ui/GridProxyModel.h"

#include "fb/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <ibase.h>
#include <limits>
#include <numeric>

#include "data/DisplayStyles.h"
#include "ui/Regional.h"

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

// Stands for null in the numeric keys. NaN is unequal even to itself, so it has to be tested with
// std::isnan, as compareNumbers and sumsOver do.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// Goes by the declared database type, so the kind is known even for an empty table. A negative
// scale marks an integer that stores decimals: 12345 at scale -2 is 123.45, hence Decimal. Blobs
// are settled first, because the switch would call a binary one Text.
GridProxyModel::Kind kindOfField(const Dataset::Field &f)
{
    using Kind = GridProxyModel::Kind;
    if (f.blob)
        return f.textBlob ? Kind::Text : Kind::Binary;
    switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return f.scale < 0 ? Kind::Decimal : Kind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Kind::Decimal;
    case SQL_BOOLEAN:
        return Kind::Boolean;
    case SQL_TYPE_DATE:
        return Kind::Date;
    case SQL_TYPE_TIME:
        return Kind::Time;
    case SQL_TIMESTAMP:
        return Kind::DateTime;
    default:
        return Kind::Text;
    }
}

// Counterpart of kindOfField for columns with no dataset field behind them; detectKinds passes in
// the first value it finds.
GridProxyModel::Kind kindOfValue(const QVariant &v)
{
    using Kind = GridProxyModel::Kind;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Decimal;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QTime:
        return Kind::Time;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QByteArray:
        return Kind::Binary;
    default:
        return Kind::Text;
    }
}

// Serves the default alignment only. Dates and booleans sort by numbers as well, but that is
// decided by usesNumericKeys.
bool isNumeric(GridProxyModel::Kind k)
{
    using Kind = GridProxyModel::Kind;
    return k == Kind::Integer || k == Kind::Decimal;
}

// NaN (null) sorts before every value.
int compareNumbers(double x, double y)
{
    // Two nulls must compare equal. With a bare < a NaN would count as equivalent to every number,
    // and the sort algorithms need an equivalence that is consistent.
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny)
        return nx == ny ? 0 : (nx ? -1 : 1);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

// Texts are ordered by Turkish rules, so that ç stands next to c rather than after z as by
// character code.
GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractProxyModel(parent), m_collator(QLocale(QLocale::Turkish, QLocale::Turkey))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

GridProxyModel::~GridProxyModel() = default;

// Swaps the source within one reset. The order of the steps matters: clearCaches sizes the
// per-column caches, detectKinds settles which kind of sort key a column uses, resolveFields turns
// the remembered field names into column numbers, and only then can rebuild sort, filter and
// group.
void GridProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Cut before the swap, or the former source would go on changing the rows of this model.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    m_dsModel = qobject_cast<DatasetModel *>(source);
    if (source) {
        // Layout and column changes are handled as full resets, since the row and column numbers
        // held here may be stale after them. Inserted, removed and edited rows are followed one
        // change at a time.
        m_connections
            << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                       &GridProxyModel::onSourceAboutToReset)
            << connect(source, &QAbstractItemModel::modelReset, this, &GridProxyModel::onSourceReset)
            << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                       &GridProxyModel::onSourceAboutToReset)
            << connect(source, &QAbstractItemModel::layoutChanged, this, &GridProxyModel::onSourceReset)
            << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                       &GridProxyModel::onSourceAboutToReset)
            << connect(source, &QAbstractItemModel::columnsInserted, this, &GridProxyModel::onSourceReset)
            << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                       &GridProxyModel::onSourceAboutToReset)
            << connect(source, &QAbstractItemModel::columnsRemoved, this, &GridProxyModel::onSourceReset)
            << connect(source, &QAbstractItemModel::rowsInserted, this, &GridProxyModel::onSourceRowsInserted)
            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       &GridProxyModel::onSourceRowsAboutToBeRemoved)
            << connect(source, &QAbstractItemModel::rowsRemoved, this, &GridProxyModel::onSourceRowsRemoved)
            << connect(source, &QAbstractItemModel::dataChanged, this, &GridProxyModel::onSourceDataChanged)
            << connect(source, &QAbstractItemModel::headerDataChanged, this,
                       &GridProxyModel::onSourceHeaderChanged);
        if (m_dsModel && m_dsModel->dataset())
            m_connections << connect(m_dsModel->dataset(), &Dataset::fetchFinished, this,
                                     &GridProxyModel::onSourceFetchFinished);
    }
    // While the dataset is still fetching, rows are shown in source order as they arrive;
    // onSourceFetchFinished applies the sort and the groups.
    m_loading = m_dsModel && m_dsModel->dataset() && m_dsModel->dataset()->isFetching();
    clearCaches();
    detectKinds();
    resolveFields();
    rebuild(true);
    endResetModel();
}

// ---- configuration ----

int GridProxyModel::columnOf(const QString &field) const
{
    // The keys are in upper case, so names match without regard to case. An unknown or empty name
    // gives -1, which callers take as "no such column".
    return m_columnOfField.value(field.toUpper(), -1);
}

QString GridProxyModel::fieldOf(int column) const
{
    if (!sourceModel() || column < 0 || column >= sourceColumns())
        return {};
    const QString name = sourceModel()->headerData(column, Qt::Horizontal, FieldNameRole).toString();
    // A column without a field name goes by its number: column 3 answers to "3" and can still be
    // sorted or filtered.
    return name.isEmpty() ? QString::number(column) : name.toUpper();
}

// Sort, groups, filters and options are remembered by field name, because column numbers hold for
// one source layout only. Here they are bound to the present columns; a name that matches none
// stays remembered and takes effect when a later source has it. m_columnOfField has to be filled
// first, as columnOf reads it.
void GridProxyModel::resolveFields()
{
    const int cols = sourceColumns();
    m_columnOfField.clear();
    for (int c = 0; c < cols; ++c) {
        const QString f = fieldOf(c);
        // Of two columns with the same name, the first one keeps it.
        if (!m_columnOfField.contains(f))
            m_columnOfField.insert(f, c);
    }
    m_options.assign(static_cast<size_t>(cols), GridColumnOptions());
    for (auto it = m_optionsByField.constBegin(); it != m_optionsByField.constEnd(); ++it)
        if (const int c = columnOf(it.key()); c >= 0)
            m_options[static_cast<size_t>(c)] = it.value();
    m_sortColumn = columnOf(m_sortField);
    m_groupColumns.clear();
    for (const QString &f : std::as_const(m_groupFields))
        if (const int c = columnOf(f); c >= 0)
            m_groupColumns.push_back(c);
    m_groupTextColumn = columnOf(m_groupTextField);
    m_foldedFilters = foldedFilters();
}

// Empty filter texts are left out, so that an emptied filter compares equal to having none and
// costs no pass over the rows.
QHash<int, QString> GridProxyModel::foldedFilters() const
{
    QHash<int, QString> out;
    for (auto it = m_filterTexts.constBegin(); it != m_filterTexts.constEnd(); ++it)
        if (const int c = columnOf(it.key()); c >= 0 && !it.value().isEmpty())
            out.insert(c, fold(it.value()));
    return out;
}

// Replaces all options: a field left out goes back to the defaults. Raw values do not depend on
// them, so the number and collation caches stay and only the texts are made again.
void GridProxyModel::setColumnOptions(const QHash<QString, GridColumnOptions> &options)
{
    m_optionsByField.clear();
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        m_optionsByField.insert(it.key().toUpper(), it.value());
    const int cols = sourceColumns();
    m_options.assign(static_cast<size_t>(cols), GridColumnOptions());
    for (auto it = m_optionsByField.constBegin(); it != m_optionsByField.constEnd(); ++it)
        if (const int c = columnOf(it.key()); c >= 0)
            m_options[static_cast<size_t>(c)] = it.value();
    // Display texts depend on the formats.
    for (auto &t : m_texts)
        t.clear();
    for (Group &g : m_groups)
        g.text.reset();
    if (cols > 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols - 1);
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, cols - 1));
    }
}

// The reference points into m_options and holds until resolveFields or setColumnOptions assigns
// that vector again. A column out of range gets the defaults.
const GridColumnOptions &GridProxyModel::columnOptions(int column) const
{
    if (column >= 0 && column < static_cast<int>(m_options.size()))
        return m_options[static_cast<size_t>(column)];
    return m_defaultOptions;
}

GridProxyModel::Kind GridProxyModel::columnKind(int column) const
{
    if (column >= 0 && column < static_cast<int>(m_kinds.size()))
        return m_kinds[static_cast<size_t>(column)];
    return Kind::Text;
}

// The texts are stored even if nothing changes on screen, since resolveFields needs them for the
// next source. The folded forms are compared, so going from "ABC" to "abc" does no work. Filtering
// cannot alter the sort order, hence rebuild(false).
void GridProxyModel::setFilters(const QHash<QString, QString> &filters)
{
    m_filterTexts.clear();
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it)
        m_filterTexts.insert(it.key().toUpper(), it.value());
    const QHash<int, QString> folded = foldedFilters();
    if (folded == m_foldedFilters)
        return;
    beginResetModel();
    m_foldedFilters = folded;
    rebuild(false);
    endResetModel();
}

void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    sortByField(fieldOf(column), order);
}

// An unchanged column and direction do no work. If neither the old nor the new field has a column,
// only the name and the direction are remembered. A real change goes through relayout and not a
// reset, so that the views keep their selection and current cell.
void GridProxyModel::sortByField(const QString &field, Qt::SortOrder order)
{
    m_sortField = field.toUpper();
    const int column = columnOf(m_sortField);
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder)) {
        m_sortOrder = order;
        return;
    }

    relayout([&] {
        m_sortColumn = column;
        m_sortOrder = order;
        rebuild(true);
    });
}

// Runs change between the two layout signals and moves the persistent indexes, by which views hold
// their selection and current cell. Each is noted beforehand as a source row or a group key,
// because the row numbers mean something else once change has run.
void GridProxyModel::relayout(const std::function<void()> &change)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes follow their source row; a group header follows its group.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> anchors; // a source row, or -1 for a group header (found by its key)
    QStringList keys;
    anchors.reserve(static_cast<size_t>(from.size()));
    for (const QModelIndex &p : from) {
        const int s = m_rows[static_cast<size_t>(p.row())];
        anchors.push_back(s >= 0 ? s : -1);
        keys << (s >= 0 ? QString() : m_groups[static_cast<size_t>(-s - 1)].key);
    }
    change();
    QHash<QString, int> groupRow;
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r] < 0)
            groupRow.insert(m_groups[static_cast<size_t>(-m_rows[r] - 1)].key, static_cast<int>(r));
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int a = anchors[static_cast<size_t>(i)];
        // A row that is no longer shown and a group that no longer exists both come out as -1, and
        // their index becomes invalid.
        const int row = a >= 0 ? m_proxyOfSource[static_cast<size_t>(a)] : groupRow.value(keys.at(i), -1);
        to << (row >= 0 ? index(row, from.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridProxyModel::onSourceFetchFinished()
{
    if (!m_loading)
        return;
    // Rows were appended in source order while loading, so without a sort or groups they already
    // stand where they belong.
    if (m_sortColumn < 0 && m_groupColumns.empty()) {
        m_loading = false;
        return;
    }
    // The sort and grouping apply in an event of their own: the slice that read the last
    // rows has had its share of the window's time already. Whoever needs them at once
    // (an export, say) sends the posted call (see DataGrid::readAllRows).
    QMetaObject::invokeMethod(
        this,
        [this] {
            const Dataset *ds = m_dsModel ? m_dsModel->dataset() : nullptr;
            if (!m_loading || (ds && ds->isFetching()))
                return; // a new read began meanwhile: its own end applies them
            // The keys were gathered during loading by primeKeyCaches and appendLoadedRows, so
            // this pass mainly orders rows instead of reading every value.
            relayout([&] {
                m_loading = false;
                rebuild(true);
            });
        },
        Qt::QueuedConnection);
}

// Empty and repeated names are dropped, as a second level on the same column would only nest each
// group in a copy of itself: "a", "" and "A" give one level. Names without a column are remembered
// too, but the rows are rebuilt only if the resolved columns differ.
void GridProxyModel::setGroupFields(const QStringList &fields)
{
    QStringList upper;
    for (const QString &f : fields)
        if (!f.isEmpty() && !upper.contains(f.toUpper()))
            upper << f.toUpper();
    std::vector<int> columns;
    for (const QString &f : std::as_const(upper))
        if (const int c = columnOf(f); c >= 0)
            columns.push_back(c);
    m_groupFields = upper;
    if (columns == m_groupColumns)
        return;
    beginResetModel();
    m_groupColumns = std::move(columns);
    rebuild(false);
    endResetModel();
}

int GridProxyModel::groupLevel(int proxyRow) const
{
    if (!isGroupRow(proxyRow))
        return -1;
    // -entry - 1 turns an entry of m_rows back into a group index: -3 is m_groups[2].
    return m_groups[static_cast<size_t>(-m_rows[static_cast<size_t>(proxyRow)] - 1)].level;
}

bool GridProxyModel::isGroupExpanded(int proxyRow) const
{
    if (!isGroupRow(proxyRow))
        return false;
    return !m_collapsed.contains(m_groups[static_cast<size_t>(-m_rows[static_cast<size_t>(proxyRow)] - 1)].key);
}

// Lays all rows out anew into local vectors and compares the lengths. Views must hear of the range
// before m_rows changes, and its size is known only from the finished layout. Collapsing a group
// of 5 data rows at row 10 gives delta -5 and removes rows 11 to 15.
void GridProxyModel::setGroupExpanded(int proxyRow, bool expanded)
{
    if (!isGroupRow(proxyRow) || isGroupExpanded(proxyRow) == expanded)
        return;
    const QString key = m_groups[static_cast<size_t>(-m_rows[static_cast<size_t>(proxyRow)] - 1)].key;
    if (expanded)
        m_collapsed.remove(key);
    else
        m_collapsed.insert(key);
    // Only the rows under this header come or go: the rows before and after stay as they are.
    std::vector<int> rows;
    std::vector<Group> groups;
    layoutGroups(rows, groups);
    const int delta = static_cast<int>(rows.size()) - static_cast<int>(m_rows.size());
    if (delta < 0)
        beginRemoveRows({}, proxyRow + 1, proxyRow - delta);
    else if (delta > 0)
        beginInsertRows({}, proxyRow + 1, proxyRow + delta);
    // Both are replaced together: opening or closing a group with subgroups renumbers the groups
    // after it, so the negative entries in rows fit only the groups laid out with them.
    m_rows = std::move(rows);
    m_groups = std::move(groups);
    fillProxyOfSource();
    if (delta < 0)
        endRemoveRows();
    else if (delta > 0)
        endInsertRows();
    Q_EMIT dataChanged(index(proxyRow, 0), index(proxyRow, columnCount() - 1), {GroupExpandedRole});
}

// To collapse everything, the key of every group is needed, but layoutGroups does not list the
// subgroups of a collapsed group. So the collapsed set is emptied for one trial layout and then
// put back.
void GridProxyModel::setAllGroupsExpanded(bool expanded)
{
    if (!groupsOn())
        return;
    QSet<QString> collapsed;
    if (!expanded) {
        // Every group of the current rows, at every level.
        std::vector<int> rows;
        std::vector<Group> groups;
        const QSet<QString> keep = m_collapsed;
        const_cast<GridProxyModel *>(this)->m_collapsed.clear();
        layoutGroups(rows, groups);
        for (const Group &g : groups)
            collapsed.insert(g.key);
        // Restored before the call below, which compares the new set with the present one to
        // decide whether the rows change.
        m_collapsed = keep;
    }
    setCollapsedGroups(collapsed);
}

// A key with no group at present is kept and applies once such a group appears. m_shown does not
// depend on what is collapsed, so only the layout runs again, without sorting or filtering.
void GridProxyModel::setCollapsedGroups(const QSet<QString> &groups)
{
    if (groups == m_collapsed)
        return;
    beginResetModel();
    m_collapsed = groups;
    if (groupsOn()) {
        m_rows.clear();
        m_groups.clear();
        layoutGroups(m_rows, m_groups);
        fillProxyOfSource();
    }
    endResetModel();
}

// Names the one column in which a group row returns its text for the display, edit and raw value
// roles; its other cells stay empty. An unknown field leaves all of them empty.
void GridProxyModel::setGroupTextField(const QString &field)
{
    m_groupTextField = field.toUpper();
    const int column = columnOf(m_groupTextField);
    if (column == m_groupTextColumn)
        return;
    m_groupTextColumn = column;
    if (!m_groups.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::DisplayRole, RawValueRole});
}

// The function is given source row numbers, so its answers need not follow sorting, filtering or
// grouping.
void GridProxyModel::setRowColors(std::function<RowColors(int)> colors)
{
    m_rowColors = std::move(colors);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole});
}

// ---- mapping ----

int GridProxyModel::sourceRow(int proxyRow) const
{
    // -1 for a row out of range and also for a group header, which has no source row.
    if (proxyRow < 0 || proxyRow >= static_cast<int>(m_rows.size()))
        return -1;
    const int s = m_rows[static_cast<size_t>(proxyRow)];
    return s >= 0 ? s : -1;
}

// Gives -1 when the source row is filtered out, lies under a collapsed group or does not exist.
int GridProxyModel::proxyRow(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= static_cast<int>(m_proxyOfSource.size()))
        return -1;
    return m_proxyOfSource[static_cast<size_t>(sourceRow)];
}

bool GridProxyModel::isGroupRow(int proxyRow) const
{
    return proxyRow >= 0 && proxyRow < static_cast<int>(m_rows.size()) &&
           m_rows[static_cast<size_t>(proxyRow)] < 0;
}

// A group header maps to an invalid index, so callers must not take a valid proxy index as proof
// of a source cell.
QModelIndex GridProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int s = sourceRow(proxyIndex.row());
    return s >= 0 ? sourceModel()->index(s, proxyIndex.column()) : QModelIndex();
}

QModelIndex GridProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int p = proxyRow(sourceIndex.row());
    return p >= 0 ? index(p, sourceIndex.column()) : QModelIndex();
}

// ---- values ----

int GridProxyModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

int GridProxyModel::sourceColumns() const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

// Sort keys, sums and display texts all start from this value. With a dataset it is read from
// there directly; another model is asked for RawValueRole and, if that gives nothing, for
// EditRole. An invalid result is treated as null.
QVariant GridProxyModel::rawValue(int sourceRow, int column) const
{
    if (m_dsModel && m_dsModel->dataset()) {
        const int f = m_dsModel->fieldOfColumn(column);
        return f >= 0 ? m_dsModel->dataset()->valueAt(sourceRow, f) : QVariant();
    }
    if (!sourceModel())
        return {};
    const QModelIndex i = sourceModel()->index(sourceRow, column);
    const QVariant v = sourceModel()->data(i, RawValueRole);
    return v.isValid() ? v : sourceModel()->data(i, Qt::EditRole);
}

// Text for a column without a format of its own. Binary values show nothing, and a date with a
// time is shown to the minute.
QString GridProxyModel::defaultText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble(), QString());
    case QMetaType::Bool:
        return v.toBool() ? u"Evet"_s : u"Hayır"_s;
    case QMetaType::QDate:
        return formatDate(v);
    case QMetaType::QTime:
        return formatTime(v);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? dt.toString(dateFormat() + u" HH:mm"_s) : QString();
    }
    case QMetaType::QByteArray:
        return {};
    default:
        return v.toString();
    }
}

// Null gives an empty text before the format is called, so a column's format need not deal with an
// invalid value.
QString GridProxyModel::displayText(int sourceRow, int column) const
{
    const QVariant raw = rawValue(sourceRow, column);
    if (!raw.isValid())
        return {};
    const GridColumnOptions &opt = columnOptions(column);
    return opt.format ? opt.format(raw) : defaultText(raw);
}

// Lower-cases text for filters and prefix search, and maps I, İ, ı and i all to i: IŞIK and ışık
// both become işik, so a name is found whichever i was typed. Each character yields exactly one
// character; the output buffer, sized to the input and written through a bare pointer, relies on
// that.
QString GridProxyModel::fold(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            *o++ = (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
        else if (u == 0x0130 || u == 0x0131) // İ, ı
            *o++ = QChar(u'i');
        else
            *o++ = c.toLower();
    }
    return out;
}

// One double serves as the key for every kind that is sorted or summed by number. Dates become day
// numbers and times milliseconds since midnight; a value that cannot be read as a number counts as
// null.
double GridProxyModel::numberOf(const QVariant &raw) const
{
    if (!raw.isValid())
        return kNull;
    switch (raw.typeId()) {
    case QMetaType::QDate:
        return static_cast<double>(raw.toDate().toJulianDay());
    case QMetaType::QTime:
        return raw.toTime().msecsSinceStartOfDay();
    // A time of day stays below the 86400000 milliseconds of a day, so the date decides first and
    // the time second. For ordinary dates the sum is far below 2^53 and thus exact in a double.
    case QMetaType::QDateTime: {
        const QDateTime dt = raw.toDateTime();
        // Wall-clock order, with no time zone arithmetic in between.
        return static_cast<double>(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
    }
    case QMetaType::QByteArray:
        return kNull;
    default: {
        bool ok = false;
        const double d = raw.toDouble(&ok);
        return ok ? d : kNull;
    }
    }
}

// Folded display texts by source row, made on first use. The length is the only sign that the
// cache is stale, so whoever changes a value or a format while the row count stays the same must
// patch or clear it, as updateCachedRow, setColumnOptions and clearCaches do.
const std::vector<QString> &GridProxyModel::textCache(int column) const
{
    std::vector<QString> &v = m_texts[static_cast<size_t>(column)];
    const int n = sourceRows();
    if (static_cast<int>(v.size()) != n) {
        v.clear();
        v.reserve(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            v.push_back(fold(displayText(r, column)));
    }
    return v;
}

// Works like textCache, with the keys from numberOf; null is stored as NaN.
const std::vector<double> &GridProxyModel::numberCache(int column) const
{
    std::vector<double> &v = m_numbers[static_cast<size_t>(column)];
    const int n = sourceRows();
    if (static_cast<int>(v.size()) != n) {
        v.clear();
        v.reserve(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            v.push_back(numberOf(rawValue(r, column)));
    }
    return v;
}

// Ids count up from 0 and index d.keys. They stay the same until clearCaches, so ofRow can go on
// referring to them while further texts are added.
int GridProxyModel::distinctId(int column, const QString &text) const
{
    // One key per distinct text: lists repeat their names (products, customers) often,
    // and a key costs far more than a look-up.
    DistinctTexts &d = m_distinct[static_cast<size_t>(column)];
    auto it = d.ids.constFind(text);
    if (it != d.ids.constEnd())
        return *it;
    d.keys.push_back(m_collator.sortKey(text));
    return *d.ids.insert(text, static_cast<int>(d.keys.size()) - 1);
}

void GridProxyModel::orderDistinct(int column) const
{
    // Texts added since the last call are sorted among themselves and merged in: a list
    // read in the background orders its names a slice at a time, not all at the end.
    DistinctTexts &d = m_distinct[static_cast<size_t>(column)];
    const auto old = static_cast<std::ptrdiff_t>(d.sorted.size());
    if (d.sorted.size() == d.keys.size())
        return;
    // sorted already holds the ids below its old length, so the rest are the new ones. With 1000
    // ids in order and 50 new, only the 50 are sorted and then merged in one pass.
    for (size_t id = d.sorted.size(); id < d.keys.size(); ++id)
        d.sorted.push_back(static_cast<int>(id));
    const auto less = [&d](int a, int b) {
        return d.keys[static_cast<size_t>(a)].compare(d.keys[static_cast<size_t>(b)]) < 0;
    };
    std::sort(d.sorted.begin() + old, d.sorted.end(), less);
    std::inplace_merge(d.sorted.begin(), d.sorted.begin() + old, d.sorted.end(), less);
}

// Builds the sort key of each row's text together with ofRow, the id of that text. The two must
// stay in step, because sortAll and sumsOver work by id alone. Null and empty text share an id and
// so compare equal; binary values all share one id, so a sort leaves them in source order.
const std::vector<QCollatorSortKey> &GridProxyModel::collationCache(int column) const
{
    std::vector<QCollatorSortKey> &v = m_collation[static_cast<size_t>(column)];
    const int n = sourceRows();
    if (static_cast<int>(v.size()) != n) {
        DistinctTexts &d = m_distinct[static_cast<size_t>(column)];
        v.clear();
        v.reserve(static_cast<size_t>(n));
        d.ofRow.clear();
        d.ofRow.reserve(static_cast<size_t>(n));
        const bool binary = columnKind(column) == Kind::Binary;
        for (int r = 0; r < n; ++r) {
            const int id = distinctId(column, binary ? QString() : rawValue(r, column).toString());
            d.ofRow.push_back(id);
            v.push_back(d.keys[static_cast<size_t>(id)]);
        }
    }
    return v;
}

// Dates, times and booleans count as numeric here, since numberOf has a number for them.
bool GridProxyModel::usesNumericKeys(int column) const
{
    const Kind k = columnKind(column);
    return k != Kind::Text && k != Kind::Binary;
}

// a and b are source rows, not proxy rows. A result of 0 also means that the two belong in the
// same group, see appendGroups.
int GridProxyModel::compareRows(int column, int a, int b) const
{
    if (usesNumericKeys(column)) {
        const std::vector<double> &k = numberCache(column);
        return compareNumbers(k[static_cast<size_t>(a)], k[static_cast<size_t>(b)]);
    }
    const std::vector<QCollatorSortKey> &k = collationCache(column);
    return k[static_cast<size_t>(a)].compare(k[static_cast<size_t>(b)]);
}

// Finds the first shown row, from start on, whose display text begins with prefix, and wraps round
// at the end. With 10 rows and start 8 the order is 8, 9, then 0 to 7, so start itself is tried
// first. Group headers are passed over, and rows under a collapsed group are not in m_rows and so
// not found.
int GridProxyModel::findPrefix(int column, const QString &prefix, int start) const
{
    const QString needle = fold(prefix);
    const int n = static_cast<int>(m_rows.size());
    if (needle.isEmpty() || n == 0 || column < 0 || column >= sourceColumns())
        return -1;
    const std::vector<QString> &texts = textCache(column);
    start = qBound(0, start, n - 1);
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        const int s = m_rows[static_cast<size_t>(i)];
        if (s >= 0 && static_cast<size_t>(s) < texts.size() &&
            texts[static_cast<size_t>(s)].startsWith(needle))
            return i;
    }
    return -1;
}

// A caption set in the column options wins over the source's own.
QString GridProxyModel::captionOf(int column) const
{
    const GridColumnOptions &opt = columnOptions(column);
    if (!opt.caption.isEmpty())
        return opt.caption;
    return sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                         : QString();
}

const QString &GridProxyModel::textOf(const Group &g) const
{
    // Made when first shown: a long list has many more groups than a screen shows.
    if (!g.text)
        g.text = groupText(g);
    return *g.text;
}

// Without summaries the text reads like "Şehir: Ankara (12)". With some, the count in brackets
// gives way to one "caption: value" part for each summarised column.
QString GridProxyModel::groupText(const Group &g) const
{
    const size_t level = static_cast<size_t>(g.level);
    // A group whose level or first row does not exist in the present columns and rows has no text.
    if (level >= m_groupColumns.size() || g.firstSource < 0 || g.firstSource >= sourceRows())
        return {};
    const int column = m_groupColumns[level];
    const QString head = u"%1: %2"_s.arg(captionOf(column), displayText(g.firstSource, column));
    // The columns' summaries when the grid asks for some, else the row count; single
    // values first, sums kept apart per currency (the long ones) after them.
    QStringList summaries;
    std::vector<int> order;
    for (int c = 0; c < sourceColumns(); ++c)
        if (columnOptions(c).groupSummary != GridFooter::None && columnOptions(c).sumPer.isEmpty())
            order.push_back(c);
    for (int c = 0; c < sourceColumns(); ++c)
        if (columnOptions(c).groupSummary != GridFooter::None && !columnOptions(c).sumPer.isEmpty())
            order.push_back(c);
    for (const int c : order) {
        const GridColumnOptions &o = columnOptions(c);
        QString text;
        if (o.groupSummary == GridFooter::Count) {
            text = o.summaryFormat.isEmpty() ? QString::number(g.count) : formatNumber(g.count, o.summaryFormat);
        } else {
            QStringList parts;
            for (const auto &[key, sum] : sumsOver(c, columnOf(o.sumPer), g.begin, g.end))
                parts << (key.isEmpty() ? formatNumber(sum, o.summaryFormat)
                                        : formatNumber(sum, o.summaryFormat) + u' ' + key);
            text = parts.join(u"; "_s);
        }
        summaries << captionOf(c) + u": "_s + text;
    }
    if (summaries.isEmpty())
        return u"%1 (%2)"_s.arg(head).arg(g.count);
    return head + u"   "_s + summaries.join(u"   "_s);
}

// Adds up column over the positions begin up to, but not including, end in m_shown. There is one
// total per value of column per, or a single one with an empty key if per is negative. Nulls add
// nothing, yet a row whose number is null still brings its key in, with 0. An empty range gives an
// empty list.
QList<QPair<QString, double>> GridProxyModel::sumsOver(int column, int per, int begin, int end) const
{
    QList<QPair<QString, double>> out;
    if (column < 0 || column >= sourceColumns())
        return out;
    const std::vector<double> &k = numberCache(column);
    // Summed per distinct value of the other column by its id, with one text made per id
    // rather than per row: a footer over a million lines stays a short pause. Without that
    // column every row has id 0.
    const std::vector<int> *ids = nullptr;
    if (per >= 0) {
        collationCache(per);
        ids = &m_distinct[static_cast<size_t>(per)].ofRow;
    }
    std::vector<double> sums;
    std::vector<int> firstRow;
    for (int i = begin; i < end; ++i) {
        const int s = m_shown[static_cast<size_t>(i)];
        const size_t id = ids ? static_cast<size_t>((*ids)[static_cast<size_t>(s)]) : 0;
        // A range may hold only some of the ids, so both vectors grow to the highest id met, and
        // -1 in firstRow marks an id that did not occur. Ids 0, 2, 0 with the numbers 10, 5 and
        // null give the sums 10, 0, 5, and id 1 is skipped below.
        if (id >= sums.size()) {
            sums.resize(id + 1, 0.0);
            firstRow.resize(id + 1, -1);
        }
        if (firstRow[id] < 0)
            firstRow[id] = s;
        if (const double v = k[static_cast<size_t>(s)]; !std::isnan(v))
            sums[id] += v;
    }
    // Two ids can have the same display text, for instance when a format shows less than the raw
    // value holds. Their totals are merged here, so that no key appears twice.
    QHash<QString, qsizetype> slot;
    for (size_t id = 0; id < sums.size(); ++id) {
        if (firstRow[id] < 0)
            continue;
        const QString key = per >= 0 ? displayText(firstRow[id], per) : QString();
        auto it = slot.find(key);
        if (it == slot.end()) {
            it = slot.insert(key, out.size());
            out.append({key, 0.0});
        }
        out[*it].second += sums[id];
    }
    // In the order of the keys, so that a footer reads the same however the rows are sorted.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

// A negative groupProxyRow means all rows that pass the filters, including those under collapsed
// groups, since m_shown holds them too. Otherwise only the rows of that group count, and a row
// that is not a group header gives an empty text.
QString GridProxyModel::summaryText(int column, GridFooter kind, const QString &format, int groupProxyRow) const
{
    int begin = 0, end = static_cast<int>(m_shown.size());
    if (groupProxyRow >= 0) {
        if (!isGroupRow(groupProxyRow))
            return {};
        const Group &g = m_groups[static_cast<size_t>(-m_rows[static_cast<size_t>(groupProxyRow)] - 1)];
        begin = g.begin;
        end = g.end;
    }
    if (kind == GridFooter::Count)
        return format.isEmpty() ? QString::number(end - begin) : formatNumber(end - begin, format);
    if (kind != GridFooter::Sum)
        return {};
    const QString per = columnOptions(column).sumPer;
    // A sumPer that names no present column gives -1 here, and with it one plain total.
    const QList<QPair<QString, double>> sums = sumsOver(column, per.isEmpty() ? -1 : columnOf(per), begin, end);
    if (sums.isEmpty())
        return formatNumber(0.0, format);
    QStringList parts;
    for (const auto &[key, sum] : sums)
        parts << (key.isEmpty() ? formatNumber(sum, format) : formatNumber(sum, format) + u' ' + key);
    return parts.join(u"; "_s);
}

// ---- building the rows ----

void GridProxyModel::detectKinds()
{
    // The dataset's declared type decides where there is one; otherwise the first value that is
    // not null speaks for the whole column, and a column without values stays Text. This has to
    // run before a sort, because the kind decides between number keys and collation keys.
    const int cols = sourceColumns();
    m_kinds.assign(static_cast<size_t>(cols), Kind::Text);
    Dataset *ds = m_dsModel ? m_dsModel->dataset() : nullptr;
    for (int c = 0; c < cols; ++c) {
        if (const int f = ds ? m_dsModel->fieldOfColumn(c) : -1; f >= 0) {
            m_kinds[static_cast<size_t>(c)] = kindOfField(ds->field(f));
            continue;
        }
        for (int r = 0, n = sourceRows(); r < n; ++r) {
            const QVariant v = rawValue(r, c);
            if (v.isValid()) {
                m_kinds[static_cast<size_t>(c)] = kindOfValue(v);
                break;
            }
        }
    }
}

// The views ask for the texts again, but the row order and the result of the filters stay as they
// are.
void GridProxyModel::refreshTexts()
{
    clearCaches();
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Besides emptying the caches this sizes them to the column count, which the cache functions rely
// on, as they index by column without a check. m_distinct goes together with m_collation, since
// its ofRow describes the same rows.
void GridProxyModel::clearCaches()
{
    const size_t cols = static_cast<size_t>(sourceColumns());
    m_texts.assign(cols, {});
    m_numbers.assign(cols, {});
    // Emptied first, because resize alone would keep the contents of the columns that remain.
    m_collation.clear();
    m_collation.resize(cols);
    m_distinct.clear();
    m_distinct.resize(cols);
}

// Fills m_ordered with all source rows, filtered out or not, so that a new filter needs no new
// sort. Without an active sort column the order is simply 0 to n - 1.
void GridProxyModel::sortAll()
{
    const int n = sourceRows();
    m_ordered.resize(static_cast<size_t>(n));
    std::iota(m_ordered.begin(), m_ordered.end(), 0);
    const int c = activeSortColumn();
    if (c < 0 || c >= sourceColumns() || n < 2)
        return;
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    if (usesNumericKeys(c)) {
        const std::vector<double> &k = numberCache(c);
        // Descending order turns the comparison round instead of reversing the result, so that
        // equal rows keep their source order in both directions.
        std::stable_sort(m_ordered.begin(), m_ordered.end(), [&](int a, int b) {
            const int r = compareNumbers(k[static_cast<size_t>(a)], k[static_cast<size_t>(b)]);
            return desc ? r > 0 : r < 0;
        });
    } else {
        // The distinct texts in order, texts that collate alike sharing a rank; then the rows
        // by rank, each rank's rows in source order (a stable sort without comparing rows).
        collationCache(c);
        orderDistinct(c);
        const DistinctTexts &d = m_distinct[static_cast<size_t>(c)];
        const std::vector<int> &byKey = d.sorted;
        // Three different texts get the ranks 0, 1, 2 in ascending order. In descending order they
        // are first noted as -1, -2, -3 and, once the number of ranks is known, raised by 3 to 2,
        // 1, 0.
        std::vector<int> rank(d.keys.size());
        int ranks = 0;
        for (size_t i = 0; i < byKey.size(); ++i) {
            if (i == 0 || d.keys[static_cast<size_t>(byKey[i])].compare(d.keys[static_cast<size_t>(byKey[i - 1])]) != 0)
                ++ranks;
            rank[static_cast<size_t>(byKey[i])] = desc ? -ranks : ranks - 1;
        }
        if (desc)
            for (int &r : rank)
                r += ranks;
        // Counts the rows of each rank and adds the counts up, so that start[k] is the place of
        // the first row of rank k. Rows with the ranks 1, 0, 1 give start 0, 1, 3 and the order 1,
        // 0, 2. start[k] moves on with each row placed, which keeps rows of equal rank in source
        // order.
        std::vector<int> start(static_cast<size_t>(ranks) + 1, 0);
        for (const int id : d.ofRow)
            ++start[static_cast<size_t>(rank[static_cast<size_t>(id)]) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (int r = 0; r < n; ++r)
            m_ordered[static_cast<size_t>(start[static_cast<size_t>(rank[static_cast<size_t>(d.ofRow[static_cast<size_t>(r)])])]++)] = r;
    }
}

// Runs while rows are still being read. A cache that exists now is extended by appendLoadedRows
// with each slice, so the sort and the grouping after the last row find their keys ready.
void GridProxyModel::primeKeyCaches() const
{
    std::vector<int> columns = m_groupColumns;
    // May be -1 when nothing is sorted; the last loop skips it.
    columns.push_back(m_sortColumn);
    // Sums kept apart per value of another column: their numbers and that column's ids too,
    // so the footers after the last row cost a pass over the rows, not a read of every value.
    for (int c = 0; c < sourceColumns(); ++c)
        if (const QString &per = columnOptions(c).sumPer; !per.isEmpty()) {
            numberCache(c);
            if (const int p = columnOf(per); p >= 0)
                collationCache(p);
        }
    for (const int c : columns) {
        if (c < 0 || c >= sourceColumns())
            continue;
        if (usesNumericKeys(c))
            numberCache(c);
        else
            collationCache(c);
    }
}

// With resort false, as after a change of filter or groups, m_ordered is used again unless its
// length no longer fits. The rows are swapped without a word to the views, so the caller has to
// wrap this in a model reset or a layout change.
void GridProxyModel::rebuild(bool resort)
{
    const int n = sourceRows();
    const int cols = sourceColumns();
    if (static_cast<int>(m_texts.size()) != cols)
        clearCaches();
    if (m_loading)
        primeKeyCaches();
    if (resort || static_cast<int>(m_ordered.size()) != n)
        sortAll();

    struct Filter
    {
        const std::vector<QString> *texts;
        QString needle;
    };
    // A row passes only if each filtered column contains its needle. The pointers to the text
    // caches stay good through the loop, as nothing resizes m_texts meanwhile.
    std::vector<Filter> filters;
    for (auto it = m_foldedFilters.constBegin(); it != m_foldedFilters.constEnd(); ++it)
        if (it.key() >= 0 && it.key() < cols)
            filters.push_back({&textCache(it.key()), it.value()});

    std::vector<int> visible;
    if (filters.empty()) {
        visible = m_ordered;
    } else {
        visible.reserve(static_cast<size_t>(n));
        for (const int r : m_ordered) {
            bool pass = true;
            for (const Filter &f : filters)
                if (!(*f.texts)[static_cast<size_t>(r)].contains(f.needle)) {
                    pass = false;
                    break;
                }
            if (pass)
                visible.push_back(r);
        }
    }
    buildRows(std::move(visible));
}

// Takes the filtered rows in sort order and makes m_shown, m_rows and m_groups from them. Without
// groups m_rows equals m_shown, and the handlers for inserted and removed rows keep it so.
// m_dataRows counts data rows only, not headers.
void GridProxyModel::buildRows(std::vector<int> &&visible)
{
    m_groups.clear();
    m_dataRows = static_cast<int>(visible.size());
    if (!groupsOn() || visible.empty()) {
        m_shown = visible;
        m_rows = std::move(visible);
        fillProxyOfSource();
        return;
    }
    // Groups in the order of their values, outermost first; the current sort stays within a group.
    std::stable_sort(visible.begin(), visible.end(), [&](int a, int b) {
        for (const int g : m_groupColumns)
            if (const int r = compareRows(g, a, b); r != 0)
                return descendingGroup(g) ? r > 0 : r < 0;
        return false;
    });
    // Has to be in place before the layout, since groups refer to their rows by position in
    // m_shown.
    m_shown = std::move(visible);
    m_rows.clear();
    layoutGroups(m_rows, m_groups);
    fillProxyOfSource();
}

// Writes to the vectors passed in and not to the members, so that setGroupExpanded can compare a
// new layout with the present one. Both must come in empty, because a group's number is taken from
// the size of groups.
void GridProxyModel::layoutGroups(std::vector<int> &rows, std::vector<Group> &groups) const
{
    rows.reserve(m_shown.size() + 16);
    if (!m_shown.empty())
        appendGroups(rows, groups, 0, 0, static_cast<int>(m_shown.size()), QString());
}

// Cuts the positions begin to end of m_shown into runs of equal values in this level's column.
// Each run gets a header, followed by its subgroups or, at the innermost level, by its data rows.
// This needs the sort done in buildRows; otherwise one value would turn up in several groups. The
// values A, A, B with B collapsed give the rows -1, r0, r1, -2.
void GridProxyModel::appendGroups(std::vector<int> &rows, std::vector<Group> &groups, size_t level, int begin,
                                  int end, const QString &parentKey) const
{
    const int c = m_groupColumns[level];
    for (int i = begin; i < end;) {
        int j = i + 1;
        while (j < end && compareRows(c, m_shown[static_cast<size_t>(i)], m_shown[static_cast<size_t>(j)]) == 0)
            ++j;
        Group g;
        g.firstSource = m_shown[static_cast<size_t>(i)];
        g.count = j - i;
        g.level = static_cast<int>(level);
        g.begin = i;
        g.end = j;
        // The key strings together the display texts from the outermost level inwards. So "2024"
        // under Ankara and "2024" under İzmir collapse separately, and a collapsed group is
        // recognised again after a new sort or a reload.
        g.key = parentKey + u'\x1f' + displayText(g.firstSource, c);
        const bool expanded = !m_collapsed.contains(g.key);
        groups.push_back(g);
        // Taken after the push, so the first group is -1; 0 would be mistaken for source row 0.
        rows.push_back(-static_cast<int>(groups.size()));
        // A collapsed group keeps its header and its full count, but its subgroups are not entered
        // in groups at all.
        if (expanded) {
            if (level + 1 < m_groupColumns.size())
                appendGroups(rows, groups, level + 1, i, j, g.key);
            else
                rows.insert(rows.end(), m_shown.begin() + i, m_shown.begin() + j);
        }
        i = j;
    }
}

// Builds the reverse of m_rows: the rows -1, 4, 2 put 1 at source row 4 and 2 at source row 2.
// Source rows that are not shown get -1.
void GridProxyModel::fillProxyOfSource()
{
    m_proxyOfSource.assign(static_cast<size_t>(sourceRows()), -1);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int s = m_rows[i];
        if (s >= 0 && s < static_cast<int>(m_proxyOfSource.size()))
            m_proxyOfSource[static_cast<size_t>(s)] = static_cast<int>(i);
    }
}

// Patches the caches after an edit. A cache of another length is not current and is left to be
// built in full when next needed. A changed text may get a new id while its old one stays behind
// in m_distinct; in sortAll that is merely a rank without rows.
void GridProxyModel::updateCachedRow(int sourceRow, int firstColumn, int lastColumn)
{
    const size_t n = static_cast<size_t>(sourceRows());
    const size_t r = static_cast<size_t>(sourceRow);
    for (int c = qMax(0, firstColumn); c <= lastColumn && c < static_cast<int>(m_texts.size()); ++c) {
        const size_t ci = static_cast<size_t>(c);
        if (m_texts[ci].size() == n)
            m_texts[ci][r] = fold(displayText(sourceRow, c));
        if (m_numbers[ci].size() == n)
            m_numbers[ci][r] = numberOf(rawValue(sourceRow, c));
        if (m_collation[ci].size() == n && columnKind(c) != Kind::Binary) {
            const int id = distinctId(c, rawValue(sourceRow, c).toString());
            m_distinct[ci].ofRow[r] = id;
            m_collation[ci][r] = m_distinct[ci].keys[static_cast<size_t>(id)];
        }
    }
}

// ---- source changes ----

void GridProxyModel::onSourceAboutToReset()
{
    // The flag matches one beginResetModel with one endResetModel, even if the source announces a
    // further change before the first has ended.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void GridProxyModel::onSourceReset()
{
    // The columns may be different ones after a reset, so kinds and field bindings are made anew
    // before the rows, in the same order as in setSourceModel.
    m_loading = m_dsModel && m_dsModel->dataset() && m_dsModel->dataset()->isFetching();
    clearCaches();
    detectKinds();
    resolveFields();
    rebuild(true);
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
    }
}

// Rows read in the background go to appendLoadedRows, and with groups on everything is built
// again. Otherwise the new rows are placed beside their neighbour in the source without a new
// sort, so that a row being entered does not jump away.
void GridProxyModel::onSourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // Rows added at the end during loading count as fetched ones, unless the dataset is in its
    // Insert state: then the row is one being entered, and the filter must not hide it.
    if (m_loading && first == static_cast<int>(m_proxyOfSource.size()) && m_dsModel
        && m_dsModel->dataset()->state() != Dataset::State::Insert) {
        appendLoadedRows(first, last);
        return;
    }
    if (groupsOn()) {
        beginResetModel();
        clearCaches();
        rebuild(true);
        endResetModel();
        return;
    }
    // Existing rows keep their place; their source numbers move up.
    for (int &r : m_ordered)
        if (r >= first)
            r += count;
    for (int &r : m_rows)
        if (r >= first)
            r += count;
    m_shown = m_rows;
    clearCaches();

    // New rows show even when the filter would hide them: the user is entering them.
    int pos;
    const int before = first > 0 ? proxyRow(first - 1) : -1; // m_proxyOfSource is still the old one here
    const bool unsorted = activeSortColumn() < 0;
    // Unsorted rows stand in ascending source order, so the place is found even if the neighbour
    // is filtered out. Shown rows 0, 2, 5 with one row inserted at 2 have become 0, 3, 6, and the
    // new row goes to position 1. In a sorted grid it follows the source row before it, or goes
    // last if that one is not shown.
    if (unsorted)
        pos = static_cast<int>(std::lower_bound(m_rows.begin(), m_rows.end(), first) - m_rows.begin());
    else
        pos = before >= 0 ? before + 1 : static_cast<int>(m_rows.size());
    // m_ordered takes the new rows at the matching place, so that a later rebuild(false) leaves
    // them there.
    auto ord = first > 0 ? std::find(m_ordered.begin(), m_ordered.end(), first - 1) : m_ordered.end();
    auto ordPos = unsorted ? std::lower_bound(m_ordered.begin(), m_ordered.end(), first)
                                   : (ord == m_ordered.end() ? ord : ord + 1);
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    m_ordered.insert(ordPos, added.begin(), added.end());
    // Filled before the signal, so that views reacting to it find a table that fits the longer
    // source and the raised numbers, and once more when m_rows holds the new rows.
    fillProxyOfSource();

    beginInsertRows({}, pos, pos + count - 1);
    m_rows.insert(m_rows.begin() + pos, added.begin(), added.end());
    m_shown = m_rows; // no groups here: the rows are the data rows
    m_dataRows += count;
    fillProxyOfSource();
    endInsertRows();
}

void GridProxyModel::appendLoadedRows(int first, int last)
{
    // Rows read in the background: the caches built so far grow by the new rows only, and
    // the rows that pass the filters go to the end, so nothing on screen moves.
    const size_t n = static_cast<size_t>(sourceRows());
    for (int c = 0; c < static_cast<int>(m_texts.size()); ++c) {
        const size_t ci = static_cast<size_t>(c);
        // A length equal to first means the cache was current before this slice, so it can be
        // extended. A cache of another length is left alone and is built in full when it is next
        // asked for.
        if (m_texts[ci].size() == static_cast<size_t>(first))
            for (int r = first; r <= last; ++r)
                m_texts[ci].push_back(fold(displayText(r, c)));
        if (m_numbers[ci].size() == static_cast<size_t>(first))
            for (int r = first; r <= last; ++r)
                m_numbers[ci].push_back(numberOf(rawValue(r, c)));
        if (m_collation[ci].size() == static_cast<size_t>(first))
            for (int r = first; r <= last; ++r) {
                const int id = distinctId(c, columnKind(c) == Kind::Binary ? QString() : rawValue(r, c).toString());
                m_distinct[ci].ofRow.push_back(id);
                m_collation[ci].push_back(m_distinct[ci].keys[static_cast<size_t>(id)]);
            }
        if (m_collation[ci].size() == n && c == m_sortColumn)
            orderDistinct(c);
    }
    std::vector<int> passing;
    passing.reserve(static_cast<size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) {
        bool pass = true;
        for (auto it = m_foldedFilters.constBegin(); pass && it != m_foldedFilters.constEnd(); ++it)
            if (it.key() >= 0 && it.key() < sourceColumns())
                pass = textCache(it.key())[static_cast<size_t>(r)].contains(it.value());
        // Rows that the filters hide are entered as well, so that a later change of filter can
        // bring them up.
        m_ordered.push_back(r);
        if (pass)
            passing.push_back(r);
    }
    // Done even when no row passes, because onSourceRowsInserted compares the length of this table
    // with first to recognise the next slice.
    m_proxyOfSource.resize(n, -1);
    if (passing.empty())
        return;
    const int pos = static_cast<int>(m_rows.size());
    beginInsertRows({}, pos, pos + static_cast<int>(passing.size()) - 1);
    for (size_t i = 0; i < passing.size(); ++i)
        m_proxyOfSource[static_cast<size_t>(passing[i])] = pos + static_cast<int>(i);
    m_rows.insert(m_rows.end(), passing.begin(), passing.end());
    m_shown.insert(m_shown.end(), passing.begin(), passing.end());
    m_dataRows += static_cast<int>(passing.size());
    endInsertRows();
}

// Takes the rows out of view while the source still has them, as their positions are looked up by
// source row. The numbers of the remaining rows are brought down afterwards, in
// onSourceRowsRemoved.
void GridProxyModel::onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (groupsOn()) {
        // Only opens the reset; onSourceRowsRemoved sees m_resetting and completes it once the
        // source rows are gone.
        onSourceAboutToReset();
        return;
    }
    std::vector<int> rows;
    for (int s = first; s <= last; ++s)
        if (const int p = proxyRow(s); p >= 0)
            rows.push_back(p);
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Remove runs of neighbouring rows from the bottom up, so earlier positions stay valid.
    for (size_t i = 0; i < rows.size();) {
        // rows is in descending order, so 7, 6, 3 makes a run from 6 to 7 first and then 3 by
        // itself.
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] - 1)
            ++j;
        const int lo = rows[j - 1], hi = rows[i];
        beginRemoveRows({}, lo, hi);
        m_rows.erase(m_rows.begin() + lo, m_rows.begin() + hi + 1);
        m_shown = m_rows;
        m_dataRows -= hi - lo + 1;
        fillProxyOfSource();
        endRemoveRows();
        i = j;
    }
}

// The views have been told already, so this only brings the source numbers down: with rows 2 and 3
// removed, source row 5 becomes 3. The caches are indexed by source row and no longer fit, so they
// are dropped.
void GridProxyModel::onSourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (m_resetting) {
        onSourceReset();
        return;
    }
    const int count = last - first + 1;
    std::erase_if(m_ordered, [&](int r) { return r >= first && r <= last; });
    for (int &r : m_ordered)
        if (r > last)
            r -= count;
    for (int &r : m_rows)
        if (r > last)
            r -= count;
    m_shown = m_rows;
    clearCaches();
    fillProxyOfSource();
}

// An edited row keeps its place even if its new value would sort, group or filter differently;
// that is settled at the next rebuild. During a reset changes are ignored, because onSourceReset
// reads everything again.
void GridProxyModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || m_resetting)
        return;
    const int c1 = topLeft.column(), c2 = bottomRight.column();
    for (int s = topLeft.row(); s <= bottomRight.row(); ++s) {
        updateCachedRow(s, c1, c2);
        if (const int p = proxyRow(s); p >= 0)
            Q_EMIT dataChanged(index(p, c1), index(p, c2), roles);
    }
    // A changed value may change a group's text (its value or its sums).
    if (groupsOn()) {
        for (Group &g : m_groups)
            g.text.reset();
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (m_rows[r] < 0)
                Q_EMIT dataChanged(index(static_cast<int>(r), 0), index(static_cast<int>(r), columnCount() - 1));
    }
}

// Row headers are numbered by this model itself, so changes to the source's vertical header do not
// matter.
void GridProxyModel::onSourceHeaderChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal)
        Q_EMIT headerDataChanged(orientation, first, last);
}

// ---- QAbstractItemModel ----

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // The model is a flat table: an index under a parent or outside the present rows and columns
    // comes out invalid.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridProxyModel::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex GridProxyModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : sourceColumns();
}

// Answered here and not by the source: a group row maps to an invalid source index, which stands
// for the root there and would seem to have children.
bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

// Group rows answer from their Group alone and never reach the source. For data rows the texts,
// raw values, alignment, colours and icons are worked out here, and a role not listed is passed on
// to the source cell.
QVariant GridProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int column = index.column();
    const int s = m_rows[static_cast<size_t>(index.row())];
    if (s < 0) {
        const Group &g = m_groups[static_cast<size_t>(-s - 1)];
        switch (role) {
        case GroupRowRole:
            return true;
        case GroupTextRole:
            return textOf(g);
        case GroupLevelRole:
            return g.level;
        case GroupExpandedRole:
            return !m_collapsed.contains(g.key);
        case SourceRowRole:
            return -1;
        case Qt::DisplayRole:
        case Qt::EditRole:
        case RawValueRole:
            // Exports show the nesting by an indent.
            return column == m_groupTextColumn ? QVariant(QString(g.level * 4, u' ') + textOf(g)) : QVariant();
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(s, column);
    case Qt::EditRole:
    case RawValueRole:
        return rawValue(s, column);
    case Qt::TextAlignmentRole: {
        // The horizontal and vertical parts are filled in separately, so a column may set just one
        // of them. By default numbers stand right, everything else left, and all are centred
        // vertically.
        Qt::Alignment a = columnOptions(column).alignment;
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= isNumeric(columnKind(column)) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return static_cast<int>(a);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // A row's colour (an expired document, say) wins over its column's.
        if (m_rowColors) {
            const RowColors c = m_rowColors(s);
            const QColor &color = role == Qt::BackgroundRole ? c.background : c.foreground;
            if (color.isValid())
                return color;
        }
        const GridColumnOptions &o = columnOptions(column);
        const QColor &color = role == Qt::BackgroundRole ? o.background : o.foreground;
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::DecorationRole: {
        const GridColumnOptions &o = columnOptions(column);
        if (!o.icon)
            return {};
        const QIcon i = o.icon(rawValue(s, column));
        return i.isNull() ? QVariant() : QVariant(i);
    }
    case GroupRowRole:
        return false;
    case GroupTextRole:
        return {};
    case GroupLevelRole:
        return -1;
    case SourceRowRole:
        return s;
    default:
        return sourceModel() ? sourceModel()->data(sourceModel()->index(s, column), role) : QVariant();
    }
}

// The flags are checked first because they rule out invalid indexes, group rows and columns whose
// options do not allow editing, so mapToSource gets only a data cell.
bool GridProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    // Caught here because the call may come from a view's event handling, and Qt does not support
    // exceptions passing through its event loop.
    try {
        return sourceModel()->setData(mapToSource(index), value, role);
    } catch (const fb::Error &e) {
        // The database's own message; the row stays in edit, so the user can correct
        // the value or cancel the whole document.
        showError(nullptr, e);
        return false;
    }
}

// Rows are numbered from 1 as they stand in the grid, group headers included. For columns only the
// caption is decided here; other roles, such as the field name, come from the source.
QVariant GridProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return captionOf(section);
    return sourceModel()->headerData(section, orientation, role);
}

// The column options can only take abilities away: a cell is editable if both the source and the
// options allow it. A column that is not focusable loses ItemIsEnabled as well, which keeps the
// cursor out of it and not just the editor.
Qt::ItemFlags GridProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    if (isGroupRow(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags f = sourceModel()->flags(mapToSource(index));
    const GridColumnOptions &o = columnOptions(index.column());
    if (!o.editable)
        f &= ~Qt::ItemIsEditable;
    if (!o.focusable)
        f &= ~(Qt::ItemIsEnabled | Qt::ItemIsEditable);
    return f;
}

// Collected through this model's own data(), so formatted texts and group rows are included.
QMap<int, QVariant> GridProxyModel::itemData(const QModelIndex &index) const
{
    return QAbstractItemModel::itemData(index);
}

// A cell is its own buddy. This holds for group rows too, which have no source index to ask the
// source with.
QModelIndex GridProxyModel::buddy(const QModelIndex &index) const
{
    return index;
}

} // namespace kv::ui
