#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;

namespace kv {
class Dataset;
struct NumberStyle;
} // namespace kv

namespace kv::ui {

// Turkish number input: "," is the decimal separator and "." groups thousands
// ("1.234,56" = 1234.56). Without a "," a "." counts as thousands only when every
// group after it has exactly three digits and the first group does not start
// with 0 ("12.345" = 12345, "1.234.567" = 1234567); otherwise a single "." is
// read as the decimal point ("12.5" = 12.5, "0.500" = 0.5). Spaces and the given
// currency code are ignored, a leading "+" or "-" is the sign. Blank text gives a
// null QVariant with *ok true; anything else that is not a number sets *ok false.
QVariant parseTurkishNumber(const QString &text, bool *ok, const QString &currency = {});

// Why typed text was not taken, for the message box: "İskonto Oranı: '12a' bir
// sayı değil." (without a caption: "'12a' bir sayı değil."). expected says what
// the text should have been: "bir sayı", "bir tarih", ...
QString notTakenMessage(const QString &caption, const QString &text, const QString &expected);

// Day-first date input: "31.12.2024", "1.2.2024", "31/12/24", "31-12-2024",
// "31122024", "311224", and "31.12" (this year). Two-digit years are 20xx.
// Blank gives null with *ok true; an impossible date sets *ok false.
QVariant parseTurkishDate(const QString &text, bool *ok);

// Fills combo with lookup's rows: keyField's value as each item's data, shownFields as
// the columns of the list (more than one show side by side; the closed combo shows the
// first). An inactive lookup or an unknown field leaves the combo empty.
void fillLookupCombo(QComboBox *combo, kv::Dataset *lookup, const QString &keyField,
                     const QStringList &shownFields);

// A nullable date editor: free typing in day-first form, shown as dd.MM.yyyy,
// a calendar from the trailing button (or F4 / Alt+Down), Up/Down step a day,
// Delete clears the date to null.
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QVariant value() const { return m_value; } // QDate or null
    void setValue(const QVariant &value);      // QDate, QDateTime or null; never emits valueEdited
    // Takes the typed text; invalid text is dropped and the last value shown again.
    bool commit();
    void showCalendar();

Q_SIGNALS:
    // The user changed the value (typed text finished, calendar pick, Delete, Up/Down).
    void valueEdited(const QVariant &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render();
    void userSet(const QVariant &value);

    QVariant m_value;
    QAction *m_calendarAction = nullptr;
};

// A number editor that shows a NumberStyle's display format and switches to the
// edit format while it has the focus; typed text is read by parseTurkishNumber.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    // Not owned; the styles live in the data module and may change their formats.
    // Without a style the general number form is shown.
    void setNumberStyle(const kv::NumberStyle *style);
    const kv::NumberStyle *numberStyle() const { return m_style; }

    QVariant value() const { return m_value; } // double or null
    void setValue(const QVariant &value);      // never emits valueEdited
    // Re-shows the value in the format that fits the focus state (after a style change).
    void render();
    // Takes the typed text; text that is not a number is dropped, the last value shown
    // again and the reason said (after the event that got here), naming the editor's
    // label (its accessible name, else its label in the form).
    bool commit();

Q_SIGNALS:
    void valueEdited(const QVariant &value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    const kv::NumberStyle *m_style = nullptr;
    QVariant m_value;
    bool m_editing = false; // edit format shown; survives a context menu taking the focus
};

// A phone number editor over the mask "(000)999-9999": the area code is optional,
// the seven digits after it are required. The value keeps the parentheses and the
// hyphen: "(212)555-1234", or "()555-1234" without an area code; no digits at all
// is null. An incomplete number is not taken.
class PhoneEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PhoneEdit(QWidget *parent = nullptr);

    QVariant value() const { return m_value; }
    // Stored values in another layout ("0212 555 12 34") are shown by their digits.
    void setValue(const QVariant &value); // never emits valueEdited
    // The value of the text as typed; *complete false when digits are missing.
    QVariant typedValue(bool *complete) const;
    bool commit();

Q_SIGNALS:
    void valueEdited(const QVariant &value);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void render();

    QVariant m_value;
};

// Links editors to the fields of a dataset: the editors show the current row and
// follow it; a user's finished edit goes into the dataset with setValue (which
// puts the row into edit state) only when the value really changed. Blank text
// is written as null. Errors from the dataset (a read-only dataset, no current
// row) are shown through Dialogs and the editor shows the stored value again.
class FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(kv::Dataset *dataset, QObject *parent = nullptr);
    ~FieldBinder() override;

    kv::Dataset *dataset() const { return m_ds; }

    void bindText(QLineEdit *edit, const QString &field);
    void bindMemo(QPlainTextEdit *edit, const QString &field);
    void bindDate(DateEdit *edit, const QString &field);
    void bindTime(QTimeEdit *edit, const QString &field);
    // nullable: one step below the spin's range stands for no value; it shows blank,
    // Delete or blank text give it, and it is written as null.
    void bindSpin(QSpinBox *spin, const QString &field, bool nullable = false);
    void bindNumber(NumberEdit *edit, const QString &field, const kv::NumberStyle *style = nullptr);
    // Stores exactly "True" / "False"; anything but "True" shows unticked.
    void bindCheck(QCheckBox *box, const QString &field);
    // A fixed list storing the chosen text; an editable one also takes typed text.
    void bindCombo(QComboBox *combo, const QString &field, const QStringList &items, bool editable = false);
    // A fixed list of codes shown by their captions ("1" shown "Bekliyor").
    void bindChoice(QComboBox *combo, const QString &field, const QList<QPair<QString, QString>> &codesAndCaptions);
    // A list of lookup's rows showing textField and storing keyField; re-read
    // whenever lookup's rows are reset (open, requery).
    void bindLookup(QComboBox *combo, const QString &field, kv::Dataset *lookup, const QString &keyField,
                    const QString &textField);
    // The same, listing several fields of each row (see fillLookupCombo).
    void bindLookup(QComboBox *combo, const QString &field, kv::Dataset *lookup, const QString &keyField,
                    const QStringList &shownFields);
    void bindPhone(PhoneEdit *edit, const QString &field);

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Reloads every editor from the current row.
    void refresh();
    // Writes what the focused editor holds but has not handed over yet; call it before
    // a toolbar action posts, since tool buttons do not take the focus.
    void commit();

Q_SIGNALS:
    // A user's edit went into the dataset.
    void fieldEdited(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding;

    Binding &add(int kind, QWidget *widget, const QString &field);
    void load(Binding &b);
    void loadLookupItems(Binding &b);
    void write(Binding &b, const QVariant &value);
    void commit(Binding &b);
    bool hasPendingInput(const Binding &b) const;
    bool emptySpin(Binding &b, QEvent *event); // true: the event emptied it
    void applyReadOnly(Binding &b);
    Binding *bindingOf(const QObject *widget);
    QVariant fieldValue(const QString &field) const;

    QPointer<kv::Dataset> m_ds;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    bool m_loading = false;
    bool m_readOnly = false;
};

} // namespace kv::ui
