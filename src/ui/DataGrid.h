#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ui/GridProxyModel.h"

class QScrollBar;
class QTableView;
class QItemSelectionModel;

namespace kv {
class Dataset;
class DatasetModel;
struct NumberStyle;
} // namespace kv

namespace kv::ui {

class FilterHeader;
class GridView;
class FooterRow;
class GridGroupPanel;

// Left and right bands stay in place while the middle band scrolls sideways.
enum class GridBand
{
    Left,
    Middle,
    Right
};

// A drop-down cell editor over the rows of a list (a lookup dataset, not owned).
struct GridPickList
{
    kv::Dataset *list = nullptr;
    QString keyField;        // what the cell stores
    QStringList shownFields; // the list's columns; the closed editor shows the first
};

struct GridColumn
{
    QString field;
    QString caption;
    int width = 100;
    bool visible = true;
    GridBand band = GridBand::Middle;
    // Display text of a non-null value (null shows empty); empty = the default text.
    std::function<QString(const QVariant &)> format;
    Qt::Alignment alignment; // empty: numbers right, the rest left
    bool editable = false;
    GridFooter footer = GridFooter::None;
    QString footerFormat; // a kv::formatNumber pattern, e.g. "Satır: ,0" or ",0.00"
    // Shown in every group header, in footerFormat.
    GridFooter groupSummary = GridFooter::None;
    // Sums (footer and group headers) kept apart per value of this field, e.g. the
    // currency beside an amount: "1.200,00 TL; 300,00 USD".
    QString sumPer;
    QColor foreground;    // invalid: default
    QColor background;
    std::function<QIcon(const QVariant &)> icon; // drawn before the text
    bool focusable = true;      // false: the cursor passes over the cell (computed values)
    bool deleteEmpties = false; // Delete on the focused cell stores null
    // Editing with a pick list shows a drop-down; its key column, when not the first
    // shown one, is displayed by the list's text unless format says otherwise.
    GridPickList pickList;
    int popupHeight = 0; // > 0: multi-line text typed in a larger editor over the cell
    std::function<void()> ellipsis; // a "…" button on the focused editable cell runs this
};

// The shared data grid of the lists and editors: a dataset shown through a
// filter / sort / group proxy, with a filter row above the rows, footers below,
// fixed side bands, incremental search, and a saved layout per window.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    using Column = GridColumn;
    using Band = GridBand;
    using Footer = GridFooter;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    static QString filterPlaceholderText(); // "Arama ve filtre tanımlamak için buraya tıklayın."
    // A Column::format that shows numbers in the style's display format.
    static std::function<QString(const QVariant &)> numberFormat(const kv::NumberStyle &style);

    // The grid keeps its own model over the dataset; the dataset is not owned.
    void setDataset(kv::Dataset *dataset);
    kv::Dataset *dataset() const;
    kv::DatasetModel *datasetModel() const { return m_dsModel.get(); }
    GridProxyModel *proxyModel() const { return m_proxy; }
    QTableView *view(Band band = Band::Middle) const;

    // Columns: the design layout. Fields not listed are hidden.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const; // every column in visual order, as it stands now
    void setColumnVisible(const QString &field, bool visible);
    void setColumnCaption(const QString &field, const QString &caption);
    QString columnCaption(const QString &field) const;
    bool isColumnVisible(const QString &field) const;
    QStringList visibleColumnsInOrder() const; // left band, middle, right, each in visual order
    int columnWidth(const QString &field) const;
    void setColumnWidth(const QString &field, int width);
    // Moves a column to position among all columns (bands keep their columns apart).
    void moveColumn(const QString &field, int position);
    void setColumnChooserHandler(std::function<void()> handler) { m_columnChooser = std::move(handler); }

    // Filter row. setFilterText applies at once; typing applies after a short pause.
    void setFilterText(const QString &field, const QString &text);
    QString filterText(const QString &field) const;
    bool isFilterPlaceholderShown() const { return !m_filterRowActive; }

    // Sorting
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Grids of a document's lines show the dataset's order and nothing else: each of
    // these can be switched off (off clears what was set). Sorting off also ignores
    // sortBy and a saved layout's sort; the filter row off hides the strip and ignores
    // setFilterText; grouping off ignores setGroupBy.
    void setSortingEnabled(bool on);
    bool isSortingEnabled() const { return m_sortingEnabled; }
    void setFilterRowEnabled(bool on);
    bool isFilterRowEnabled() const { return m_filterRowEnabled; }
    void setGroupingEnabled(bool on);
    bool isGroupingEnabled() const { return m_groupingEnabled; }
    // Enter (also in a cell editor, after handing the value over) moves to the next editable,
    // focusable cell across the bands, after a row's last one to the next row's first,
    // instead of activating the row.
    void setEnterMovesToNextCell(bool on) { m_enterMovesToNextCell = on; }
    bool enterMovesToNextCell() const { return m_enterMovesToNextCell; }

    // Grouping: group header rows nest in the order of the fields, outermost first;
    // grouped columns leave the bands and show in the headers. An empty list shows no groups.
    void setGroupBy(const QStringList &fields);
    void setGroupBy(const QString &field) { setGroupBy(field.isEmpty() ? QStringList() : QStringList{field}); }
    QStringList groupFields() const { return m_groupFields; }
    // Adds a column to the grouping at position (-1: innermost), or moves it there.
    void groupByColumn(const QString &field, int position = -1);
    // Takes a column out of the grouping; it shows again in its band, before the column
    // beforeField when one is given.
    void ungroupColumn(const QString &field, const QString &beforeField = QString());
    // The grouping area above the captions: column headers dropped on it group the
    // rows, its buttons dragged back onto the captions (or away) ungroup them.
    void setGroupPanelVisible(bool on);
    bool isGroupPanelVisible() const;
    GridGroupPanel *groupPanel() const { return m_groupPanel; }

    QString footerText(const QString &field) const; // sums kept apart read "1,00 EUR; 2,00 TL"
    int footerLines() const;                         // the most sums one footer cell shows
    // Row colours by source row; an invalid colour leaves the default.
    void setRowColorizer(std::function<QColor(int sourceRow)> background);
    void setRowColors(std::function<RowColors(int sourceRow)> colors);
    // Every second shown row in this colour; an invalid colour draws all rows alike.
    void setAlternateRowColor(const QColor &color);

    // Moves to the first row, from the current one on, whose text in field starts with text.
    bool incrementalSearch(const QString &field, const QString &text);

    // Rows
    int rowCount() const; // data rows that pass the filters
    int currentSourceRow() const;
    // The dataset row the user sees as current: -1 when the grid shows none (an empty
    // or wholly filtered list, or a group row). Commands that need a row act on this,
    // never on the dataset's own current row, which a filter may hide.
    int currentRecord() const;
    // For commands that know the dataset, not the grid: when a visible grid shows ds,
    // puts ds on that grid's currentRecord() and says whether there is one; with no
    // grid showing ds, whether ds has a current row. The dataset is left alone when
    // there is none.
    static bool selectShownRow(kv::Dataset *ds);
    // The dataset rows the grid shows (its filter applied), in the dataset's order.
    QList<int> shownRecords() const;
    bool setCurrentSourceRow(int sourceRow);
    QString cellText(int sourceRow, const QString &field) const;
    void setWheelMovesRow(bool on) { m_wheelMovesRow = on; }
    bool wheelMovesRow() const { return m_wheelMovesRow; }

    // Layout: visible columns, order, widths and sorting.
    QByteArray saveLayout() const;
    bool restoreLayout(const QByteArray &data); // false leaves the layout as it was
    bool saveLayoutFile(const QString &path) const;
    bool restoreLayoutFile(const QString &path);
    // The rule of every window: Ayarlar/<name>, skipped while Shift is held, failures silent.
    void restoreLayoutFromSettings(const QString &name);
    void storeLayoutToSettings(const QString &name) const;

    bool exportToXlsx(const QString &path, QString *error);
    // The name "Excel'e Aktar" proposes for the file: the list's, else its window's title.
    void setExportName(const QString &name) { m_exportName = name; }
    QString exportName() const;

public Q_SLOTS:
    void expandAllGroups();
    void collapseAllGroups();
    void showColumnChooser();
    void clearFilter();
    void focusFilter(const QString &field);
    void clearSort();
    void applyFiltersNow();
    // Column formats changed (display styles): show every value again.
    void refreshDisplay();
    void exportToExcel();

Q_SIGNALS:
    void currentRowChanged(int sourceRow);
    void rowActivated(int sourceRow);
    void columnLayoutChanged();

private:
    static QList<QPointer<DataGrid>> &liveGrids();
    friend class GridView;
    friend class GridDelegate;
    friend class FooterRow;

    struct ColumnState
    {
        Column column;
        QString key; // upper-case field
        int logical = -1;
    };

    static int bandIndex(Band b) { return static_cast<int>(b); }
    int stateIndex(const QString &field) const;
    int logicalOf(const QString &field) const;
    const ColumnState *stateOfLogical(int logical) const;
    const Column *columnOfLogical(int logical) const
    {
        const ColumnState *c = stateOfLogical(logical);
        return c ? &c->column : nullptr;
    }
    GridView *viewOf(Band band) const { return m_views[static_cast<size_t>(bandIndex(band))]; }

    void onModelReset();
    bool mapFields(); // true when the source columns of the grid's columns changed
    void applyOptions();
    void applyViewLayout();
    void updateBandWidths();
    void applySort();
    void applyGroup();
    void updateSortIndicators();
    void onSectionMoved(int band);
    void onSectionResized(int band, int logical, int newSize);
    void onHeaderClicked(int logical);
    void onSectionDragged(int band, int logical, const QPoint &globalPos, bool released);
    void onGroupButtonReleased(const QString &field, const QPoint &globalPos);
    void updateGroupPanel();
    bool isGrouped(const QString &key) const { return m_groupFields.contains(key); }
    void toggleGroup(int proxyRow);
    void onFilterEdited(int logical, const QString &text);
    void activateFilterRow(int band, int logical);
    void updateFilterRowMode();
    void leaveFilterRow();
    bool anyFilterText() const;

    void onViewCurrentChanged(const QModelIndex &current);
    void onDatasetCurrentChanged(int row);
    void selectProxyRow(int proxyRow, int preferredColumn = -1);
    void syncAfterReset();
    void ensureRowVisible(const QModelIndex &index);
    int currentColumn() const;
    int firstVisibleLogical() const;
    void moveCurrentBy(int step);
    // The shown columns in the order the user sees them, across the bands.
    QList<int> visualColumns() const;
    bool isFocusableColumn(int logical) const;
    int nearestFocusableColumn(int logical, int direction) const;
    void focusCell(int proxyRow, int logical);
    void moveToNextEditableCell();
    void onCurrentCellChanged(const QModelIndex &current, const QModelIndex &previous);
    // Writes one cell; a refused value cancels the row's edit and says why.
    void postCell(QAbstractItemModel *model, const QModelIndex &index, const QVariant &value);
    bool ellipsisAt(const GridView *view, const QPoint &pos) const;
    void runEllipsis(int logical);
    void typeAhead(const QString &text, int logical);
    void moveAcrossBands(GridView *from, bool right);

    void invalidateFooters();
    void computeFooters() const;
    QString footerTextOfLogical(int logical) const;
    void updateFooterVisibility();
    // Work on every row (export, printing) waits for a background read to end.
    void readAllRows() const;
    Qt::Alignment footerAlignment(int logical) const;
    // x where texts that run across all bands start, in w's coordinates.
    int textOrigin(const QWidget *w) const;

    std::unique_ptr<kv::DatasetModel> m_dsModel;
    QPointer<kv::Dataset> m_ds;
    GridProxyModel *m_proxy = nullptr;
    std::array<GridView *, 3> m_views{};
    std::array<FilterHeader *, 3> m_headers{};
    std::array<FooterRow *, 3> m_footers{};
    QScrollBar *m_vbar = nullptr;
    QScrollBar *m_hbar = nullptr;
    QItemSelectionModel *m_selection = nullptr;

    std::vector<ColumnState> m_cols;   // visual order
    std::vector<int> m_stateOfLogical; // source column -> index in m_cols, -1 when not a grid column
    int m_appliedColumnCount = -1;
    bool m_applying = false;

    QHash<QString, QString> m_filterTexts; // upper-case field -> text
    QTimer m_filterTimer;
    bool m_filterRowActive = false;
    QString m_sortField; // as given; empty = database order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_groupFields;
    GridGroupPanel *m_groupPanel = nullptr;
    bool m_sortingEnabled = true;
    bool m_filterRowEnabled = true;
    bool m_groupingEnabled = true;
    bool m_enterMovesToNextCell = false;

    bool m_syncing = false;
    int m_rowsChanging = 0; // inside the proxy's row inserts, removals and resets
    bool m_syncingScroll = false;
    int m_lastEmittedRow = -2;
    int m_lastColumn = -1;
    QString m_exportName;
    bool m_wheelMovesRow = false;
    QString m_typeAhead;
    QElapsedTimer m_typeAheadClock;
    std::function<void()> m_columnChooser;

    mutable bool m_footersDirty = true;
    mutable QHash<int, QString> m_footerTexts; // logical -> text
};

} // namespace kv::ui
