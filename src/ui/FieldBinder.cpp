/*
 * Ties form editors to the fields of a dataset's current row and supplies the date, number and
 * phone editors and the Turkish parsers they use. Values go from the dataset through load() into
 * the widgets, and come back through commit() or a widget's signal into write(), which alone
 * changes the dataset. The binder sets m_loading while it fills widgets, so that their change
 * signals are not taken for user input. Typing not yet written is told by the modified flag of the
 * line edits and memos, and by Binding::dirty for spin and time editors. Leaving an editor or
 * pressing Enter normally commits it, so code that acts while an editor still has the focus has to
 * call commit() first.
 */
#include "ui/FieldBinder.h"

#include "data/Dataset.h"
#include "data/DisplayStyles.h"
#include "fb/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"
#include "ui/Regional.h"
#include "ui/TimeTyping.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QWidgetAction>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant &v)
{
    // Kept apart from the floating types so that sameValue() can compare large 64-bit keys
    // exactly; as doubles, neighbours above 2^53 would look equal.
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Null, invalid and empty text all mean "no value" to an editor.
bool isBlank(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// Equality as an editor sees it: numbers by value whatever their type, blank equals blank.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool blankA = isBlank(a), blankB = isBlank(b);
    // From here on one blank side decides: two blanks are equal, while a blank and a 0 are not.
    if (blankA || blankB)
        return blankA && blankB;
    if (isNumeric(a) && isNumeric(b)) {
        if (isIntegral(a) && isIntegral(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (a.typeId() == b.typeId())
        return a == b;
    // Mixed types fall back to their text, so the string "5" equals the integer 5.
    return a.toString() == b.toString();
}

// ASCII digits only. Empty text passes too, so the caller has to check the length as well.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "1.234.567": first group 1-3 digits not starting with 0, then groups of exactly three.
bool isThousandsGrouped(const QString &s)
{
    const QStringList groups = s.split(u'.');
    if (groups.size() < 2)
        return false;
    const QString &first = groups.first();
    if (first.isEmpty() || first.size() > 3 || first.startsWith(u'0'))
        return false;
    // Only lengths are checked here; parseTurkishNumber() has already refused characters other
    // than digits, dots and commas.
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3)
            return false;
    return true;
}

// The caption the user sees for an editor: its accessible name, else its label in
// a form layout or the label whose buddy it is; without mnemonics or a trailing ':'.
QString captionOf(QWidget *w)
{
    // The accessible name wins, then the first form layout that has a label for the widget, then
    // the first buddy label in the same window. Empty when none is found, which notTakenMessage()
    // allows for.
    QString text = w->accessibleName();
    if (text.isEmpty()) {
        const QWidget *top = w->window();
        for (const QFormLayout *form : top->findChildren<QFormLayout *>())
            if (const auto *label = qobject_cast<const QLabel *>(form->labelForField(w))) {
                text = label->text();
                break;
            }
        if (text.isEmpty())
            for (const QLabel *label : top->findChildren<QLabel *>())
                if (label->buddy() == w) {
                    text = label->text();
                    break;
                }
    }
    text.remove(u'&');
    text = text.trimmed();
    // A loop, because a space may stand before the colon or the colon may be doubled: "Ad : "
    // becomes "Ad".
    while (text.endsWith(u':'))
        text = text.chopped(1).trimmed();
    return text;
}

QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 11; x += 3)
            p.fillRect(x, y, 2, 1, QColor(60, 60, 60));
    return QIcon(pm);
}

// Lookups longer than this are not measured item by item for the box's width.
constexpr int kMeasuredLookupRows = 1000;

} // namespace

// Refills the box from the lookup: the first shown field is the item's text, the key field its
// data, and further shown fields become columns of the popup. The box is emptied first, so an
// inactive lookup or a missing field leaves it empty rather than stale. Clearing and filling move
// the current index, so the caller has to select the right item again afterwards, as
// loadLookupItems() does.
void fillLookupCombo(QComboBox *combo, kv::Dataset *lookup, const QString &keyField,
                     const QStringList &shownFields)
{
    combo->clear();
    if (!lookup || !lookup->isActive() || shownFields.isEmpty())
        return;
    const int key = lookup->fieldIndex(keyField);
    QList<int> shown;
    for (const QString &f : shownFields)
        shown << lookup->fieldIndex(f);
    if (key < 0 || shown.contains(-1))
        return;
    // The box's default model is a QStandardItemModel. With another model the cast gives null, and
    // the items are added one by one with the first shown field only.
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    const int rows = lookup->rowCount();
    // A long list (every customer, say): measuring each item's width for the box's size
    // costs more than the layout gains from it.
    if (rows > kMeasuredLookupRows) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(qMax(combo->minimumContentsLength(), 20));
        if (auto *list = qobject_cast<QListView *>(combo->view()))
            list->setUniformItemSizes(true);
    }
    if (!model) {
        for (int r = 0; r < rows; ++r)
            combo->addItem(lookup->valueAt(r, shown.first()).toString(), lookup->valueAt(r, key));
        return;
    }
    // The items go in at once: one insertion for the box to follow instead of one per row.
    QList<QStandardItem *> items;
    items.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        auto *item = new QStandardItem(lookup->valueAt(r, shown.first()).toString());
        // Qt::UserRole is the role QComboBox::itemData() reads by default, which is how load() and
        // the activated handlers get the key back.
        item->setData(lookup->valueAt(r, key), Qt::UserRole);
        items << item;
    }
    model->invisibleRootItem()->appendRows(items);
    // Column 0 already holds the items with the keys; setItem() widens the model as needed for
    // columns 1 and up.
    for (int r = 0; r < rows; ++r)
        for (qsizetype c = 1; c < shown.size(); ++c)
            model->setItem(r, static_cast<int>(c), new QStandardItem(lookup->valueAt(r, shown.at(c)).toString()));
    if (shown.size() < 2)
        return;
    // On a refill the table made the first time is found again and reused, so only the sizes below
    // are worked out anew.
    auto *table = qobject_cast<QTableView *>(combo->view());
    if (!table) {
        table = new QTableView(combo);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setShowGrid(false);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setWordWrap(false);
        combo->setView(table);
    }
    // Has to follow the filling, since the sizes come from the contents. The popup would otherwise
    // be only as wide as the box and cut off the extra columns.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < model->columnCount(); ++c)
        width += table->columnWidth(c);
    table->setMinimumWidth(width);
}

QString notTakenMessage(const QString &caption, const QString &text, const QString &expected)
{
    // The two-argument arg() replaces both places in one pass, so a "%2" typed by the user stays
    // as typed. With caption "Tutar", text "abc" and expected "bir sayı" the result is "Tutar:
    // 'abc' bir sayı değil."
    const QString why = u"'%1' %2 değil."_s.arg(text.trimmed(), expected);
    return caption.isEmpty() ? why : caption + u": "_s + why;
}

// Blank text is a valid "no value": null with *ok true. Text that is not a number gives null with
// *ok false, so callers must look at *ok and not at the result alone. "1.234,5" gives 1234.5,
// "1.234" gives 1234 and "1.5" gives 1.5.
QVariant parseTurkishNumber(const QString &text, bool *ok, const QString &currency)
{
    *ok = false;
    QString s = text;
    if (!currency.isEmpty())
        s.remove(currency, Qt::CaseInsensitive);
    // Spaces go wherever they stand, also inside the number: "1 234,5" is read as 1234.5.
    s.removeIf([](QChar c) { return c.isSpace(); });
    if (s.isEmpty()) {
        *ok = true;
        return {};
    }
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u',')
            return {};

    QString intPart, fraction;
    const qsizetype comma = s.indexOf(u',');
    // A comma settles the meaning: it is the decimal separator, so dots may stand only before it
    // and only as proper thousands groups. "1.234,5" passes; "12.34,5" and "1,234.5" are refused.
    if (comma >= 0) {
        if (s.indexOf(u',', comma + 1) >= 0)
            return {};
        intPart = s.left(comma);
        fraction = s.mid(comma + 1);
        if (fraction.contains(u'.'))
            return {};
        if (intPart.contains(u'.')) {
            if (!isThousandsGrouped(intPart))
                return {};
            intPart.remove(u'.');
        }
    } else if (!s.contains(u'.')) {
        intPart = s;
    } else if (isThousandsGrouped(s)) {
        // Without a comma, dots that fit thousands grouping are taken as such, so "1.234" is 1234
        // and not 1.234. This test has to come before the single-dot case below.
        intPart = s;
        intPart.remove(u'.');
    } else if (s.count(u'.') == 1) {
        // A single dot that cannot be grouping is a decimal point: "12.34", "0.123" (a group may
        // not start with 0) and "1234.567" (first group too long).
        const qsizetype dot = s.indexOf(u'.');
        intPart = s.left(dot);
        fraction = s.mid(dot + 1);
    } else {
        return {};
    }
    // Refuses a lone sign, comma or dot. One missing side is fine and counts as 0: ",5" is 0.5 and
    // "5," is 5.
    if (intPart.isEmpty() && fraction.isEmpty())
        return {};
    const QString plain =
        (intPart.isEmpty() ? u"0"_s : intPart) + u'.' + (fraction.isEmpty() ? u"0"_s : fraction);
    bool converted = false;
    const double value = plain.toDouble(&converted); // C locale
    if (!converted)
        return {};
    *ok = true;
    return negative ? -value : value;
}

// Follows the *ok convention of parseTurkishNumber(): blank is a valid null, anything unreadable
// is null with *ok false. Day comes first: "05032024", "050324", "5.3.2024" and "5/3/24" all give
// 5 March 2024.
QVariant parseTurkishDate(const QString &text, bool *ok)
{
    *ok = false;
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        *ok = true;
        return {};
    }
    int day = 0, month = 0, year = 0;
    bool twoDigitYear = false;
    // The year may be left out, but when present has two or four digits; "5.3.024" does not match.
    // The two separators need not be the same.
    static const QRegularExpression separated(u"^(\\d{1,2})[./-](\\d{1,2})(?:[./-](\\d{2}|\\d{4}))?$"_s);
    if (allDigits(s) && (s.size() == 8 || s.size() == 6)) {
        day = s.left(2).toInt();
        month = s.mid(2, 2).toInt();
        year = s.mid(4).toInt();
        twoDigitYear = s.size() == 6;
    } else if (const QRegularExpressionMatch m = separated.match(s); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        if (m.captured(3).isEmpty()) {
            // "5.3" means 5 March of the current year.
            year = QDate::currentDate().year();
        } else {
            year = m.captured(3).toInt();
            twoDigitYear = m.captured(3).size() == 2;
        }
    } else {
        return {};
    }
    // There is no pivot to the previous century: "99" becomes 2099. An older date needs its four
    // digits.
    if (twoDigitYear)
        year += 2000;
    // The patterns check only the shape; the calendar is checked here, so "31.02.2024" is refused
    // instead of rolling into March.
    const QDate d(year, month, day);
    if (!d.isValid())
        return {};
    *ok = true;
    return d;
}

// ---------------------------------------------------------------- DateEdit

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(u"gg.aa.yyyy"_s);
    m_calendarAction = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(u"Takvim"_s);
    connect(m_calendarAction, &QAction::triggered, this, &DateEdit::showCalendar);
    // editingFinished may follow a commit that focusOutEvent() has already made. That is harmless,
    // because render() has cleared the modified flag by then and commit() returns at once.
    connect(this, &QLineEdit::editingFinished, this, &DateEdit::commit);
}

// Sets the value from the program's side and emits nothing. Values other than a date or a
// date-time, text included, show as blank.
void DateEdit::setValue(const QVariant &value)
{
    QVariant v;
    if (value.typeId() == QMetaType::QDateTime)
        v = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        v = value.toDate();
    // Typing in progress is kept when the stored value did not change under it.
    if (sameValue(v, m_value) && isModified())
        return;
    m_value = v;
    render();
}

// setText() also clears QLineEdit's modified flag, so after rendering the editor counts as having
// no pending input. commit() and setValue() rely on this.
void DateEdit::render()
{
    setText(formatDate(m_value));
}

// The one path for changes by the user: typing, calendar and keys. It renders even when the value
// is the same, so that "5.3.24" typed over that very date still takes the standard form; the
// signal goes out only for a real change.
void DateEdit::userSet(const QVariant &value)
{
    const bool changed = !sameValue(value, m_value);
    m_value = value;
    render();
    if (changed)
        Q_EMIT valueEdited(m_value);
}

// Returns false when the text is no date; the last accepted value is then shown again and nothing
// is emitted. Unmodified text counts as success.
bool DateEdit::commit()
{
    if (!isModified())
        return true;
    bool ok = false;
    const QVariant v = parseTurkishDate(text(), &ok);
    if (!ok) {
        render();
        return false;
    }
    userSet(v);
    return true;
}

void DateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    // Takes over what was typed so far, so the calendar opens on that date; picking a day would
    // otherwise overwrite the typing unread.
    commit();
    QMenu menu(this);
    auto *calendar = new QCalendarWidget(&menu);
    calendar->setLocale(locale());
    calendar->setSelectedDate(m_value.isNull() ? QDate::currentDate() : m_value.toDate());
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    // The menu is a local object that exec() keeps open, and it is also the connection's context,
    // so the captured reference does not outlive it.
    connect(calendar, &QCalendarWidget::clicked, &menu, [this, &menu](QDate d) {
        menu.close();
        userSet(d);
    });
    // clicked covers the single click, activated the Enter key and the double click. Should both
    // arrive for one pick, the second userSet() finds the same date and emits nothing.
    connect(calendar, &QCalendarWidget::activated, &menu, [this, &menu](QDate d) {
        menu.close();
        userSet(d);
    });
    menu.exec(mapToGlobal(QPoint(0, height())));
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        const bool alt = event->modifiers() & Qt::AltModifier;
        if (event->key() == Qt::Key_F4 || (alt && event->key() == Qt::Key_Down)) {
            showCalendar();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            // Delete clears the whole date rather than one character, and drops typing in progress
            // with it.
            userSet(QVariant());
            return;
        }
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            // Typed text is read first, so that the step starts from the date on the screen.
            commit();
            const QDate base = m_value.isNull() ? QDate::currentDate() : m_value.toDate();
            // On an empty editor the first press only fills in today; later ones move by a day,
            // across month ends too: Up on 31.01 gives 01.02.
            userSet(m_value.isNull() ? base : base.addDays(event->key() == Qt::Key_Up ? 1 : -1));
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    // A context menu takes the focus only for a moment; typing goes on after it.
    if (event->reason() != Qt::PopupFocusReason)
        commit();
    QLineEdit::focusOutEvent(event);
}

void DateEdit::changeEvent(QEvent *event)
{
    // setReadOnly() sends this event, so the calendar button follows the read-only state without a
    // setter of its own.
    if (event->type() == QEvent::ReadOnlyChange)
        m_calendarAction->setEnabled(!isReadOnly());
    QLineEdit::changeEvent(event);
}

// ---------------------------------------------------------------- NumberEdit

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, &NumberEdit::commit);
}

// Only the pointer is kept, so the style has to live as long as the editor uses it. Null means
// default formatting and no currency to strip. The text is rendered anew from the stored value,
// which replaces uncommitted typing.
void NumberEdit::setNumberStyle(const kv::NumberStyle *style)
{
    m_style = style;
    render();
}

// Numbers of any type are held as double, and text is read by the Turkish rules, so a stored
// "1.234" shows as 1234. Text that does not parse, and other types, show as blank.
void NumberEdit::setValue(const QVariant &value)
{
    QVariant v;
    if (isNumeric(value)) {
        v = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        v = parseTurkishNumber(value.toString(), &ok);
    }
    // The dataset reports the row changed after other editors' writes as well; the same value
    // coming in again must not wipe half-typed text.
    if (sameValue(v, m_value) && isModified())
        return;
    m_value = v;
    render();
}

// Shows the value in one of two forms when a style is set: the edit form while the editor has the
// focus, the display form otherwise. Like DateEdit::render() it clears the modified flag.
void NumberEdit::render()
{
    setAlignment(m_style ? m_style->alignment : (Qt::AlignRight | Qt::AlignVCenter));
    if (isBlank(m_value)) {
        setText({});
        return;
    }
    const double d = m_value.toDouble();
    if (!m_style)
        setText(kv::formatNumber(d, {}));
    else if (m_editing)
        setText(
            m_style->edit(d).trimmed()); // the patterns pad with a space that only gets in the way of typing
    else
        setText(m_style->display(d));
}

// Reads the text with the style's currency removed. On failure it restores the old value, returns
// false and queues a warning that quotes what was typed.
bool NumberEdit::commit()
{
    if (!isModified())
        return true;
    bool ok = false;
    const QString typed = text();
    const QVariant v = parseTurkishNumber(typed, &ok, m_style ? m_style->currency : QString());
    if (!ok) {
        // Restoring first clears the modified flag, so the editingFinished that may follow does
        // not raise a second warning. The typed text was copied above because this overwrites it.
        render();
        // Shown after the focus change or key press that got here has finished.
        QMetaObject::invokeMethod(
            this,
            [this, typed] {
                Dialogs::instance().message(window(), u"Uyarı"_s,
                                            notTakenMessage(captionOf(this), typed, u"bir sayı"_s),
                                            Icon::Warning);
            },
            Qt::QueuedConnection);
        return false;
    }
    // Has to be worked out before m_value takes the new value.
    const bool changed = !sameValue(v, m_value);
    m_value = v;
    render();
    if (changed)
        Q_EMIT valueEdited(m_value);
    return true;
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    // After a context menu the focus returns with m_editing still true, because focusOutEvent()
    // ignores popups. Rendering again then would throw away the text being typed.
    if (!m_editing) {
        m_editing = true;
        render();
    }
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        // The order matters: commit() reads the text, and only then may render() replace it with
        // the display form.
        commit();
        m_editing = false;
        render();
    }
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- PhoneEdit

PhoneEdit::PhoneEdit(QWidget *parent) : QLineEdit(parent)
{
    // Qt masks: 0 = optional digit, 9 = required digit.
    setInputMask(u"(000)999-9999;_"_s);
    connect(this, &QLineEdit::editingFinished, this, &PhoneEdit::commit);
}

void PhoneEdit::setValue(const QVariant &value)
{
    const QVariant v = isBlank(value) ? QVariant() : QVariant(value.toString());
    if (sameValue(v, m_value) && isModified())
        return;
    m_value = v;
    render();
}

// Text already in the mask's layout goes in unchanged; other spellings are reduced to their digits
// and laid out again. "0 212 555 12 34" has 11 digits, loses the leading 0 and appears as
// "(212)555-1234"; "5551234" appears as "()555-1234".
void PhoneEdit::render()
{
    const QString s = m_value.toString();
    static const QRegularExpression layout(u"^\\(\\d{0,3}\\)\\d{3}-\\d{4}$"_s);
    if (s.isEmpty() || layout.match(s).hasMatch()) {
        setText(s);
        return;
    }
    QString digits = s;
    digits.removeIf([](QChar c) { return !(c.isDigit() && c.unicode() < 128); });
    if (digits.size() == 11 && digits.startsWith(u'0'))
        digits.remove(0, 1); // trunk prefix
    // The mask puts in the brackets and the dash itself. Seven digits need "()" in front, or the
    // first three would land in the area code.
    if (digits.size() == 10)
        setText(digits);
    else if (digits.size() == 7)
        setText(u"()"_s + digits.left(3) + u'-' + digits.mid(3));
    else
        setText(s); // the mask keeps what fits
}

// *complete tells whether the result may be stored: true for an empty mask, which yields null, and
// for text with all required digits. The area code is optional, so "()555-1234" is complete.
QVariant PhoneEdit::typedValue(bool *complete) const
{
    const QString t = text();
    if (!std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        *complete = true;
        return {}; // the bare "()-" of an empty mask
    }
    *complete = hasAcceptableInput();
    return t;
}

bool PhoneEdit::commit()
{
    if (!isModified())
        return true;
    bool complete = false;
    const QVariant v = typedValue(&complete);
    // A number cut short is not kept: the last value comes back with a beep, and the false result
    // tells the caller so.
    if (!complete) {
        QApplication::beep();
        render();
        return false;
    }
    const bool changed = !sameValue(v, m_value);
    m_value = v;
    render();
    if (changed)
        Q_EMIT valueEdited(m_value);
    return true;
}

void PhoneEdit::focusOutEvent(QFocusEvent *event)
{
    // An incomplete mask never sends editingFinished, so the focus change commits.
    if (event->reason() != Qt::PopupFocusReason)
        commit();
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- FieldBinder

namespace {
// The kind stands for the widget's class: load(), commit(), applyReadOnly() and hasPendingInput()
// static_cast on it without a check. A new kind needs a case in each of them, and each bind
// function has to pass the kind that fits its widget.
enum Kind
{
    Text,
    Memo,
    Date,
    Time,
    Spin,
    Number,
    Check,
    Combo,
    Lookup,
    Phone
};
// Check boxes are stored as these words. load() ticks the box only for exactly "True", so null and
// other spellings show as unticked.
const QString TrueText = u"True"_s;
const QString FalseText = u"False"_s;
} // namespace

// One editor and the field it shows. The signal handlers keep a raw pointer to it, so a binding
// stays at its address until the binder goes. The widget and the lookup are not owned: their
// QPointers turn null when those are deleted, and the methods check for that.
struct FieldBinder::Binding
{
    int kind = Text;
    QPointer<QWidget> widget;
    QString field;
    QPointer<kv::Dataset> lookup;
    QString keyField;
    QStringList shownFields;
    bool editable = false;
    bool coded = false;    // combo: items carry the stored code as data
    bool nullable = false; // spin: its minimum is no value
    bool dirty = false; // spin and time editors: changed by the user since the last load
};

// Moving to another row or resetting the rows reloads the editors, over typing if need be, so
// pending input should be committed before the row changes. A change within the current row is
// gentler and skips editors that hold unwritten input.
FieldBinder::FieldBinder(kv::Dataset *dataset, QObject *parent) : QObject(parent), m_ds(dataset)
{
    connect(dataset, &kv::Dataset::currentRowChanged, this, &FieldBinder::refresh);
    connect(dataset, &kv::Dataset::rowsReset, this, &FieldBinder::refresh);
    connect(dataset, &kv::Dataset::rowChanged, this, [this](int row) {
        if (!m_ds || row != m_ds->currentRow())
            return;
        // The same row changed (another editor's write, a post): typing in progress stays.
        for (const auto &b : m_bindings) {
            if (hasPendingInput(*b))
                continue;
            // Caught per editor, so one field that cannot be read does not keep the others from
            // being refreshed.
            try {
                load(*b);
            } catch (const fb::Error &e) {
                qWarning("%s", e.what());
            }
        }
    });
}

// Defined here, where Binding is a complete type; the unique_ptrs in m_bindings need that to
// delete it.
FieldBinder::~FieldBinder() = default;

// The reference stays valid when more bindings are added, because the vector holds pointers and
// moves only those.
FieldBinder::Binding &FieldBinder::add(int kind, QWidget *widget, const QString &field)
{
    auto b = std::make_unique<Binding>();
    b->kind = kind;
    b->widget = widget;
    b->field = field;
    m_bindings.push_back(std::move(b));
    return *m_bindings.back();
}

void FieldBinder::bindText(QLineEdit *edit, const QString &field)
{
    Binding *b = &add(Text, edit, field);
    connect(edit, &QLineEdit::editingFinished, this, [this, b] { commit(*b); });
    // As in the other bind functions, the new editor takes on the binder's current read-only state
    // and is then filled at once.
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindMemo(QPlainTextEdit *edit, const QString &field)
{
    Binding *b = &add(Memo, edit, field);
    edit->installEventFilter(this); // a memo has no editingFinished: its focus change commits
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindDate(DateEdit *edit, const QString &field)
{
    Binding *b = &add(Date, edit, field);
    // DateEdit parses and commits by itself and reports only accepted changes, so these go
    // straight to write(). Number and phone editors work the same way.
    connect(edit, &DateEdit::valueEdited, this, [this, b](const QVariant &v) { write(*b, v); });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindTime(QTimeEdit *edit, const QString &field)
{
    Binding *b = &add(Time, edit, field);
    edit->setDisplayFormat(timeFormat());
    acceptTypedTime(edit);
    // load() also changes the time; m_loading tells that apart from the user's change, which alone
    // may mark the binding dirty.
    connect(edit, &QTimeEdit::timeChanged, this, [this, b] {
        if (!m_loading)
            b->dirty = true;
    });
    connect(edit, &QTimeEdit::editingFinished, this, [this, b] { commit(*b); });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindSpin(QSpinBox *spin, const QString &field, bool nullable)
{
    Binding *b = &add(Spin, spin, field);
    b->nullable = nullable;
    if (nullable) {
        // One step below the real range stands for "no value": a box from 0 to 100 becomes -1 to
        // 100, and -1 shows as blank and is stored as null. Set the real range before binding, and
        // bind a box only once, since each call lowers the minimum again.
        spin->setMinimum(spin->minimum() - 1);
        spin->setSpecialValueText(u" "_s); // blank; an empty special text would mean none
        spin->installEventFilter(this);
    }
    connect(spin, &QSpinBox::valueChanged, this, [this, b] {
        if (!m_loading)
            b->dirty = true;
    });
    connect(spin, &QSpinBox::editingFinished, this, [this, b] { commit(*b); });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindNumber(NumberEdit *edit, const QString &field, const kv::NumberStyle *style)
{
    Binding *b = &add(Number, edit, field);
    edit->setNumberStyle(style);
    connect(edit, &NumberEdit::valueEdited, this, [this, b](const QVariant &v) { write(*b, v); });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindCheck(QCheckBox *box, const QString &field)
{
    Binding *b = &add(Check, box, field);
    // A check box has no read-only mode, so eventFilter() holds back its input instead.
    box->installEventFilter(this);
    connect(box, &QCheckBox::toggled, this, [this, b](bool on) {
        if (!m_loading)
            write(*b, on ? TrueText : FalseText);
    });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindCombo(QComboBox *combo, const QString &field, const QStringList &items, bool editable)
{
    Binding *b = &add(Combo, combo, field);
    b->editable = editable;
    {
        const QScopedValueRollback<bool> guard(m_loading, true);
        combo->clear();
        combo->setEditable(editable);
        combo->addItems(items);
    }
    combo->installEventFilter(this);
    // activated comes only from a choice by the user, not from setCurrentIndex(), so loading does
    // not write back.
    connect(combo, &QComboBox::activated, this, [this, b](int index) {
        if (auto *c = qobject_cast<QComboBox *>(b->widget.data()))
            write(*b, index >= 0 ? QVariant(c->itemText(index)) : QVariant());
    });
    // Free text takes this second way in. The line edit exists only because setEditable(true) was
    // called above.
    if (editable)
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, b] { commit(*b); });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindChoice(QComboBox *combo, const QString &field,
                             const QList<QPair<QString, QString>> &codesAndCaptions)
{
    Binding *b = &add(Combo, combo, field);
    // Makes load() look for the field's value among the item data and not among the captions.
    b->coded = true;
    {
        const QScopedValueRollback<bool> guard(m_loading, true);
        combo->clear();
        combo->setEditable(false);
        for (const auto &[code, caption] : codesAndCaptions)
            combo->addItem(caption, code);
    }
    combo->installEventFilter(this);
    connect(combo, &QComboBox::activated, this, [this, b](int index) {
        if (auto *c = qobject_cast<QComboBox *>(b->widget.data()))
            write(*b, index >= 0 ? c->itemData(index) : QVariant());
    });
    applyReadOnly(*b);
    load(*b);
}

void FieldBinder::bindLookup(QComboBox *combo, const QString &field, kv::Dataset *lookup,
                             const QString &keyField, const QString &textField)
{
    bindLookup(combo, field, lookup, keyField, QStringList{textField});
}

void FieldBinder::bindLookup(QComboBox *combo, const QString &field, kv::Dataset *lookup,
                             const QString &keyField, const QStringList &shownFields)
{
    Binding *b = &add(Lookup, combo, field);
    b->lookup = lookup;
    b->keyField = keyField;
    b->shownFields = shownFields;
    combo->setEditable(false);
    combo->installEventFilter(this);
    connect(combo, &QComboBox::activated, this, [this, b](int index) {
        if (auto *c = qobject_cast<QComboBox *>(b->widget.data()))
            write(*b, index >= 0 ? c->itemData(index) : QVariant());
    });
    // The item list is a copy of the lookup's rows, so it is read again whenever the lookup is
    // reset, loses rows or is posted.
    auto reread = [this, b] { loadLookupItems(*b); };
    connect(lookup, &kv::Dataset::rowsReset, this, reread);
    connect(lookup, &kv::Dataset::rowsRemoved, this, reread);
    connect(lookup, &kv::Dataset::posted, this, reread);
    applyReadOnly(*b);
    // Ends in load(), so no separate call is needed here.
    loadLookupItems(*b);
}

void FieldBinder::bindPhone(PhoneEdit *edit, const QString &field)
{
    Binding *b = &add(Phone, edit, field);
    connect(edit, &PhoneEdit::valueEdited, this, [this, b](const QVariant &v) { write(*b, v); });
    applyReadOnly(*b);
    load(*b);
}

// Null stands for no dataset, no current row and an unknown field alike, so a misspelt field name
// shows as an empty editor and not as an error.
QVariant FieldBinder::fieldValue(const QString &field) const
{
    if (!m_ds || !m_ds->isActive() || m_ds->currentRow() < 0)
        return {};
    const int col = m_ds->fieldIndex(field);
    return col < 0 ? QVariant() : m_ds->value(col);
}

void FieldBinder::refresh()
{
    for (const auto &b : m_bindings) {
        try {
            load(*b);
        } catch (const fb::Error &e) {
            qWarning("%s", e.what());
        }
    }
}

void FieldBinder::load(Binding &b)
{
    QWidget *w = b.widget.data();
    if (!w)
        return;
    // Held until the function ends, so write() and commit() ignore the signals that the setters
    // below cause. The rollback restores the previous state even when reading the field throws.
    const QScopedValueRollback<bool> guard(m_loading, true);
    const QVariant v = fieldValue(b.field);
    switch (b.kind) {
    case Text: {
        auto *e = static_cast<QLineEdit *>(w);
        const QString s = v.toString();
        if (e->text() != s) // leaves the cursor alone after the editor's own write
            e->setText(s);
        break;
    }
    case Memo: {
        auto *e = static_cast<QPlainTextEdit *>(w);
        const QString s = v.toString();
        if (e->toPlainText() != s) {
            e->setPlainText(s);
            // Filling the memo is not an edit; with the flag left on, commit() would write the
            // text back.
            e->document()->setModified(false);
        }
        break;
    }
    case Date:
        static_cast<DateEdit *>(w)->setValue(v);
        break;
    case Number:
        static_cast<NumberEdit *>(w)->setValue(v);
        break;
    case Phone:
        static_cast<PhoneEdit *>(w)->setValue(v);
        break;
    case Time: {
        // Takes a time or the time part of a date-time. A null shows as 00:00, the same as
        // midnight, but is not written back as midnight unless the user changes the time, because
        // commit() asks for dirty.
        QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        static_cast<QTimeEdit *>(w)->setTime(t.isValid() ? t : QTime(0, 0));
        b.dirty = false;
        break;
    }
    case Spin: {
        auto *s = static_cast<QSpinBox *>(w);
        // A blank goes to the reserved minimum; a real value is kept above it, so it cannot pass
        // for blank. With -1 to 100, a stored -5 shows as 0 and 250 as 100. The bounds are applied
        // in 64 bits before the cast to int, so a large value does not wrap around. The stored
        // value stays until the user edits.
        if (b.nullable && isBlank(v))
            s->setValue(s->minimum());
        else
            s->setValue(static_cast<int>(qBound(qint64(s->minimum() + (b.nullable ? 1 : 0)), v.toLongLong(),
                                                qint64(s->maximum()))));
        b.dirty = false;
        break;
    }
    case Check:
        static_cast<QCheckBox *>(w)->setChecked(v.typeId() == QMetaType::QString && v.toString() == TrueText);
        break;
    case Combo: {
        auto *c = static_cast<QComboBox *>(w);
        const QString s = v.toString();
        // A value that is not in the list gives index -1, so nothing is selected; an editable box
        // still shows it as text through setEditText() below.
        c->setCurrentIndex(b.coded ? c->findData(s) : c->findText(s, Qt::MatchExactly));
        if (b.editable)
            c->setEditText(s);
        break;
    }
    case Lookup: {
        auto *c = static_cast<QComboBox *>(w);
        int index = -1;
        // A blank field selects nothing, even if a lookup row has a blank key. Keys are compared
        // with sameValue(), so the integer type of the field and that of the lookup may differ.
        if (!isBlank(v))
            for (int i = 0; i < c->count(); ++i)
                if (sameValue(c->itemData(i), v)) {
                    index = i;
                    break;
                }
        c->setCurrentIndex(index);
        break;
    }
    default:
        break;
    }
}

void FieldBinder::loadLookupItems(Binding &b)
{
    auto *c = qobject_cast<QComboBox *>(b.widget.data());
    if (!c)
        return;
    {
        const QScopedValueRollback<bool> guard(m_loading, true);
        // Clearing and filling change the selected item, so this runs under m_loading, and load()
        // then picks the item for the field's value again.
        fillLookupCombo(c, b.lookup.data(), b.keyField, b.shownFields);
    }
    load(b);
}

// The single way into the dataset. An unchanged value is dropped, so passing through an editor
// neither touches the record nor emits fieldEdited. When the dataset refuses the value, the editor
// goes back to the stored one and the error is queued.
void FieldBinder::write(Binding &b, const QVariant &raw)
{
    if (m_loading || !b.widget)
        return;
    // Input that gets this far on a read-only form is undone on the screen. This includes typing
    // left over from before setReadOnly(true), so commit first if it is to be kept.
    if (m_readOnly) {
        load(b);
        return;
    }
    // Empty text is stored as null, so a cleared editor does not leave an empty string behind.
    const QVariant value = isBlank(raw) ? QVariant() : raw;
    try {
        if (!m_ds || !m_ds->isActive() || m_ds->currentRow() < 0)
            throw fb::Error(u"Düzenlenecek kayıt yok."_s);
        if (sameValue(m_ds->value(b.field), value))
            return;
        m_ds->setValue(b.field, value);
    } catch (const fb::Error &e) {
        // Shown after the focus change or key press that got here has finished.
        const QPointer<QWidget> w = b.widget;
        // The error is captured by copy, since the caught one ends with the handler, and the
        // widget by QPointer, since it may be deleted before the queued call runs; the box then
        // has no parent.
        QMetaObject::invokeMethod(
            this, [w, e] { showError(w ? w->window() : nullptr, e); }, Qt::QueuedConnection);
        load(b);
        return;
    }
    Q_EMIT fieldEdited(b.field);
}

void FieldBinder::commit(Binding &b)
{
    QWidget *w = b.widget.data();
    if (!w || m_loading)
        return;
    switch (b.kind) {
    case Text: {
        auto *e = static_cast<QLineEdit *>(w);
        if (!e->isModified())
            return;
        // Cleared before writing: setValue() can report the row changed, and that handler skips
        // editors with pending input. With the flag still set, this editor would not pick up the
        // value the dataset actually kept.
        e->setModified(false);
        write(b, e->text());
        break;
    }
    case Memo: {
        auto *e = static_cast<QPlainTextEdit *>(w);
        if (!e->document()->isModified())
            return;
        e->document()->setModified(false);
        write(b, e->toPlainText());
        break;
    }
    case Date:
        static_cast<DateEdit *>(w)->commit();
        break;
    case Number:
        static_cast<NumberEdit *>(w)->commit();
        break;
    case Phone:
        static_cast<PhoneEdit *>(w)->commit();
        break;
    case Time:
    case Spin: {
        auto *s = static_cast<QAbstractSpinBox *>(w);
        // Turns typed text into the value first, which may fire the change signal that sets dirty.
        // Checking dirty before this could miss the last keystrokes.
        s->interpretText();
        if (!b.dirty)
            return;
        b.dirty = false;
        if (b.kind == Time) {
            write(b, static_cast<QTimeEdit *>(w)->time());
        } else {
            auto *spin = static_cast<QSpinBox *>(w);
            // The reserved minimum is written as null; in a box widened to -1 to 100, -1 never
            // reaches the dataset.
            write(b, b.nullable && spin->value() == spin->minimum() ? QVariant() : QVariant(spin->value()));
        }
        break;
    }
    case Combo:
        // Only free text is left to write; a pick from the list was written by the activated
        // handler. No modified check is needed, because write() drops an unchanged text.
        if (b.editable) {
            auto *c = static_cast<QComboBox *>(w);
            c->lineEdit()->setModified(false);
            write(b, c->currentText());
        }
        break;
    default:
        break;
    }
}

void FieldBinder::commit()
{
    // Every editor with an edit not yet written (each checks its own modified state).
    for (const auto &b : m_bindings)
        if (b->widget)
            commit(*b);
}

void FieldBinder::setReadOnly(bool on)
{
    m_readOnly = on;
    for (const auto &b : m_bindings)
        applyReadOnly(*b);
}

// Editors with a read-only mode of their own get it set here, so their text can still be selected
// and copied.
void FieldBinder::applyReadOnly(Binding &b)
{
    QWidget *w = b.widget.data();
    if (!w)
        return;
    switch (b.kind) {
    case Text:
    case Date:
    case Number:
    case Phone:
        static_cast<QLineEdit *>(w)->setReadOnly(m_readOnly);
        break;
    case Memo:
        static_cast<QPlainTextEdit *>(w)->setReadOnly(m_readOnly);
        break;
    case Time:
    case Spin:
        static_cast<QAbstractSpinBox *>(w)->setReadOnly(m_readOnly);
        break;
    case Combo:
        if (b.editable)
            static_cast<QComboBox *>(w)->lineEdit()->setReadOnly(m_readOnly);
        break;
    default:
        break; // check boxes and lists: input is filtered in eventFilter
    }
}

// Must test the same flags that commit() clears, or the rowChanged handler would overwrite typing
// or pass over an editor for good. Check boxes, lookups and fixed lists write at once and so have
// nothing pending.
bool FieldBinder::hasPendingInput(const Binding &b) const
{
    QWidget *w = b.widget.data();
    if (!w)
        return false;
    switch (b.kind) {
    case Text:
    case Date:
    case Number:
    case Phone:
        return static_cast<QLineEdit *>(w)->isModified();
    case Memo:
        return static_cast<QPlainTextEdit *>(w)->document()->isModified();
    case Time:
    case Spin:
        return b.dirty;
    case Combo:
        return b.editable && static_cast<QComboBox *>(w)->lineEdit()->isModified();
    default:
        return false;
    }
}

// Lets the user empty a nullable spin box. Returns true when the event is used up, which is the
// case for a plain Delete: it writes null at once. The cast holds because only bindSpin() sets
// nullable.
bool FieldBinder::emptySpin(Binding &b, QEvent *event)
{
    auto *spin = static_cast<QSpinBox *>(b.widget.data());
    const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
    if (key && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        spin->setValue(spin->minimum());
        commit(b);
        return true;
    }
    // Text the user erased would otherwise fall back to the last value.
    const bool leaving = event->type() == QEvent::FocusOut ||
                         (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter));
    // Runs before the box handles the event, so its own editingFinished then commits the null. At
    // the minimum the text is the blank special value and also trims to empty, hence the check of
    // the value.
    if (leaving && spin->text().trimmed().isEmpty() && spin->value() != spin->minimum())
        spin->setValue(spin->minimum());
    return false;
}

FieldBinder::Binding *FieldBinder::bindingOf(const QObject *widget)
{
    // A linear search that gives the first match, so a widget bound to two fields would be
    // filtered by its first binding only.
    for (const auto &b : m_bindings)
        if (b->widget == widget)
            return b.get();
    return nullptr;
}

bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (Binding *b = bindingOf(watched); b && b->nullable && !m_readOnly)
        if (emptySpin(*b, event))
            return true;
    switch (event->type()) {
    case QEvent::FocusOut:
        // Opening a popup, such as the context menu or the combo's own list, is not leaving the
        // editor, so nothing is committed then.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            if (Binding *b = bindingOf(watched); b && (b->kind == Memo || b->kind == Combo))
                commit(*b);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_readOnly) {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                // Tab and Backtab pass, so that the keyboard can still move through a read-only
                // form.
                if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                    break;
            }
            // Swallows the input for widgets without a read-only mode. Memos and spin boxes also
            // come through this filter but are let through: they refuse edits themselves, and a
            // memo can still be scrolled.
            if (Binding *b = bindingOf(watched);
                b && (b->kind == Check || b->kind == Combo || b->kind == Lookup))
                return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv::ui
