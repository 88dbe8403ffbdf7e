/*
 * Shows a dataset as a list in three side-by-side bands (left, middle, right) with filter row,
 * sorting, grouping, footers, cell editing, saved layouts and Excel export. Data runs from the
 * dataset through DatasetModel and GridProxyModel to three views that share one proxy and one
 * selection model; each view holds all columns and hides those of the other bands. m_cols is the
 * master copy of the column settings: a change goes there first and applyViewLayout() carries it
 * to the headers. Edits travel from the delegate to postCell(). The current row is synchronised
 * both ways, with m_syncing and m_rowsChanging breaking the loops.
 */
#include "ui/DataGrid.h"

#include "data/FieldLabels.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/DisplayStyles.h"
#include "data/ProgramFolder.h"
#include "fb/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"
#include "ui/FieldBinder.h"
#include "ui/FilterHeader.h"
#include "ui/GridGroupPanel.h"
#include "ui/GridProxyModel.h"
#include "ui/Regional.h"
#include "ui/XlsxExport.h"

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {
// A column without a caption of its own shows its field's, never the stored name.
QString shownCaption(const kv::ui::GridColumn &c, const kv::Dataset *ds)
{
    // The dataset's table name is passed along with the field, so a label can depend on the table
    // it belongs to.
    return c.caption.isEmpty() ? kv::FieldLabels::of(ds ? ds->updateTable() : QString(), c.field) : c.caption;
}

// The decimals a column shows its numbers with, read off the text it shows for a third;
// -1 when it shows no plain number.
int shownDecimals(const kv::ui::GridColumn &c)
{
    // One third never comes out even, so it fills whatever decimals the format allows: "0,33 TL"
    // counts two digits after the comma and stops at the space.
    const QVariant third(1.0 / 3.0);
    const QString text = c.format ? c.format(third) : GridProxyModel::defaultText(third);
    const qsizetype comma = text.lastIndexOf(u',');
    // Without a comma, a "0" in the text means a format of whole numbers; no "0" either means the
    // text is no number.
    if (comma < 0)
        return text.contains(u'0') ? 0 : -1;
    int n = 0;
    while (comma + 1 + n < text.size() && text.at(comma + 1 + n).isDigit())
        ++n;
    // More than ten digits is taken as a column that does not round, so no fixed number of
    // decimals is reported.
    return n > 10 ? -1 : n;
}


// Each keystroke in the filter row restarts this wait, so a quickly typed word filters the list
// once.
constexpr int kFilterDelayMs = 150;
// Keys that follow each other within this time extend the searched text; after a longer pause a
// new search starts.
constexpr qint64 kTypeAheadMs = 1000;
constexpr int kProgressRows = 1000; // smaller exports finish before a progress window would show
// restoreLayout() refuses any other version, so raising this drops the layouts users have saved.
constexpr int kLayoutVersion = 1;
// Footers while a long list is still being read in the background.
const QString kStillReading = QStringLiteral("Okunuyor…");
// 1,048,576 bytes; a larger layout is refused before it is parsed.
constexpr qint64 kMaxLayoutBytes = 1 << 20;
// These limits hold for design widths, setColumnWidth() and saved layouts; a saved width outside
// them makes restoreLayout() refuse the layout.
constexpr int kMinWidth = 10;
constexpr int kMaxWidth = 5000;
constexpr int kGroupIndent = 18; // each nesting level of group headers

QString layoutKind()
{
    return u"kv.datagrid.layout"_s;
}

using Kind = GridProxyModel::Kind;

// An index from any model other than the grid's proxy counts as text.
Kind kindOf(const QModelIndex &index)
{
    const auto *proxy = qobject_cast<const GridProxyModel *>(index.model());
    return proxy ? proxy->columnKind(index.column()) : Kind::Text;
}

QString editText(const QVariant &v, Kind kind)
{
    // NULL opens as an empty editor, and parseEdit() turns empty text back into NULL.
    if (!v.isValid())
        return {};
    switch (kind) {
    case Kind::Integer:
        return QString::number(v.toLongLong());
    // The empty pattern leaves the column's display format aside, so the editor gets the number
    // without the column's own decimals or suffix.
    case Kind::Decimal:
        return formatNumber(v.toDouble(), QString());
    case Kind::Boolean:
        return v.toBool() ? u"Evet"_s : u"Hayır"_s;
    case Kind::Date:
        return formatDate(v);
    case Kind::Time:
        return formatTime(v);
    case Kind::DateTime:
        // parseEdit() splits at the first space, so the date format itself must not contain one.
        return v.toDateTime().toString(dateFormat() + u' ' + timeFormat());
    default:
        return v.toString();
    }
}

// Reads typed text back into a value of the column's kind. ok tells refusal from NULL: blank text
// gives an invalid QVariant with ok true, unreadable text gives one with ok false. setModelData()
// relies on this to tell emptying a cell from a typing error.
QVariant parseEdit(const QString &text, Kind kind, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return {};
    switch (kind) {
    case Kind::Integer: {
        const QVariant v = parseTurkishNumber(t, ok);
        if (!*ok)
            return {};
        // The value arrives as a double, so fractions are refused (12.5 differs from its truncated
        // 12) and the limit stays just below 2^53, about 9.007e15, up to which a double holds each
        // whole number exactly.
        const double d = v.toDouble();
        *ok = d == std::trunc(d) && std::fabs(d) < 9.0e15;
        return *ok ? QVariant(static_cast<qlonglong>(d)) : QVariant();
    }
    case Kind::Decimal:
        return parseTurkishNumber(t, ok);
    case Kind::Boolean: {
        // Both spellings of "hayır" are compared below, so the answer does not depend on how
        // fold() treats the dotless ı.
        const QString f = GridProxyModel::fold(t);
        if (f == u"evet"_s || f == u"e"_s || f == u"1"_s)
            return true;
        if (f == u"hayir"_s || f == u"hayır"_s || f == u"h"_s || f == u"0"_s)
            return false;
        *ok = false;
        return {};
    }
    case Kind::Date:
        return parseTurkishDate(t, ok);
    case Kind::Time: {
        // Seconds are optional: "9:05:30" matches the first format, "9:05" the second and means
        // 9:05:00.
        QTime tm = QTime::fromString(t, u"H:mm:ss"_s);
        if (!tm.isValid())
            tm = QTime::fromString(t, u"H:mm"_s);
        *ok = tm.isValid();
        return *ok ? QVariant(tm) : QVariant();
    }
    case Kind::DateTime: {
        const qsizetype space = t.indexOf(u' ');
        const QVariant d = parseTurkishDate(space < 0 ? t : t.left(space), ok);
        // A date is required here, so a date part that was read without error but is empty is
        // refused too.
        if (!*ok || !d.isValid()) {
            *ok = false;
            return {};
        }
        // A date typed without a time means midnight.
        QTime tm(0, 0);
        if (space >= 0) {
            const QString ts = t.mid(space + 1).trimmed();
            tm = QTime::fromString(ts, u"H:mm:ss"_s);
            if (!tm.isValid())
                tm = QTime::fromString(ts, u"H:mm"_s);
        }
        *ok = tm.isValid();
        return *ok ? QVariant(QDateTime(d.toDate(), tm)) : QVariant();
    }
    case Kind::Binary:
        *ok = false;
        return {};
    default:
        // Text is stored as typed, with its outer spaces; the trimmed copy only decided whether it
        // was blank.
        return text;
    }
}

// What parseEdit wanted, for the message when it refuses text.
QString expectedText(Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return u"bir tam sayı"_s;
    case Kind::Decimal:
        return u"bir sayı"_s;
    case Kind::Boolean:
        return u"Evet ya da Hayır"_s;
    case Kind::Date:
        return u"bir tarih"_s;
    case Kind::Time:
        return u"bir saat"_s;
    case Kind::DateTime:
        return u"bir tarih ve saat"_s;
    default:
        return u"bu sütuna yazılabilecek bir değer"_s;
    }
}

// The "…" button of a cell, at its right end.
QRect ellipsisRect(const QRect &cell)
{
    // The button is roughly square but never takes more than half the cell. For a cell 100 wide
    // and 20 high at x 0, w is 22 and the button covers x 78 to 98. Painting and the click test
    // both use this rectangle, so they agree on where it is.
    const int w = qMin(cell.height() + 2, cell.width() / 2);
    return {cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2};
}

QIcon ellipsisIcon()
{
    // The three dots are drawn in code, two pixels square and four apart.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    for (const int x : {3, 7, 11})
        p.drawRect(x, 10, 2, 2);
    return QIcon(pm);
}

// A pick-list column's key shown as the list's text.
QString pickListText(const GridPickList &pick, const QVariant &key)
{
    kv::Dataset *l = pick.list;
    // A closed list, a missing column or an unknown key all give an empty text. This is a plain
    // scan of the list, run by the column's format for the values it is given, so it suits short
    // lists.
    if (!l || !l->isActive())
        return {};
    const int k = l->fieldIndex(pick.keyField);
    const int t = l->fieldIndex(pick.shownFields.first());
    if (k < 0 || t < 0)
        return {};
    for (int r = 0; r < l->rowCount(); ++r)
        if (l->valueAt(r, k) == key)
            return l->valueAt(r, t).toString();
    return {};
}

// A pick-list cell's drop-down. A row chosen from its open list is the whole edit; the
// arrow keys on the closed one only change the choice, Enter hands it over.
class PickListEditor : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Set before the list shows, so that a choice made in it is recognised as such.
        m_listOpen = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // A choice from the list is announced right after this; a dismissal is not.
        QTimer::singleShot(0, this, [this] { m_listOpen = false; });
    }
    // True while the list is open and until the event loop's next turn after it closes, which
    // spans the moment a choice is announced.
    bool choseFromList() const { return m_listOpen; }

private:
    bool m_listOpen = false;
};

} // namespace

// ---- cell editor ----

// Every cell's editor: typed text by the column's kind, a pick list's drop-down, or a
// larger multi-line editor over the cell.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // A model column that was never configured gets these defaults, a plain line editor. The
        // column's settings then decide in order: pick list, pop-up text, line.
        static const GridColumn plain;
        const GridColumn *found = m_grid->columnOfLogical(index.column());
        const GridColumn &c = found ? *found : plain;
        if (c.pickList.list) {
            auto *combo = new PickListEditor(parent);
            combo->setObjectName(c.field);
            fillLookupCombo(combo, c.pickList.list, c.pickList.keyField, c.pickList.shownFields);
            // activated is also emitted when a key changes the closed box, so just a choice from
            // the open list commits and closes the editor here.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                if (combo->choseFromList())
                    finish(combo, false);
            });
            return combo;
        }
        if (c.popupHeight > 0) {
            // Over the window, not the band: a pop-up taller than the rows must not be cut off.
            auto *memo = new QPlainTextEdit(parent->window());
            memo->setObjectName(c.field);
            return memo;
        }
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        // The cell's horizontal alignment carries over to the editor, so the text does not jump
        // when editing begins.
        const auto a = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        e->setAlignment((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        if (c.ellipsis) {
            // The button inside the editor stands in for the painted one, which the editor covers
            // while it is open.
            QAction *more = e->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
            // After the click has finished with the editor.
            connect(more, &QAction::triggered, e, [run = c.ellipsis] { QTimer::singleShot(0, run); });
        }
        return e;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A key missing from the list gives index -1 and an empty box; setModelData() then
            // posts nothing, so merely opening and closing the editor keeps that key.
            combo->setCurrentIndex(combo->findData(v));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            memo->setPlainText(v.toString());
            memo->moveCursor(QTextCursor::End);
        } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            e->setText(editText(v, kindOf(index)));
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Each kind of editor ends in postCell(), which skips unchanged values and reports
        // database errors; nothing is written to the model directly from here.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            if (combo->currentIndex() >= 0)
                m_grid->postCell(model, index, combo->currentData());
            return;
        }
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            const QString text = memo->toPlainText();
            // Text of nothing but blanks becomes NULL; any other text is kept with its own spaces
            // and line breaks.
            m_grid->postCell(model, index, text.trimmed().isEmpty() ? QVariant() : QVariant(text));
            return;
        }
        auto *e = qobject_cast<QLineEdit *>(editor);
        if (!e)
            return;
        bool ok = false;
        const Kind kind = kindOf(index);
        // A refused text returns before postCell(), so the dataset does not enter editing because
        // of a typing error.
        const QVariant v = parseEdit(e->text(), kind, &ok);
        if (!ok) {
            // Unreadable input leaves the value as it was, and says why.
            const QString caption =
                model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
            Dialogs::instance().message(
                m_grid, u"Uyarı"_s, notTakenMessage(caption, e->text(), expectedText(kind)), Icon::Warning);
            return;
        }
        m_grid->postCell(model, index, v);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        QWidget *host = editor->parentWidget();
        const GridColumn *c = m_grid->columnOfLogical(index.column());
        const int height = c ? c->popupHeight : 0;
        // Cells without a pop-up text keep Qt's placing; the rest of this method works in the
        // coordinates of the window that owns the memo.
        if (!qobject_cast<QPlainTextEdit *>(editor) || !view || !host || height <= 0) {
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
            return;
        }
        // From the cell's top-left corner, moved back inside the window where it would leave it.
        QRect r(view->viewport()->mapTo(host, option.rect.topLeft()),
                QSize(qMax(option.rect.width(), 260), qMin(height, host->height())));
        // Right and bottom come first and left and top last, so in a window smaller than the
        // editor its top-left corner stays visible. In a window 800 wide, an editor of 260 at x
        // 700 would end at 959; it is moved to end at 799 and starts at 540.
        r.moveRight(qMin(r.right(), host->width() - 1));
        r.moveBottom(qMin(r.bottom(), host->height() - 1));
        r.moveLeft(qMax(r.left(), 0));
        r.moveTop(qMax(r.top(), 0));
        editor->setGeometry(r);
        // The memo is a child of the window and must lie above the grid's own widgets.
        editor->raise();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // Cells the cursor skips carry no enabled flag in the proxy; a grid that is disabled as a
        // whole still looks disabled.
        if (!(index.flags() & Qt::ItemIsEnabled) && option.widget && option.widget->isEnabled()) {
            // A cell the cursor passes over still reads as any other, not greyed out.
            opt.state |= QStyle::State_Enabled;
            opt.palette.setCurrentColorGroup(QPalette::Normal);
        }
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const GridColumn *c = m_grid->columnOfLogical(index.column());
        // The "…" button is drawn just on the current cell and just where it may be edited, the
        // same conditions ellipsisAt() tests for a click.
        const bool button =
            c && c->ellipsis && view && index == view->currentIndex() && (index.flags() & Qt::ItemIsEditable);
        if (!button) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        const QRect b = ellipsisRect(option.rect);
        QStyleOptionViewItem text(opt);
        text.rect.setRight(b.left() - 1);
        // The whole cell's background first, then the text beside the button.
        QStyleOptionViewItem background(opt);
        initStyleOption(&background, index);
        // With text and icon removed, the style draws only the selection or background colour
        // across the full width, including the strip under the button.
        background.text.clear();
        background.icon = QIcon();
        QStyle *style = option.widget->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton o;
        o.rect = b;
        o.state = QStyle::State_Enabled | QStyle::State_Raised;
        o.icon = ellipsisIcon();
        o.iconSize = QSize(16, 16);
        o.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &o, painter, option.widget);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The delegate filters the events of its editors, so Enter is caught here before the
        // editor or Qt's default handling sees it.
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const bool ctrl = k->modifiers() & Qt::ControlModifier;
            // A pop-up text takes Enter as a new line; Ctrl+Enter ends it.
            const bool memo = qobject_cast<QPlainTextEdit *>(editor);
            // A line editor is finished here only if Enter is set to move on and Ctrl is not held;
            // otherwise the base class commits and closes it.
            if (enter && (memo ? ctrl : m_grid->m_enterMovesToNextCell && !ctrl)) {
                finish(editor, m_grid->m_enterMovesToNextCell);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Hands the value over and closes the editor at once (Qt's own Enter waits for the
    // event loop); then, where asked, on to the next cell.
    void finish(QWidget *editor, bool moveOn) const
    {
        // createEditor() and finish() are const, while emitting the delegate's signals needs a
        // non-const object.
        auto *self = const_cast<GridDelegate *>(this);
        // Committing can show a message or reload rows, and either may destroy the editor; it is
        // closed only if it still exists.
        const QPointer<QWidget> alive(editor);
        Q_EMIT self->commitData(editor);
        if (alive)
            Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Moving comes last, when the editor is closed and the new value has been posted.
        if (moveOn)
            m_grid->moveToNextEditableCell();
    }

    DataGrid *m_grid;
};

// ---- one band's view ----

class GridView : public QTableView
{
public:
    GridView(DataGrid *grid, GridBand band, QWidget *parent) : QTableView(parent), m_grid(grid), m_band(band)
    {
    }

    GridBand gridBand() const { return m_band; }

    bool hasVisibleColumns() const
    {
        // Each band holds all of the model's columns, so a band is empty when all of its sections
        // are hidden, not when it has none.
        for (int l = 0; l < horizontalHeader()->count(); ++l)
            if (!isColumnHidden(l))
                return true;
        return false;
    }

    // The first or last shown column; focusableOnly skips the ones the cursor passes over.
    int edgeColumn(bool last, bool focusableOnly = false) const
    {
        // Walks the header in the order shown on screen, from the wanted end inwards. The result
        // is a logical index, or -1 when no section qualifies.
        const QHeaderView *h = horizontalHeader();
        for (int i = 0; i < h->count(); ++i) {
            const int l = h->logicalIndex(last ? h->count() - 1 - i : i);
            if (!h->isSectionHidden(l) && (!focusableOnly || m_grid->isFocusableColumn(l)))
                return l;
        }
        return -1;
    }

    // Makes the protected updateGeometries() callable for the grid, which needs it after the
    // header changes height.
    void refreshGeometry() { updateGeometries(); }

protected:
    void keyboardSearch(const QString &search) override
    {
        // Replaces Qt's own search so that the grid's accumulated text and the proxy's display
        // texts are used. If the current column belongs to another band, the first column shown
        // here is searched.
        const int col = currentIndex().isValid() && !isColumnHidden(currentIndex().column())
                            ? currentIndex().column()
                            : edgeColumn(false);
        m_grid->typeAhead(search, col);
    }

    void wheelEvent(QWheelEvent *e) override
    {
        const int dy = e->angleDelta().y();
        // With the option on, each wheel event moves the current row by one, however large its
        // delta; sideways scrolling has dy 0 and stays with Qt.
        if (!m_grid->m_wheelMovesRow || dy == 0) {
            QTableView::wheelEvent(e);
            return;
        }
        m_grid->moveCurrentBy(dy > 0 ? -1 : 1);
        e->accept();
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        const QModelIndex cur = currentIndex();
        // Keys on the numeric keypad carry their own modifier; without removing it, the comparison
        // with NoModifier below would fail for them.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        // Group headers come first, because the keys below would otherwise act on a cell the
        // header covers. Right on an open group and Left on a closed one are not used up here and
        // go on to the cursor movement.
        if (state() != EditingState && cur.isValid() && m_grid->m_proxy->isGroupRow(cur.row())) {
            // A group header opens and closes with +/- (or Right/Left) and Enter.
            GridProxyModel *proxy = m_grid->m_proxy;
            const bool expanded = proxy->isGroupExpanded(cur.row());
            const int k = e->key();
            if (k == Qt::Key_Plus || (k == Qt::Key_Right && !expanded)) {
                proxy->setGroupExpanded(cur.row(), true);
                e->accept();
                return;
            }
            if (k == Qt::Key_Minus || (k == Qt::Key_Left && expanded)) {
                proxy->setGroupExpanded(cur.row(), false);
                e->accept();
                return;
            }
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                m_grid->toggleGroup(cur.row());
                e->accept();
                return;
            }
        }
        if (state() != EditingState && mods == Qt::NoModifier && cur.isValid()) {
            // The bands are separate views, so Qt would stop at the edge of this one; at the last
            // column that takes the cursor, the grid carries on in the next band.
            if ((e->key() == Qt::Key_Right && cur.column() == edgeColumn(true, true)) ||
                (e->key() == Qt::Key_Left && cur.column() == edgeColumn(false, true))) {
                m_grid->moveAcrossBands(this, e->key() == Qt::Key_Right);
                e->accept();
                return;
            }
            if (e->key() == Qt::Key_Up && cur.row() == 0 && m_grid->m_filterRowEnabled) {
                // Up from the first row goes to the filter row, as in the office programs.
                m_grid->focusFilter(m_grid->m_proxy->fieldOf(cur.column()));
                e->accept();
                return;
            }
            if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_grid->m_enterMovesToNextCell) {
                m_grid->moveToNextEditableCell();
                e->accept();
                return;
            }
            const GridColumn *c = m_grid->columnOfLogical(cur.column());
            // An invalid QVariant is NULL, so Delete empties the cell without opening an editor.
            if (e->key() == Qt::Key_Delete && c && c->deleteEmpties && (cur.flags() & Qt::ItemIsEditable)) {
                m_grid->postCell(model(), cur, QVariant());
                e->accept();
                return;
            }
        }
        QTableView::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = indexAt(pos);
        // The click area reaches three pixels beyond the small box on each side. The base class
        // handles the press first, so the header becomes current before its rows open or close.
        if (e->button() == Qt::LeftButton && index.isValid() && m_grid->m_proxy->isGroupRow(index.row()) &&
            groupIndicatorRect(index.row()).adjusted(-3, -3, 3, 3).contains(pos)) {
            QTableView::mousePressEvent(e);
            m_grid->toggleGroup(index.row());
            return;
        }
        if (e->button() == Qt::LeftButton && index.isValid() && !m_grid->m_proxy->isGroupRow(index.row())) {
            // A click on the painted "…" runs its action and must not reach Qt, which could take
            // it as the start of an edit.
            if (m_grid->ellipsisAt(this, pos)) {
                m_grid->runEllipsis(index.column());
                e->accept();
                return;
            }
            if (!m_grid->isFocusableColumn(index.column())) {
                // Qt ignores a click on a disabled item; here it lands on the nearest cell that takes it.
                const int middle = visualRect(index).center().x();
                // The half of the cell that was clicked decides which neighbour is tried first; if
                // no column takes the cursor, the click has no effect.
                const int to = m_grid->nearestFocusableColumn(index.column(), pos.x() < middle ? -1 : 1);
                if (to >= 0)
                    m_grid->focusCell(index.row(), to);
                e->accept();
                return;
            }
        }
        QTableView::mousePressEvent(e);
    }

    void paintEvent(QPaintEvent *e) override
    {
        QTableView::paintEvent(e);
        // Painted after the cells, so the header bars cover whatever the table drew in those rows.
        paintGroupRows();
        if (m_band != GridBand::Middle) {
            // The fixed bands' border towards the scrolling middle.
            QPainter p(viewport());
            p.setPen(palette().color(QPalette::Dark));
            // The left band draws its line at its right end, the right band at its left end.
            const int x = m_band == GridBand::Left ? viewport()->width() - 1 : 0;
            p.drawLine(x, 0, x, viewport()->height());
        }
    }

private:
    // The open / closed box of a group header, in viewport coordinates (left of the text).
    QRect groupIndicatorRect(int row) const
    {
        // textOrigin() is the left edge of the first shown band in this viewport's coordinates, so
        // the bands agree on one place for the box, and in a later band it can lie outside the
        // viewport. A level 2 header starts 6 + 2 * 18 = 42 pixels in.
        const int level = qMax(0, m_grid->m_proxy->groupLevel(row));
        const int x = m_grid->textOrigin(viewport()) + 6 + level * kGroupIndent;
        const int h = rowHeight(row);
        return {x, rowViewportPosition(row) + (h - 9) / 2, 9, 9};
    }

    void paintGroupRows()
    {
        const GridProxyModel *proxy = m_grid->m_proxy;
        if (proxy->groupCount() == 0)
            return;
        // Only rows inside the viewport are painted. rowAt() gives -1 above an empty list and
        // below the last row; in the second case painting runs to the last row.
        const int first = rowAt(0);
        if (first < 0)
            return;
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = proxy->rowCount() - 1;
        // Group headers run across the whole row, over every band.
        QPainter p(viewport());
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        for (int r = first; r <= last; ++r) {
            if (!proxy->isGroupRow(r))
                continue;
            const QRect rect(0, rowViewportPosition(r), viewport()->width(), rowHeight(r));
            const bool selected = selectionModel() && selectionModel()->isRowSelected(r, QModelIndex());
            p.fillRect(rect, selected ? palette().highlight() : palette().button());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            const QColor ink = palette().color(selected ? QPalette::HighlightedText : QPalette::ButtonText);
            const QRect box = groupIndicatorRect(r);
            p.setPen(ink);
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            const int cy = box.top() + box.height() / 2;
            p.drawLine(box.left() + 2, cy, box.right() - 2, cy);
            // The horizontal stroke is already there; the vertical one makes it a plus for a
            // closed group.
            if (!proxy->isGroupExpanded(r))
                p.drawLine(box.left() + box.width() / 2, box.top() + 2, box.left() + box.width() / 2, box.bottom() - 2);
            // The rectangle is widened by the text's own length, so drawText does not clip a long
            // caption at it. The viewport cuts the text instead, and the next band draws its
            // continuation.
            const int x = box.right() + 6;
            const QString text = proxy->data(proxy->index(r, 0), GroupTextRole).toString();
            p.drawText(
                QRect(x, rect.top(), rect.right() - x + fontMetrics().horizontalAdvance(text), rect.height()),
                Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }

    DataGrid *m_grid;
    GridBand m_band;
};

// ---- footer under one band ----

class FooterRow : public QWidget
{
public:
    FooterRow(DataGrid *grid, QHeaderView *header, QWidget *parent)
        : QWidget(parent), m_grid(grid), m_header(header)
    {
        // The height comes from the size hint, while the width is ignored and left to the layout,
        // which gives the footer the width of its band.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // One line per sum: amounts in several currencies stand one under the other.
    QSize sizeHint() const override { return {0, fontMetrics().height() * m_grid->footerLines() + 8}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        for (int v = 0; v < m_header->count(); ++v) {
            const int l = m_header->logicalIndex(v);
            if (m_header->isSectionHidden(l))
                continue;
            // Positions come from the header above, so a footer cell follows moved, resized and
            // scrolled columns without keeping a state of its own.
            const int x = m_header->sectionViewportPosition(l);
            const int w = m_header->sectionSize(l);
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerTextOfLogical(l);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            // The same "; " separator is counted by footerLines(), which sets the height; changing
            // it in one place alone would cut lines off.
            const QStringList lines = text.split(u"; "_s);
            QRect inner = cell.adjusted(4, 4, -4, 0);
            inner.setHeight(fontMetrics().height());
            for (const QString &line : lines) {
                p.drawText(inner, m_grid->footerAlignment(l) | Qt::AlignVCenter,
                           fontMetrics().elidedText(line, Qt::ElideRight, inner.width()));
                inner.translate(0, fontMetrics().height());
            }
        }
    }

private:
    DataGrid *m_grid;
    QHeaderView *m_header;
};

// ---- the grid ----

QList<QPointer<DataGrid>> &DataGrid::liveGrids()
{
    // Lets selectShownRow() find the grid that shows a dataset. The guarded pointers turn null
    // when a grid dies, and the constructor of the next grid clears those out.
    static QList<QPointer<DataGrid>> grids;
    return grids;
}

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    liveGrids().removeAll(nullptr);
    liveGrids() << this;
    m_proxy = new GridProxyModel(this);
    // While rows come and go the view moves its current index on its own; that must not
    // move the dataset (it may be cancelling an insert, and moving would post it). Connected
    // before the views, so the guard is up before their selection model reacts.
    auto changing = [this] { ++m_rowsChanging; };
    auto changed = [this] { m_rowsChanging = qMax(0, m_rowsChanging - 1); };
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    // This is connected before onModelReset() below, and Qt calls slots in the order of
    // connection. The counter is therefore back to 0 when the reset handler selects a row, and
    // that selection may move the dataset.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, changed);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_groupPanel = new GridGroupPanel(this);
    m_groupPanel->hide();
    connect(m_groupPanel, &GridGroupPanel::itemReleasedAt, this, &DataGrid::onGroupButtonReleased);
    connect(m_groupPanel, &GridGroupPanel::removeRequested, this, [this](const QString &field) { ungroupColumn(field); });
    outer->addWidget(m_groupPanel);
    outer->addWidget(frame);
    auto *layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const int rowHeight = fontMetrics().height() + 6;
    // Band numbers 0, 1 and 2 are also the layout columns and the indexes of m_views, m_headers
    // and m_footers.
    for (int b = 0; b < 3; ++b) {
        auto *v = new GridView(this, GridBand(b), frame);
        auto *h = new FilterHeader(v);
        v->setHorizontalHeader(h);
        v->setModel(m_proxy);
        v->setFrameShape(QFrame::NoFrame);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
        // The views show no bars of their own; m_vbar and m_hbar stand outside and mirror the
        // middle band.
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setWordWrap(false);
        // Off until applyOptions() finds an editable column, so Tab leaves a list that is only
        // read.
        v->setTabKeyNavigation(false);
        v->setItemDelegate(new GridDelegate(this));
        v->verticalHeader()->hide();
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setMinimumSectionSize(1);
        v->verticalHeader()->setDefaultSectionSize(rowHeight);
        h->setPlaceholderText(filterPlaceholderText());
        // Each band draws its part of the one placeholder sentence from a common origin, so it
        // reads as a single line across the bands.
        h->setPlaceholderOrigin([this, h] { return textOrigin(h->viewport()); });
        h->setContextMenuPolicy(Qt::CustomContextMenu);
        if (b != bandIndex(Band::Middle))
            h->setBandEdge(b == bandIndex(Band::Left) ? Qt::RightEdge : Qt::LeftEdge);
        m_views[static_cast<size_t>(b)] = v;
        m_headers[static_cast<size_t>(b)] = h;
        m_footers[static_cast<size_t>(b)] = new FooterRow(this, h, frame);
        layout->addWidget(v, 0, b);
        layout->addWidget(m_footers[static_cast<size_t>(b)], 1, b);

        connect(h, &QHeaderView::sectionMoved, this, [this, b] { onSectionMoved(b); });
        connect(h, &QHeaderView::sectionResized, this,
                [this, b](int logical, int, int size) { onSectionResized(b, logical, size); });
        connect(h, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
        connect(h, &FilterHeader::filterEdited, this, &DataGrid::onFilterEdited);
        connect(h, &FilterHeader::stripClicked, this,
                [this, b](int logical) { activateFilterRow(b, logical); });
        connect(h, &FilterHeader::leaveRequested, this, &DataGrid::leaveFilterRow);
        connect(h, &FilterHeader::sectionDragged, this,
                [this, b](int logical, const QPoint &at, bool released) { onSectionDragged(b, logical, at, released); });
        // Checked on the event loop's next turn, when a neighbouring filter editor may have taken
        // the focus; checking at once would hide the row between two editors.
        connect(h, &FilterHeader::editorFocusLost, this,
                [this] { QTimer::singleShot(0, this, &DataGrid::updateFilterRowMode); });
        connect(h, &QWidget::customContextMenuRequested, this, &DataGrid::showColumnChooser);
        // The signal carries the dataset's row number, not the position on screen. A group header
        // has no source row and opens or closes instead.
        connect(v, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
            if (const int s = m_proxy->sourceRow(index.row()); s >= 0)
                Q_EMIT rowActivated(s);
            else if (m_proxy->isGroupRow(index.row()))
                toggleGroup(index.row());
        });
    }
    layout->setColumnStretch(1, 1);
    m_vbar = new QScrollBar(Qt::Vertical, frame);
    m_hbar = new QScrollBar(Qt::Horizontal, frame);
    m_vbar->hide();
    m_hbar->hide();
    layout->addWidget(m_vbar, 0, 3);
    layout->addWidget(m_hbar, 2, 1);

    // One selection model: the bands show the same current row.
    GridView *middle = viewOf(Band::Middle);
    // All views use the same proxy, so its indexes are valid in each of them and one selection
    // model can serve all three.
    m_selection = middle->selectionModel();
    viewOf(Band::Left)->setSelectionModel(m_selection);
    viewOf(Band::Right)->setSelectionModel(m_selection);
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onViewCurrentChanged(current); });
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &DataGrid::onCurrentCellChanged);

    // The middle band scrolls; the side bands and the outer scroll bars follow it.
    QScrollBar *vInner = middle->verticalScrollBar();
    connect(vInner, &QAbstractSlider::rangeChanged, this, [this, vInner](int min, int max) {
        m_vbar->setRange(min, max);
        m_vbar->setPageStep(vInner->pageStep());
        m_vbar->setSingleStep(vInner->singleStep());
        m_vbar->setVisible(max > min);
    });
    connect(vInner, &QAbstractSlider::valueChanged, this, [this](int value) {
        // Moving the side bars fires their own valueChanged; the guard keeps that from setting the
        // middle bar again.
        QScopedValueRollback guard(m_syncingScroll, true);
        m_vbar->setValue(value);
        viewOf(Band::Left)->verticalScrollBar()->setValue(value);
        viewOf(Band::Right)->verticalScrollBar()->setValue(value);
    });
    connect(m_vbar, &QAbstractSlider::valueChanged, vInner, &QAbstractSlider::setValue);
    for (const Band side : {Band::Left, Band::Right}) {
        GridView *v = viewOf(side);
        connect(v->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this, v, vInner](int value) {
            // A side view scrolls by itself, for example when a cell in it is made visible; the
            // middle band then follows and passes the position on. A hidden band is ignored.
            if (!m_syncingScroll && !v->isHidden())
                vInner->setValue(value);
        });
    }
    QScrollBar *hInner = middle->horizontalScrollBar();
    connect(hInner, &QAbstractSlider::rangeChanged, this, [this, hInner](int min, int max) {
        m_hbar->setRange(min, max);
        m_hbar->setPageStep(hInner->pageStep());
        m_hbar->setSingleStep(hInner->singleStep());
        m_hbar->setVisible(max > min);
    });
    connect(hInner, &QAbstractSlider::valueChanged, m_hbar, &QAbstractSlider::setValue);
    // The two horizontal bars set each other; this ends at once because a scroll bar emits nothing
    // when its value stays the same.
    connect(m_hbar, &QAbstractSlider::valueChanged, hInner, &QAbstractSlider::setValue);
    connect(hInner, &QAbstractSlider::valueChanged, this, [this] {
        m_headers[static_cast<size_t>(bandIndex(Band::Middle))]->updateEditors();
        m_footers[static_cast<size_t>(bandIndex(Band::Middle))]->update();
    });

    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] {
        // Sorting moves the current row elsewhere, so it is scrolled back into view.
        invalidateFooters();
        if (m_selection->currentIndex().isValid())
            ensureRowVisible(m_selection->currentIndex());
    });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateFooters);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooters);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateFooters);

    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(kFilterDelayMs);
    connect(&m_filterTimer, &QTimer::timeout, this, &DataGrid::applyFiltersNow);

    // Focus given to the grid goes to the middle band, the only one that is not hidden for lack of
    // columns.
    setFocusProxy(middle);
    updateBandWidths();
    updateFooterVisibility();
}

DataGrid::~DataGrid()
{
    m_filterTimer.stop();
    // Tearing down the children can still emit signals; cutting them here keeps them from calling
    // slots of a grid that is half gone.
    disconnect(m_proxy, nullptr, this, nullptr);
    disconnect(m_selection, nullptr, this, nullptr);
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    // m_dsModel is a member and dies before the proxy, which is a child object, so the proxy must
    // let go of it here.
    m_proxy->setSourceModel(nullptr);
}

QString DataGrid::filterPlaceholderText()
{
    return u"Arama ve filtre tanımlamak için buraya tıklayın."_s;
}

std::function<QString(const QVariant &)> DataGrid::numberFormat(const kv::NumberStyle &style)
{
    // The style is copied into the function, so later changes to the original do not reach this
    // format.
    return [style](const QVariant &v) { return style.display(v.toDouble()); };
}

// ---- dataset ----

void DataGrid::setDataset(kv::Dataset *dataset)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    // The old model stays alive in this variable until the proxy has been given the new one at the
    // end; deleting it earlier would leave the proxy on a destroyed source.
    std::unique_ptr<DatasetModel> old = std::move(m_dsModel);
    if (dataset) {
        m_dsModel = std::make_unique<DatasetModel>(dataset);
        m_dsModel->setEditable(std::any_of(m_cols.begin(), m_cols.end(),
                                           [](const ColumnState &c) { return c.column.editable; }));
        connect(dataset, &Dataset::currentRowChanged, this, &DataGrid::onDatasetCurrentChanged);
        connect(dataset, &Dataset::fetchFinished, this, &DataGrid::invalidateFooters);
        // A dataset that dies before the grid leaves an empty grid instead of a model reading from
        // it.
        connect(dataset, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    // -2 equals no row number, nor the -1 that means no row, so the next row is announced even
    // when its number is the same as before.
    m_lastEmittedRow = -2;
    m_proxy->setSourceModel(m_dsModel.get());
}

kv::Dataset *DataGrid::dataset() const
{
    return m_ds;
}

QTableView *DataGrid::view(Band band) const
{
    return viewOf(band);
}

// ---- columns ----

int DataGrid::stateIndex(const QString &field) const
{
    // Field names are compared in upper case. The result is a position in m_cols, which is not the
    // logical column number used by the headers and the proxy; mapFields() connects the two.
    const QString key = field.toUpper();
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int DataGrid::logicalOf(const QString &field) const
{
    return m_proxy->columnOf(field);
}

const DataGrid::ColumnState *DataGrid::stateOfLogical(int logical) const
{
    // Accepts any number, including -1 from a failed lookup, and gives null for columns without
    // settings. The pointer leads into m_cols and is invalid once that list changes.
    if (logical < 0 || logical >= static_cast<int>(m_stateOfLogical.size()))
        return nullptr;
    const int i = m_stateOfLogical[static_cast<size_t>(logical)];
    return i >= 0 ? &m_cols[static_cast<size_t>(i)] : nullptr;
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_cols.clear();
    for (const Column &c : columns) {
        const QString key = c.field.toUpper();
        // The first column given for a field wins; later ones and columns without a field are
        // dropped.
        if (key.isEmpty() || stateIndex(key) >= 0)
            continue; // one column per field
        ColumnState s;
        s.column = c;
        // A design width never cuts its caption ("Kar Oranı%"); the sort mark needs room too.
        const int captionWidth =
            view(Band::Middle)->horizontalHeader()->fontMetrics().horizontalAdvance(shownCaption(c, dataset())) + 18;
        // A design width of 40 with a caption measuring 60 becomes 78, the caption plus its 18
        // pixels of margin.
        s.column.width = qBound(kMinWidth, qMax(c.width, captionWidth), kMaxWidth);
        s.key = key;
        m_cols.push_back(s);
    }
    // The order matters: mapFields() finds the model's column for each setting, and
    // applyViewLayout() depends on that mapping.
    applyOptions();
    mapFields();
    applyViewLayout();
    Q_EMIT columnLayoutChanged();
}

QList<DataGrid::Column> DataGrid::columns() const
{
    QList<Column> out;
    for (const ColumnState &c : m_cols)
        out << c.column;
    return out;
}

void DataGrid::applyOptions()
{
    QHash<QString, GridColumnOptions> options;
    bool editable = false;
    for (const ColumnState &c : m_cols) {
        GridColumnOptions opt;
        opt.caption = c.column.caption;
        opt.format = c.column.format;
        opt.alignment = c.column.alignment;
        opt.editable = c.column.editable;
        opt.focusable = c.column.focusable;
        const GridPickList &pick = c.column.pickList;
        // A format given by the caller wins. The list's text is used when the shown field differs
        // from the key field; if they are the same, the stored value already is the text.
        if (!opt.format && pick.list && !pick.shownFields.isEmpty() &&
            pick.keyField.compare(pick.shownFields.first(), Qt::CaseInsensitive) != 0)
            opt.format = [pick](const QVariant &v) { return pickListText(pick, v); };
        if (!opt.format && c.column.popupHeight > 0)
            opt.format = [](const QVariant &v) { return v.toString().simplified(); }; // one line in the cell
        opt.foreground = c.column.foreground;
        opt.background = c.column.background;
        opt.icon = c.column.icon;
        opt.groupSummary = c.column.groupSummary;
        opt.summaryFormat = c.column.footerFormat;
        opt.sumPer = c.column.sumPer;
        // One editable column is enough to make the model editable and to let Tab move between
        // cells; the proxy gets the flag of each column separately.
        editable = editable || c.column.editable;
        options.insert(c.key, opt);
    }
    m_proxy->setColumnOptions(options);
    if (m_dsModel)
        m_dsModel->setEditable(editable);
    for (GridView *v : m_views)
        v->setTabKeyNavigation(editable);
}

bool DataGrid::mapFields()
{
    const int n = m_proxy->columnCount();
    // Builds both directions of the mapping: each column's logical number (-1 if the dataset has
    // no such field) and the table back from logical number to position in m_cols. That table is
    // right only as long as the order of m_cols stays the same.
    std::vector<int> stateOf(static_cast<size_t>(n), -1);
    bool changed = false;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const int l = logicalOf(m_cols[i].key);
        // The result says whether a field now sits at another model column, which tells
        // onModelReset() to lay the headers out again.
        changed = changed || l != m_cols[i].logical;
        m_cols[i].logical = l;
        if (l >= 0)
            stateOf[static_cast<size_t>(l)] = static_cast<int>(i);
    }
    m_stateOfLogical = std::move(stateOf);
    return changed;
}

void DataGrid::applyViewLayout()
{
    {
        // While this is set, the header signals caused here are ignored by onSectionMoved() and
        // onSectionResized(), which would otherwise write half-applied states back into m_cols.
        QScopedValueRollback guard(m_applying, true);
        const int n = m_proxy->columnCount();
        for (int b = 0; b < 3; ++b) {
            FilterHeader *h = m_headers[static_cast<size_t>(b)];
            // A header that has not yet taken over the model's new column count is left alone,
            // since its section numbers would not match.
            if (h->count() != n)
                continue;
            int visual = 0;
            for (const ColumnState &c : m_cols) {
                if (c.logical < 0 || bandIndex(c.column.band) != b)
                    continue;
                // Sections before this position are already in place, so moving one here pushes
                // only the unplaced ones to the right.
                const int from = h->visualIndex(c.logical);
                if (from != visual)
                    h->moveSection(from, visual);
                ++visual;
            }
            for (int l = 0; l < n; ++l) {
                const ColumnState *c = stateOfLogical(l);
                // A section shows in one band at most: its own, if it is switched on and not part
                // of the grouping. Columns without settings stay hidden.
                const bool show = c && bandIndex(c->column.band) == b && c->column.visible && !isGrouped(c->key);
                // Equal values mean the section is in the wrong state, as one says hidden and the
                // other shown.
                if (h->isSectionHidden(l) == show)
                    h->setSectionHidden(l, !show);
                if (show && h->sectionSize(l) != c->column.width)
                    h->resizeSection(l, c->column.width);
            }
        }
        // Sections that were rebuilt have lost their filter texts; m_filterTexts keeps them by
        // field, so they are put back at the column's present place.
        for (auto it = m_filterTexts.constBegin(); it != m_filterTexts.constEnd(); ++it) {
            const int i = stateIndex(it.key());
            const int l = logicalOf(it.key());
            if (i >= 0 && l >= 0)
                m_headers[static_cast<size_t>(bandIndex(m_cols[static_cast<size_t>(i)].column.band))]
                    ->setFilterText(l, it.value());
        }
        for (FilterHeader *h : m_headers)
            h->updateEditors();
    }
    // onModelReset() compares against this to see whether the headers were rebuilt with another
    // number of sections.
    m_appliedColumnCount = m_proxy->columnCount();
    const QStringList visible = visibleColumnsInOrder();
    QString textField;
    // Group headers take their text from the first shown column that exists in the dataset.
    for (const QString &f : visible)
        if (logicalOf(f) >= 0) {
            textField = f;
            break;
        }
    m_proxy->setGroupTextField(textField);
    updateBandWidths();
    updateSortIndicators();
    updateFooterVisibility();
    invalidateFooters();
}

void DataGrid::updateBandWidths()
{
    for (const Band side : {Band::Left, Band::Right}) {
        GridView *v = viewOf(side);
        // A side band is exactly as wide as its shown sections, so it has nothing to scroll
        // sideways and the middle band gets the remaining width.
        const int w = v->horizontalHeader()->length();
        const bool show = v->hasVisibleColumns();
        v->setFixedWidth(show ? w : 0);
        v->setHidden(!show);
    }
    updateFooterVisibility();
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int i = stateIndex(field);
    // An unknown field or an unchanged state returns without a signal, so listeners hear about
    // real changes only.
    if (i < 0 || m_cols[static_cast<size_t>(i)].column.visible == visible)
        return;
    m_cols[static_cast<size_t>(i)].column.visible = visible;
    applyViewLayout();
    Q_EMIT columnLayoutChanged();
}

void DataGrid::setColumnCaption(const QString &field, const QString &caption)
{
    const int i = stateIndex(field);
    if (i < 0 || m_cols[static_cast<size_t>(i)].column.caption == caption)
        return;
    m_cols[static_cast<size_t>(i)].column.caption = caption;
    applyOptions();
}

QString DataGrid::columnCaption(const QString &field) const
{
    const int i = stateIndex(field);
    return i < 0 ? QString() : m_cols[static_cast<size_t>(i)].column.caption;
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int i = stateIndex(field);
    return i >= 0 && m_cols[static_cast<size_t>(i)].column.visible;
}

QStringList DataGrid::visibleColumnsInOrder() const
{
    QStringList out;
    // Bands come before list order: with the list A (middle), B (left), C (middle) the result is
    // B, A, C. Grouped columns are left out, as their values stand in the group headers.
    for (const Band band : {Band::Left, Band::Middle, Band::Right})
        for (const ColumnState &c : m_cols)
            if (c.column.band == band && c.column.visible && !isGrouped(c.key))
                out << c.column.field;
    return out;
}

int DataGrid::columnWidth(const QString &field) const
{
    const int i = stateIndex(field);
    return i >= 0 ? m_cols[static_cast<size_t>(i)].column.width : 0;
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    const int i = stateIndex(field);
    if (i < 0)
        return;
    m_cols[static_cast<size_t>(i)].column.width = qBound(kMinWidth, width, kMaxWidth);
    applyViewLayout();
    Q_EMIT columnLayoutChanged();
}

void DataGrid::moveColumn(const QString &field, int position)
{
    const int i = stateIndex(field);
    if (i < 0)
        return;
    ColumnState c = m_cols[static_cast<size_t>(i)];
    m_cols.erase(m_cols.begin() + i);
    position = qBound(0, position, static_cast<int>(m_cols.size()));
    m_cols.insert(m_cols.begin() + position, c);
    applyViewLayout();
    Q_EMIT columnLayoutChanged();
}

void DataGrid::onSectionMoved(int band)
{
    if (m_applying)
        return;
    // The user dragged a column within a band: read the band's order back from its header.
    const FilterHeader *h = m_headers[static_cast<size_t>(band)];
    // The band's columns are sorted by their place on screen and written back into the same
    // positions of m_cols, so the other bands are not touched. With A left, B and C middle and D
    // right, dragging C before B fills positions 1 and 2 with C and B.
    std::vector<size_t> slots;
    std::vector<ColumnState> items;
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (bandIndex(m_cols[i].column.band) == band) {
            slots.push_back(i);
            items.push_back(m_cols[i]);
        }
    std::stable_sort(items.begin(), items.end(), [h](const ColumnState &a, const ColumnState &b) {
        // Columns the dataset does not have sort last and, the sort being stable, keep their order
        // among themselves.
        const int va = a.logical >= 0 ? h->visualIndex(a.logical) : INT_MAX;
        const int vb = b.logical >= 0 ? h->visualIndex(b.logical) : INT_MAX;
        return va < vb;
    });
    for (size_t k = 0; k < slots.size(); ++k)
        m_cols[slots[k]] = items[k];
    // The list was reordered, so the mapping from logical numbers must be rebuilt before it is
    // used again.
    mapFields();
    const QStringList visible = visibleColumnsInOrder();
    m_proxy->setGroupTextField(visible.isEmpty() ? QString() : visible.first());
    m_headers[static_cast<size_t>(band)]->updateEditors();
    m_footers[static_cast<size_t>(band)]->update();
    Q_EMIT columnLayoutChanged();
}

void DataGrid::onSectionResized(int band, int logical, int newSize)
{
    // Hiding a section reports a size of 0, which must not replace the width the column gets when
    // it is shown again.
    if (m_applying || newSize <= 0)
        return;
    const ColumnState *c = stateOfLogical(logical);
    // All three headers hold this column, but only the one of its own band decides its width.
    if (!c || bandIndex(c->column.band) != band)
        return;
    m_cols[static_cast<size_t>(m_stateOfLogical[static_cast<size_t>(logical)])].column.width = newSize;
    updateBandWidths();
    m_footers[static_cast<size_t>(band)]->update();
    Q_EMIT columnLayoutChanged();
}

void DataGrid::showColumnChooser()
{
    // A chooser set by the program replaces the built-in menu entirely.
    if (m_columnChooser) {
        m_columnChooser();
        return;
    }
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ColumnState &c : m_cols) {
        QAction *a = menu->addAction(shownCaption(c.column, dataset()));
        a->setCheckable(true);
        a->setChecked(c.column.visible);
        // Copied for the lambda, because m_cols may change while the menu is open.
        const QString field = c.column.field;
        connect(a, &QAction::toggled, this, [this, field](bool on) { setColumnVisible(field, on); });
    }
    menu->popup(QCursor::pos());
}

// ---- model resets and the current row ----

void DataGrid::onModelReset()
{
    const bool moved = mapFields();
    if (moved || m_proxy->columnCount() != m_appliedColumnCount)
        applyViewLayout(); // the header forgets its sections when the column count changes
    else
        updateSortIndicators();
    invalidateFooters();
    syncAfterReset();
}

void DataGrid::syncAfterReset()
{
    m_lastEmittedRow = -2;
    if (!m_ds || !m_ds->isActive() || m_proxy->rowCount() == 0)
        return;
    // The dataset's current row leads after a reset; the view follows it. When the filter hides
    // that row, selecting another one moves the dataset through onViewCurrentChanged().
    int p = m_proxy->proxyRow(m_ds->currentRow());
    if (p < 0) {
        // The current row is filtered out: the first row shown becomes current.
        for (int r = 0; r < m_proxy->rowCount() && p < 0; ++r)
            if (!m_proxy->isGroupRow(r))
                p = r;
    }
    // The last column used is passed along, since the reset has cleared the selection model's
    // current index.
    if (p >= 0)
        selectProxyRow(p, m_lastColumn);
}

int DataGrid::firstVisibleLogical() const
{
    for (const Band band : {Band::Left, Band::Middle, Band::Right}) {
        const int l = viewOf(band)->edgeColumn(false);
        if (l >= 0)
            return l;
    }
    // With no column shown, column 0 still serves to make an index, so that a row can be current.
    return m_proxy->columnCount() > 0 ? 0 : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex cur = m_selection->currentIndex();
    return cur.isValid() ? cur.column() : -1;
}

void DataGrid::selectProxyRow(int proxyRow, int preferredColumn)
{
    // Tries the wanted column, then the current one, then the first shown; a row can only be made
    // current through an index with a column.
    int col = preferredColumn;
    if (col < 0 || col >= m_proxy->columnCount())
        col = currentColumn();
    if (col < 0)
        col = firstVisibleLogical();
    const QModelIndex idx = m_proxy->index(proxyRow, col);
    if (!idx.isValid())
        return;
    m_selection->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ensureRowVisible(idx);
}

void DataGrid::ensureRowVisible(const QModelIndex &index)
{
    GridView *middle = viewOf(Band::Middle);
    // A column of a side band cannot be scrolled to in the middle view, so the vertical bar is
    // moved by hand below.
    if (!middle->isColumnHidden(index.column())) {
        middle->scrollTo(index);
        return;
    }
    // Only the rows scroll here; the middle band keeps its sideways position.
    QScrollBar *sb = middle->verticalScrollBar();
    const int row = index.row();
    const int h = qMax(1, middle->verticalHeader()->defaultSectionSize());
    // The bar's value is taken as the number of the first row shown. With 20 rows per page and
    // value 10, row 35 sets it to 35 - 20 + 1 = 16, which shows rows 16 to 35.
    const int perPage = qMax(1, middle->viewport()->height() / h);
    if (row < sb->value())
        sb->setValue(row);
    else if (row >= sb->value() + perPage)
        sb->setValue(row - perPage + 1);
}

void DataGrid::onViewCurrentChanged(const QModelIndex &current)
{
    const int src = current.isValid() ? m_proxy->sourceRow(current.row()) : -1;
    if (src < 0 || m_rowsChanging > 0)
        return; // a group header: the dataset stays where it is
    // Without the comparison, a row that came from the dataset would be sent back to it. m_syncing
    // also keeps the dataset's own signal from selecting the row a second time.
    if (!m_syncing && m_ds && m_ds->isActive() && m_ds->currentRow() != src) {
        QScopedValueRollback guard(m_syncing, true);
        try {
            m_ds->setCurrentRow(src);
        } catch (const fb::Error &e) {
            // Leaving the row posts its edits; when that fails the row stays current.
            showError(this, e);
            // Put off until the selection model has finished the change it is announcing; then the
            // view goes back to the row the dataset stayed on.
            QTimer::singleShot(0, this, [this] {
                if (m_ds)
                    onDatasetCurrentChanged(m_ds->currentRow());
            });
            return;
        }
    }
    // Both directions of the synchronisation end here, so the signal is sent once per row.
    if (src != m_lastEmittedRow) {
        m_lastEmittedRow = src;
        Q_EMIT currentRowChanged(src);
    }
}

void DataGrid::onDatasetCurrentChanged(int row)
{
    if (m_syncing)
        return;
    const int p = m_proxy->proxyRow(row);
    if (p < 0) {
        // The dataset went to a row the filter hides: no row of the grid is current then.
        QScopedValueRollback guard(m_syncing, true);
        m_selection->clear();
        m_lastEmittedRow = -2;
        return;
    }
    // The row is already current, so it is not selected again, which would also reset the column
    // and scroll.
    if (m_selection->currentIndex().isValid() && m_selection->currentIndex().row() == p) {
        if (row != m_lastEmittedRow) { // the view got there first, while rows changed
            m_lastEmittedRow = row;
            Q_EMIT currentRowChanged(row);
        }
        return;
    }
    selectProxyRow(p);
}

int DataGrid::rowCount() const
{
    return m_proxy->dataRowCount();
}

int DataGrid::currentSourceRow() const
{
    const QModelIndex cur = m_selection->currentIndex();
    return cur.isValid() ? m_proxy->sourceRow(cur.row()) : -1;
}

int DataGrid::currentRecord() const
{
    if (!m_ds || !m_ds->isActive() || rowCount() == 0)
        return -1;
    const int row = currentSourceRow();
    // The view's row is checked against the dataset's present row count, so callers get a row they
    // can read, or -1.
    return row >= 0 && row < m_ds->rowCount() ? row : -1;
}

void DataGrid::readAllRows() const
{
    if (m_ds && m_ds->isFetching()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A guard rather than a plain call, so the wait cursor goes away even if reading the rest
        // throws.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        m_ds->fetchRemaining();
    }
    // The sort or grouping that waited for the last rows applies now, not on the next turn.
    QCoreApplication::sendPostedEvents(m_proxy, QEvent::MetaCall);
}

QList<int> DataGrid::shownRecords() const
{
    // Without this, a list still being read in the background would report just the rows that have
    // arrived so far.
    readAllRows();
    // Rows inside closed groups count: the filter, not the grouping, decides what is shown.
    QList<int> rows(m_proxy->filteredRows().begin(), m_proxy->filteredRows().end());
    // The proxy's rows follow the sort on screen; callers get them in the dataset's order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool DataGrid::selectShownRow(Dataset *ds)
{
    if (!ds || !ds->isActive())
        return false;
    const DataGrid *shown = nullptr;
    // Only a visible grid counts, and if several show this dataset the one created last wins.
    for (const QPointer<DataGrid> &g : liveGrids())
        if (g && g->dataset() == ds && g->isVisible())
            shown = g;
    // With no grid on screen, the dataset's own current row is what counts.
    if (!shown)
        return ds->currentRow() >= 0;
    const int row = shown->currentRecord();
    if (row < 0)
        return false;
    // Rows can be current in the dataset but not in the grid, so the dataset is moved to the
    // grid's row before the caller acts on it.
    return ds->currentRow() == row || ds->setCurrentRow(row);
}

bool DataGrid::setCurrentSourceRow(int sourceRow)
{
    const int p = m_proxy->proxyRow(sourceRow);
    if (p < 0)
        return false;
    selectProxyRow(p);
    return currentSourceRow() == sourceRow;
}

QString DataGrid::cellText(int sourceRow, const QString &field) const
{
    const int l = logicalOf(field);
    // Both the field and the row are checked here, so an unknown field, a missing dataset or a row
    // out of range gives an empty text.
    return l >= 0 && m_proxy->sourceModel() && sourceRow >= 0 &&
                   sourceRow < m_proxy->sourceModel()->rowCount()
               ? m_proxy->displayText(sourceRow, l)
               : QString();
}

void DataGrid::moveCurrentBy(int step)
{
    const int rows = m_proxy->rowCount();
    if (rows == 0)
        return;
    const QModelIndex cur = m_selection->currentIndex();
    // Without a current row the first one is taken, whatever the step. At either end the row
    // stays, and the test below then saves a needless selection.
    const int row = qBound(0, cur.isValid() ? cur.row() + step : 0, rows - 1);
    if (!cur.isValid() || row != cur.row())
        selectProxyRow(row, cur.column());
}

void DataGrid::moveAcrossBands(GridView *from, bool right)
{
    const int order = bandIndex(from->gridBand());
    for (int b = order + (right ? 1 : -1); b >= 0 && b < 3; b += right ? 1 : -1) {
        GridView *target = m_views[static_cast<size_t>(b)];
        // Going right enters the next band at its first column, going left at its last. Hidden
        // bands and bands without a column that takes the cursor are passed over, and past the
        // outermost band the cursor stays.
        const int column = target->isHidden() ? -1 : target->edgeColumn(!right, true);
        if (column < 0)
            continue;
        focusCell(m_selection->currentIndex().row(), column);
        return;
    }
}

QList<int> DataGrid::visualColumns() const
{
    // Logical numbers from left to right across all bands, so that a step in this list is a step
    // on the screen.
    QList<int> out;
    for (const GridView *v : m_views) {
        if (v->isHidden())
            continue;
        const QHeaderView *h = v->horizontalHeader();
        for (int i = 0; i < h->count(); ++i)
            if (const int l = h->logicalIndex(i); !h->isSectionHidden(l))
                out << l;
    }
    return out;
}

bool DataGrid::isFocusableColumn(int logical) const
{
    const Column *c = columnOfLogical(logical);
    // Columns without settings take the cursor.
    return !c || c->focusable;
}

int DataGrid::nearestFocusableColumn(int logical, int direction) const
{
    const QList<int> cols = visualColumns();
    const qsizetype at = cols.indexOf(logical);
    if (at < 0)
        return -1;
    // Looks outwards step by step, with the wanted side first at each distance: from position 3
    // with direction -1 it tries 2, 4, 1, 5.
    for (qsizetype d = 1; d < cols.size(); ++d)
        for (const qsizetype i : {at + d * direction, at - d * direction})
            if (i >= 0 && i < cols.size() && isFocusableColumn(cols.at(i)))
                return cols.at(i);
    return -1;
}

void DataGrid::focusCell(int proxyRow, int logical)
{
    const QModelIndex index = m_proxy->index(proxyRow, logical);
    if (!index.isValid())
        return;
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (GridView *v : m_views)
        if (!v->isHidden() && !v->isColumnHidden(logical)) {
            v->setFocus(Qt::OtherFocusReason);
            v->scrollTo(index);
            return;
        }
}

void DataGrid::moveToNextEditableCell()
{
    const QModelIndex cur = m_selection->currentIndex();
    if (!cur.isValid())
        return;
    const QList<int> cols = visualColumns();
    const auto editable = [this](int l) {
        const Column *c = columnOfLogical(l);
        return c && c->editable && c->focusable;
    };
    // If the current column is not shown, indexOf gives -1 and the search starts at the row's
    // first column.
    for (qsizetype i = cols.indexOf(cur.column()) + 1; i < cols.size(); ++i)
        if (editable(cols.at(i))) {
            focusCell(cur.row(), cols.at(i));
            return;
        }
    // Past the row's last editable cell: the next row's first; the last row's stays.
    for (int r = cur.row() + 1; r < m_proxy->rowCount(); ++r) {
        if (m_proxy->isGroupRow(r))
            continue;
        for (const int l : cols)
            if (editable(l)) {
                focusCell(r, l);
                return;
            }
        // Whether a cell counts as editable here depends on its column alone, so if one data row
        // has none, the rows after it have none either.
        return;
    }
}

void DataGrid::onCurrentCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (!current.isValid())
        return;
    // Remembered so that the cursor returns to the same column after the model is reset.
    m_lastColumn = current.column();
    if (isFocusableColumn(current.column()) || m_proxy->isGroupRow(current.row()))
        return;
    // Set from code (or a saved column): the nearest cell that takes the cursor, towards
    // the way it came.
    const QList<int> cols = visualColumns();
    // Coming from a column further right means the cursor moves left, so the search goes on to the
    // left first.
    const int direction =
        previous.isValid() && cols.indexOf(previous.column()) > cols.indexOf(current.column()) ? -1 : 1;
    const int to = nearestFocusableColumn(current.column(), direction);
    // This calls the method again with a column that takes the cursor, where it ends. NoUpdate
    // leaves the row selection untouched.
    if (to >= 0)
        m_selection->setCurrentIndex(m_proxy->index(current.row(), to), QItemSelectionModel::NoUpdate);
}

void DataGrid::postCell(QAbstractItemModel *model, const QModelIndex &index, const QVariant &value)
{
    const QVariant old = index.data(Qt::EditRole);
    // NULL equals only NULL here; without the validity test, NULL could pass for an empty text or
    // zero. Leaving a cell unchanged therefore does not put the dataset into editing.
    if (old.isValid() == value.isValid() && (!value.isValid() || old == value))
        return; // nothing to post
    try {
        model->setData(index, value, Qt::EditRole);
    } catch (const fb::Error &err) {
        // The failed change is withdrawn before the message, so the dataset is not left editing a
        // value the database refused.
        if (m_ds && m_ds->isEditing())
            m_ds->cancel();
        showError(this, err);
    }
}

bool DataGrid::ellipsisAt(const GridView *view, const QPoint &pos) const
{
    const QModelIndex index = view->indexAt(pos);
    // A place without a cell gives an invalid index, which never equals a valid current one and so
    // counts as no hit.
    const Column *c = columnOfLogical(index.column());
    return c && c->ellipsis && index == m_selection->currentIndex() && (index.flags() & Qt::ItemIsEditable) &&
           ellipsisRect(view->visualRect(index)).contains(pos);
}

void DataGrid::runEllipsis(int logical)
{
    // After the click has finished.
    if (const Column *c = columnOfLogical(logical); c && c->ellipsis)
        QTimer::singleShot(0, this, c->ellipsis);
}

void DataGrid::setRowColorizer(std::function<QColor(int sourceRow)> background)
{
    if (!background) {
        m_proxy->setRowColors({});
        return;
    }
    // The invalid second colour means the text colour is not changed by the row.
    m_proxy->setRowColors([f = std::move(background)](int row) { return RowColors{f(row), QColor()}; });
}

void DataGrid::setRowColors(std::function<RowColors(int sourceRow)> colors)
{
    m_proxy->setRowColors(std::move(colors));
}

void DataGrid::setAlternateRowColor(const QColor &color)
{
    for (GridView *v : m_views) {
        // An invalid colour switches the alternating background off.
        v->setAlternatingRowColors(color.isValid());
        if (color.isValid()) {
            QPalette p = v->palette();
            p.setColor(QPalette::AlternateBase, color);
            v->setPalette(p);
        }
    }
}

// ---- incremental search ----

void DataGrid::typeAhead(const QString &text, int logical)
{
    // The clock starts anew with every key, so the limit counts from the last key and not from the
    // start of the word.
    if (!m_typeAheadClock.isValid() || m_typeAheadClock.elapsed() > kTypeAheadMs)
        m_typeAhead.clear();
    m_typeAheadClock.start();
    m_typeAhead += text;
    // The text stays at the last prefix that was found: if "an" matches and "anx" does not, the x
    // is removed and a following "k" searches for "ank".
    if (!incrementalSearch(m_proxy->fieldOf(logical), m_typeAhead))
        m_typeAhead.chop(text.size()); // a key that finds nothing is dropped
}

bool DataGrid::incrementalSearch(const QString &field, const QString &text)
{
    const int l = logicalOf(field);
    if (l < 0 || text.isEmpty())
        return false;
    const QModelIndex cur = m_selection->currentIndex();
    // The search starts at the current row, or at the top when there is none.
    const int p = m_proxy->findPrefix(l, text, cur.isValid() ? cur.row() : 0);
    if (p < 0)
        return false;
    selectProxyRow(p, l);
    return true;
}

// ---- filter row ----

bool DataGrid::anyFilterText() const
{
    return std::any_of(m_filterTexts.constBegin(), m_filterTexts.constEnd(),
                       [](const QString &t) { return !t.isEmpty(); });
}

void DataGrid::onFilterEdited(int logical, const QString &text)
{
    const QString field = m_proxy->fieldOf(logical);
    if (field.isEmpty())
        return;
    if (text.isEmpty())
        m_filterTexts.remove(field);
    else
        m_filterTexts.insert(field, text);
    // Starting a running timer restarts it, so filtering waits for a pause in typing.
    m_filterTimer.start();
}

void DataGrid::applyFiltersNow()
{
    // A caller may apply the filter before the wait is over; stopping the timer saves a second
    // run.
    m_filterTimer.stop();
    m_proxy->setFilters(m_filterTexts);
    updateFilterRowMode();
}

void DataGrid::setFilterText(const QString &field, const QString &text)
{
    if (!m_filterRowEnabled)
        return;
    const QString key = field.toUpper();
    if (text.isEmpty())
        m_filterTexts.remove(key);
    else
        m_filterTexts.insert(key, text);
    // The header's editor is brought in line with a text set from code. A field without a column
    // keeps its text in m_filterTexts and still filters through the proxy.
    const int i = stateIndex(key);
    const int l = logicalOf(key);
    if (i >= 0 && l >= 0)
        m_headers[static_cast<size_t>(bandIndex(m_cols[static_cast<size_t>(i)].column.band))]->setFilterText(
            l, text);
    applyFiltersNow();
}

QString DataGrid::filterText(const QString &field) const
{
    return m_filterTexts.value(field.toUpper());
}

void DataGrid::clearFilter()
{
    m_filterTexts.clear();
    for (FilterHeader *h : m_headers)
        h->clearFilterTexts();
    applyFiltersNow();
}

void DataGrid::updateFilterRowMode()
{
    // The editors stay while any text filters the list, so that a shortened list shows its reason,
    // or while one of them has the focus. Otherwise the placeholder returns.
    const bool active =
        anyFilterText() || std::any_of(m_headers.begin(), m_headers.end(),
                                       [](const FilterHeader *h) { return h->editorHasFocus(); });
    m_filterRowActive = active;
    for (FilterHeader *h : m_headers)
        h->setEditorsVisible(active);
}

void DataGrid::activateFilterRow(int band, int logical)
{
    if (!m_filterRowEnabled)
        return;
    // The editors must be visible before one can take the focus.
    m_filterRowActive = true;
    for (FilterHeader *h : m_headers)
        h->setEditorsVisible(true);
    FilterHeader *h = m_headers[static_cast<size_t>(band)];
    // A click beside the captions has no column; the band's first shown column is used then.
    if (logical < 0 || h->isSectionHidden(logical))
        logical = m_views[static_cast<size_t>(band)]->edgeColumn(false);
    if (logical >= 0)
        h->focusEditor(logical);
}

void DataGrid::focusFilter(const QString &field)
{
    if (!m_filterRowEnabled)
        return;
    const int i = stateIndex(field);
    const int l = logicalOf(field);
    if (i >= 0 && l >= 0 && m_cols[static_cast<size_t>(i)].column.visible) {
        activateFilterRow(bandIndex(m_cols[static_cast<size_t>(i)].column.band), l);
        return;
    }
    // A field that is unknown or switched off leads to the first column shown instead.
    const int first = firstVisibleLogical();
    if (const ColumnState *c = stateOfLogical(first))
        activateFilterRow(bandIndex(c->column.band), first);
}

void DataGrid::leaveFilterRow()
{
    // Applies text still waiting for the timer, so the cursor enters the list already filtered.
    applyFiltersNow();
    const int col = currentColumn();
    // Focus returns to the band that holds the current column, or to the middle one if none does.
    GridView *target = viewOf(Band::Middle);
    for (GridView *v : m_views)
        if (col >= 0 && !v->isHidden() && !v->isColumnHidden(col))
            target = v;
    if (!m_selection->currentIndex().isValid() && m_proxy->rowCount() > 0)
        selectProxyRow(0);
    target->setFocus(Qt::OtherFocusReason);
    // Runs after the focus has moved, because an editor still holding it would keep the row open.
    updateFilterRowMode();
}

// ---- sorting and grouping ----

void DataGrid::onHeaderClicked(int logical)
{
    if (!m_sortingEnabled)
        return;
    const ColumnState *c = stateOfLogical(logical);
    const QString field = c ? c->column.field : m_proxy->fieldOf(logical);
    const bool same = m_sortField.compare(field, Qt::CaseInsensitive) == 0;
    // A second click on the same caption turns the order round; another column starts ascending.
    sortBy(field, same && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    if (!m_sortingEnabled)
        return;
    m_sortField = field;
    m_sortOrder = order;
    m_proxy->sortByField(field, order);
    updateSortIndicators();
}

void DataGrid::clearSort()
{
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    // Unlike sortBy(), this does not ask whether sorting is allowed, so it also works for a grid
    // where it is switched off.
    m_proxy->sortByField(QString(), Qt::AscendingOrder);
    updateSortIndicators();
}

void DataGrid::updateSortIndicators()
{
    // The mark appears only in the band that shows the sorted column. Section -1 removes it from
    // the others, and from all while that column is hidden or grouped.
    const int l = m_sortField.isEmpty() ? -1 : logicalOf(m_sortField);
    for (FilterHeader *h : m_headers) {
        if (l >= 0 && l < h->count() && !h->isSectionHidden(l))
            h->setSortIndicator(l, m_sortOrder);
        else
            h->setSortIndicator(-1, Qt::AscendingOrder);
    }
}

void DataGrid::setGroupBy(const QStringList &fields)
{
    if (!m_groupingEnabled)
        return;
    QStringList keys;
    // Empty names and repeats are dropped without regard to case: a, A, b gives A, B.
    for (const QString &f : fields)
        if (!f.isEmpty() && !keys.contains(f.toUpper()))
            keys << f.toUpper();
    // An equal list returns early, which keeps opened and closed groups as they are.
    if (keys == m_groupFields)
        return;
    // A column taken out of the grouping shows again.
    for (const QString &old : std::as_const(m_groupFields))
        if (!keys.contains(old))
            if (const int i = stateIndex(old); i >= 0)
                m_cols[static_cast<size_t>(i)].column.visible = true;
    m_groupFields = keys;
    m_proxy->setGroupFields(keys);
    // Grouped columns are hidden by the layout and not by their visible flag, so the layout has to
    // follow each change of m_groupFields.
    applyViewLayout();
    updateGroupPanel();
    Q_EMIT columnLayoutChanged();
}

void DataGrid::groupByColumn(const QString &field, int position)
{
    const QString key = field.toUpper();
    if (stateIndex(key) < 0)
        return;
    QStringList fields = m_groupFields;
    // A column already in the grouping is moved. With groups A, B, C, dropping A at position 2
    // first removes it, lowers the position to 1 and gives B, A, C.
    const qsizetype at = fields.indexOf(key);
    if (at >= 0) {
        fields.removeAt(at);
        if (position > at)
            --position; // the position counted the column's own old place
    }
    // -1, or a position past the end, appends.
    if (position < 0 || position > fields.size())
        position = static_cast<int>(fields.size());
    fields.insert(position, key);
    setGroupBy(fields);
}

void DataGrid::ungroupColumn(const QString &field, const QString &beforeField)
{
    const QString key = field.toUpper();
    if (!m_groupFields.contains(key))
        return;
    const int before = beforeField.isEmpty() ? -1 : stateIndex(beforeField);
    // The target must itself be on screen; if it is grouped, the column returns to its old place.
    if (before >= 0 && !isGrouped(beforeField.toUpper())) {
        // Into the band of the column it lands before.
        const int i = stateIndex(key);
        ColumnState c = m_cols[static_cast<size_t>(i)];
        c.column.band = m_cols[static_cast<size_t>(before)].column.band;
        m_cols.erase(m_cols.begin() + i);
        // The target is looked up again, because taking the column out may have shifted it by one.
        m_cols.insert(m_cols.begin() + stateIndex(beforeField), c);
        mapFields();
    }
    QStringList fields = m_groupFields;
    fields.removeAll(key);
    setGroupBy(fields);
}

void DataGrid::toggleGroup(int proxyRow)
{
    if (m_proxy->isGroupRow(proxyRow))
        m_proxy->setGroupExpanded(proxyRow, !m_proxy->isGroupExpanded(proxyRow));
}

void DataGrid::expandAllGroups()
{
    m_proxy->setAllGroupsExpanded(true);
}

void DataGrid::collapseAllGroups()
{
    m_proxy->setAllGroupsExpanded(false);
}

void DataGrid::setGroupPanelVisible(bool on)
{
    // Captions can be dragged out of the header only while the panel is there to receive them.
    m_groupPanel->setVisible(on);
    for (FilterHeader *h : m_headers)
        h->setDragOutEnabled(on);
    updateGroupPanel();
}

bool DataGrid::isGroupPanelVisible() const
{
    // isHidden() reports what was set, so the answer is right before the window has been shown,
    // when isVisible() would still be false.
    return !m_groupPanel->isHidden();
}

void DataGrid::updateGroupPanel()
{
    QList<QPair<QString, QString>> items;
    for (const QString &key : std::as_const(m_groupFields)) {
        const int i = stateIndex(key);
        if (i < 0)
            continue;
        const Column &c = m_cols[static_cast<size_t>(i)].column;
        items.append({c.field, shownCaption(c, dataset())});
    }
    m_groupPanel->setItems(items);
}

void DataGrid::onSectionDragged(int band, int logical, const QPoint &globalPos, bool released)
{
    Q_UNUSED(band);
    if (!isGroupPanelVisible() || !m_groupingEnabled)
        return;
    const bool over = m_groupPanel->containsGlobal(globalPos);
    // This runs again and again during a drag; the highlight follows the pointer and goes out on
    // release.
    m_groupPanel->setHighlighted(over && !released);
    const ColumnState *c = stateOfLogical(logical);
    // Nothing is grouped until the button is released over the panel on a column that has
    // settings.
    if (!released || !over || !c)
        return;
    groupByColumn(c->column.field, m_groupPanel->insertPosition(m_groupPanel->mapFromGlobal(globalPos)));
}

void DataGrid::onGroupButtonReleased(const QString &field, const QPoint &globalPos)
{
    // Releasing inside the panel changes the order of the groups; elsewhere the column leaves the
    // grouping.
    if (m_groupPanel->containsGlobal(globalPos)) {
        groupByColumn(field, m_groupPanel->insertPosition(m_groupPanel->mapFromGlobal(globalPos)));
        return;
    }
    // Dropped on the captions: the column goes back before the caption under the pointer
    // (after a band's last one past its end); anywhere else: back to its own place.
    for (int b = 0; b < 3; ++b) {
        FilterHeader *h = m_headers[static_cast<size_t>(b)];
        if (m_views[static_cast<size_t>(b)]->isHidden())
            continue;
        const QPoint local = h->mapFromGlobal(globalPos);
        if (!h->rect().contains(local))
            continue;
        const int target = h->logicalIndexAt(local.x());
        if (const ColumnState *c = stateOfLogical(target)) {
            ungroupColumn(field, c->column.field);
            return;
        }
        // Past the band's last caption: after it, in this band.
        const QString key = field.toUpper();
        const int i = stateIndex(key);
        if (i >= 0) {
            ColumnState moved = m_cols[static_cast<size_t>(i)];
            moved.column.band = GridBand(b);
            m_cols.erase(m_cols.begin() + i);
            // Starts at the end of the list for a band without columns; otherwise it becomes the
            // position after the band's last column.
            size_t end = m_cols.size();
            for (size_t k = 0; k < m_cols.size(); ++k)
                if (bandIndex(m_cols[k].column.band) == b)
                    end = k + 1;
            m_cols.insert(m_cols.begin() + static_cast<qsizetype>(qMin(end, m_cols.size())), moved);
            mapFields();
        }
        // The place and band are already set, so no target field is passed and setGroupBy() shows
        // the column there.
        ungroupColumn(field);
        return;
    }
    ungroupColumn(field);
}

void DataGrid::setSortingEnabled(bool on)
{
    if (!on)
        clearSort();
    m_sortingEnabled = on;
    for (FilterHeader *h : m_headers) {
        h->setSectionsClickable(on);
        h->setSortIndicatorShown(on);
    }
}

void DataGrid::setGroupingEnabled(bool on)
{
    if (!on) {
        // The grouping must be cleared before the flag goes down, since setGroupBy() does nothing
        // once grouping is off.
        setGroupBy(QStringList());
        setGroupPanelVisible(false);
    }
    m_groupingEnabled = on;
}

void DataGrid::setFilterRowEnabled(bool on)
{
    // Clearing the filter first shows all rows again; with the row gone, the user could no longer
    // see or remove it.
    if (!on)
        clearFilter();
    m_filterRowEnabled = on;
    for (FilterHeader *h : m_headers)
        h->setStripVisible(on);
    for (GridView *v : m_views)
        v->refreshGeometry(); // the header's height changed
}

// ---- footers ----

void DataGrid::invalidateFooters()
{
    // Marks the texts as outdated only; they are computed when a footer is painted, measured or
    // asked for, so many changes in a row cost one calculation.
    m_footersDirty = true;
    // Sums kept apart per currency take a line each: the rows' height may change.
    const bool split = std::any_of(m_cols.begin(), m_cols.end(), [](const ColumnState &c) {
        return c.column.footer == Footer::Sum && !c.column.sumPer.isEmpty();
    });
    for (FooterRow *f : m_footers) {
        if (split)
            f->updateGeometry();
        f->update();
    }
}

int DataGrid::footerLines() const
{
    // Computed first if needed, because the size hint may ask before anything is painted.
    if (m_footersDirty)
        computeFooters();
    int lines = 1;
    for (const QString &text : std::as_const(m_footerTexts))
        lines = std::max(lines, static_cast<int>(text.count(u"; "_s)) + 1);
    return lines;
}

void DataGrid::computeFooters() const
{
    m_footerTexts.clear();
    for (const ColumnState &c : m_cols) {
        // Columns the dataset does not have get no footer.
        if (c.column.footer == Footer::None || c.logical < 0)
            continue;
        QString text;
        // A sum over part of the rows would look final, so a note stands in its place until
        // loading ends; fetchFinished then marks the footers outdated.
        if (m_proxy->isLoading()) {
            text = kStillReading;
        } else if (c.column.footer == Footer::Count) {
            const int n = m_proxy->dataRowCount();
            text =
                c.column.footerFormat.isEmpty() ? QString::number(n) : formatNumber(n, c.column.footerFormat);
        } else {
            text = m_proxy->summaryText(c.logical, Footer::Sum, c.column.footerFormat);
        }
        // Keyed by logical column, the number the footer's painting works with.
        m_footerTexts.insert(c.logical, text);
    }
    m_footersDirty = false;
}

QString DataGrid::footerTextOfLogical(int logical) const
{
    if (m_footersDirty)
        computeFooters();
    return m_footerTexts.value(logical);
}

QString DataGrid::footerText(const QString &field) const
{
    const int l = logicalOf(field);
    return l >= 0 ? footerTextOfLogical(l) : QString();
}

Qt::Alignment DataGrid::footerAlignment(int logical) const
{
    const ColumnState *c = stateOfLogical(logical);
    const Qt::Alignment a = c ? (c->column.alignment & Qt::AlignHorizontal_Mask) : Qt::Alignment();
    // The column's own horizontal alignment wins. Without one, sums stand on the right and
    // anything else on the left.
    if (a)
        return a;
    return c && c->column.footer == Footer::Sum ? Qt::AlignRight : Qt::AlignLeft;
}

void DataGrid::updateFooterVisibility()
{
    // One column with a footer gives all shown bands a footer row, so their lists keep the same
    // height.
    const bool any = std::any_of(m_cols.begin(), m_cols.end(),
                                 [](const ColumnState &c) { return c.column.footer != Footer::None; });
    for (int b = 0; b < 3; ++b)
        m_footers[static_cast<size_t>(b)]->setVisible(any && !m_views[static_cast<size_t>(b)]->isHidden());
}

int DataGrid::textOrigin(const QWidget *w) const
{
    const GridView *first = viewOf(Band::Left)->isHidden() ? viewOf(Band::Middle) : viewOf(Band::Left);
    // The distance from the given widget to the left edge of the first shown band. With a left
    // band 120 wide this is 0 for that band and -120 for the middle one, so text drawn there from
    // this origin continues across the border.
    return first->viewport()->mapTo(this, QPoint()).x() - w->mapTo(this, QPoint()).x();
}

// ---- layout ----

QByteArray DataGrid::saveLayout() const
{
    QJsonArray cols;
    // The array's order is the column order, so positions need no entry of their own.
    for (const ColumnState &c : m_cols)
        cols.append(QJsonObject{
            {u"field"_s, c.column.field}, {u"visible"_s, c.column.visible}, {u"width"_s, c.column.width}});
    QJsonObject root{{u"kind"_s, layoutKind()}, {u"version"_s, kLayoutVersion}, {u"columns"_s, cols}};
    if (!m_groupFields.isEmpty()) {
        QJsonArray groups;
        for (const QString &key : m_groupFields)
            if (const int i = stateIndex(key); i >= 0)
                groups.append(m_cols[static_cast<size_t>(i)].column.field);
        root.insert(u"groups"_s, groups);
    }
    // A sort field without a column is not saved, as restoreLayout() would refuse the whole layout
    // over it.
    if (const int i = stateIndex(m_sortField); i >= 0 && !m_sortField.isEmpty())
        root.insert(u"sort"_s,
                    QJsonObject{{u"field"_s, m_cols[static_cast<size_t>(i)].column.field},
                                {u"order"_s, m_sortOrder == Qt::DescendingOrder ? u"desc"_s : u"asc"_s}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool DataGrid::restoreLayout(const QByteArray &data)
{
    if (data.size() > kMaxLayoutBytes)
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    // A missing version reads as -1 and is refused as well.
    if (root.value(u"kind"_s).toString() != layoutKind() ||
        root.value(u"version"_s).toInt(-1) != kLayoutVersion)
        return false;
    const QJsonValue colsValue = root.value(u"columns"_s);
    if (!colsValue.isArray())
        return false;

    // Check everything first: a layout is applied whole or not at all.
    struct Entry
    {
        // Holds a checked entry until the whole document has passed; until then no member is
        // changed.
        int state;
        bool visible;
        int width;
    };
    std::vector<Entry> entries;
    QSet<int> seen;
    for (const QJsonValue &v : colsValue.toArray()) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        const QJsonValue field = o.value(u"field"_s);
        const QJsonValue visible = o.value(u"visible"_s);
        const QJsonValue width = o.value(u"width"_s);
        if (!field.isString() || !visible.isBool() || !width.isDouble())
            return false;
        const int i = stateIndex(field.toString());
        const double w = width.toDouble();
        // A column named twice is refused too, because it would end up twice in m_cols.
        if (i < 0 || seen.contains(i) || !(w >= kMinWidth && w <= kMaxWidth))
            return false; // a column this grid no longer has, or nonsense
        seen.insert(i);
        entries.push_back({i, visible.toBool(), static_cast<int>(w)});
    }
    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    const QJsonValue sort = root.value(u"sort"_s);
    // A layout without a sort is valid and means unsorted; one with a broken sort is refused as a
    // whole.
    if (!sort.isUndefined() && !sort.isNull()) {
        if (!sort.isObject())
            return false;
        const QJsonObject s = sort.toObject();
        const QString order = s.value(u"order"_s).toString();
        const int i = stateIndex(s.value(u"field"_s).toString());
        if (i < 0 || (order != u"asc"_s && order != u"desc"_s))
            return false;
        sortField = m_cols[static_cast<size_t>(i)].column.field;
        sortOrder = order == u"desc"_s ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    QStringList groups;
    const QJsonValue groupsValue = root.value(u"groups"_s);
    if (!groupsValue.isUndefined() && !groupsValue.isNull()) {
        if (!groupsValue.isArray())
            return false;
        for (const QJsonValue &g : groupsValue.toArray()) {
            const int i = stateIndex(g.toString());
            if (!g.isString() || i < 0)
                return false;
            groups << m_cols[static_cast<size_t>(i)].column.field;
        }
    }

    // The saved order leads and the remaining columns follow: with a design of A, B, C and a saved
    // C, A the result is C, A, B.
    std::vector<ColumnState> cols;
    cols.reserve(m_cols.size());
    for (const Entry &e : entries) {
        ColumnState c = m_cols[static_cast<size_t>(e.state)];
        c.column.visible = e.visible;
        c.column.width = e.width;
        cols.push_back(c);
    }
    // Columns added to the design since the layout was saved keep their design settings.
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (!seen.contains(static_cast<int>(i)))
            cols.push_back(m_cols[i]);
    m_cols = std::move(cols);
    // The mapping must fit the new order before the layout, the sort and the groups use it.
    mapFields();
    applyViewLayout();
    if (sortField.isEmpty())
        clearSort();
    else
        sortBy(sortField, sortOrder);
    // A layout without groups passes an empty list, which ends any grouping in force.
    if (m_groupingEnabled)
        setGroupBy(groups);
    Q_EMIT columnLayoutChanged();
    return true;
}

bool DataGrid::saveLayoutFile(const QString &path) const
{
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the earlier
    // layout in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(saveLayout());
    return f.commit();
}

bool DataGrid::restoreLayoutFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // One byte more than allowed is read, so a file that is too large shows by its size without
    // being loaded whole.
    const QByteArray data = f.read(kMaxLayoutBytes + 1);
    return restoreLayout(data);
}

void DataGrid::restoreLayoutFromSettings(const QString &name)
{
    if (Keyboard::shiftHeld())
        return; // Shift while a window opens shows the design layout
    // The result is ignored on purpose: without a stored file, or with one that is refused, the
    // design layout stays.
    restoreLayoutFile(ProgramFolder::settingsFolder() + u'/' + name);
}

void DataGrid::storeLayoutToSettings(const QString &name) const
{
    // With Shift held the stored layout is not overwritten, so a look at the design layout need
    // not replace the user's own.
    if (Keyboard::shiftHeld())
        return;
    const QString folder = ProgramFolder::settingsFolder();
    QDir().mkpath(folder);
    saveLayoutFile(folder + u'/' + name); // a read-only program folder is no error
}

// ---- export ----

bool DataGrid::exportToXlsx(const QString &path, QString *error)
{
    QString localError;
    // Gives the rest of the method one place to write to, whether or not the caller wants the
    // text.
    QString &err = error ? *error : localError;
    err.clear();
    // Unread rows and a filter still waiting for its timer are dealt with first, so the file
    // matches the list the user asked for.
    readAllRows();
    if (m_filterTimer.isActive())
        applyFiltersNow();
    QList<int> columns;
    QStringList headers;
    QList<int> decimals;
    // Columns go out in screen order; hidden and grouped ones are left out, and so are those
    // missing from the dataset.
    for (const QString &field : visibleColumnsInOrder()) {
        const int l = logicalOf(field);
        const int i = stateIndex(field);
        if (l < 0 || i < 0)
            continue;
        const Column &c = m_cols[static_cast<size_t>(i)].column;
        columns << l;
        headers << (shownCaption(c, dataset()));
        decimals << shownDecimals(c);
    }
    // Group headers carry their text in the first exported column; every group is written open.
    m_proxy->setGroupTextField(columns.isEmpty() ? QString() : m_proxy->fieldOf(columns.first()));
    // The closed groups and the current row are remembered, because opening the groups for the
    // export changes the grid itself.
    const QSet<QString> closed = m_proxy->collapsedGroups();
    const int current = currentSourceRow();
    m_proxy->setCollapsedGroups({});
    const int rows = m_proxy->rowCount();
    std::unique_ptr<Progress> progress;
    // Smaller exports pass a null progress pointer.
    if (rows >= kProgressRows)
        progress = Dialogs::instance().progress(this, u"Excel'e aktarılıyor..."_s, rows);
    const bool ok = exportModelToXlsx(m_proxy, columns, headers, path, progress.get(), &err, decimals);
    // Restored whether or not the export succeeded. Closing the groups again changes the rows, so
    // the current one is set afresh.
    if (!closed.isEmpty()) {
        m_proxy->setCollapsedGroups(closed);
        if (current >= 0)
            setCurrentSourceRow(current);
    }
    return ok;
}

QString DataGrid::exportName() const
{
    QString name = m_exportName.isEmpty() ? window()->windowTitle() : m_exportName;
    // A file name: no folder separators or characters other systems refuse.
    static const QRegularExpression refused(uR"([/\\:*?"<>|]+)"_s);
    // A run of refused characters becomes one dash: "A/B: C" gives "A-B- C".
    name = name.replace(refused, u"-"_s).simplified();
    return name.isEmpty() ? u"Liste"_s : name;
}

void DataGrid::exportToExcel()
{
    // Shared by all grids while the program runs, so the next export starts in the folder used
    // last.
    static QString lastFolder;
    if (lastFolder.isEmpty())
        lastFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The list's name in the folder: a bare folder would be offered as the file's name.
    const QString path = Dialogs::instance().saveFileName(this, u"Excel'e Aktar"_s,
                                                          lastFolder + u'/' + exportName() + u".xlsx"_s,
                                                          u"Microsoft Excel Belgesi (*.xlsx)|*.xlsx"_s, u"xlsx"_s);
    if (path.isEmpty())
        return;
    lastFolder = QFileInfo(path).absolutePath();
    QString error;
    // A failure without a text is passed over without a message.
    if (!exportToXlsx(path, &error) && !error.isEmpty())
        Dialogs::instance().message(this, u"Uyarı"_s, error, Icon::Warning);
}

void DataGrid::refreshDisplay()
{
    // Needed when something the column formats read has changed, such as the number of decimals,
    // while the data has not; the model sends no signal of its own then.
    m_proxy->refreshTexts();
    invalidateFooters();
}

} // namespace kv::ui
