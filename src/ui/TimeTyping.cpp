/*
 * Lets a time be typed into a QTimeEdit as plain digits. An event filter gathers up to four
 * digits, reads them all again after each key and sets the resulting time at once. Other keys and
 * focus changes forget the digits and pass on to the editor.
 */
#include "ui/TimeTyping.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

// The time the digits typed so far stand for, read as a clerk means them: "14" 14:00,
// "93" 09:30, "143" 14:30, "930" 09:30, "1430" 14:30. Invalid when they name no time.
QTime typedTime(const QString &digits)
{
    const auto num = [&digits](int from, int count) { return digits.mid(from, count).toInt(); };
    switch (digits.size()) {
    case 1:
        return QTime(num(0, 1), 0);
    case 2:
        if (const QTime t(num(0, 2), 0); t.isValid())
            return t;
        return QTime(num(0, 1), num(1, 1) * 10);
    case 3:
        // Two-digit hours are tried first: "143" is 14:30, but "147" would be 14:70 and so becomes
        // 1:47.
        if (const QTime t(num(0, 2), num(2, 1) * 10); t.isValid())
            return t;
        return QTime(num(0, 1), num(1, 2));
    case 4:
        return QTime(num(0, 2), num(2, 2));
    default:
        return {};
    }
}

class TimeTyping : public QObject
{
public:
    // Owned by the editor it watches, so m_edit stays valid for the filter's lifetime.
    explicit TimeTyping(QTimeEdit *edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            m_digits.clear();
            return false;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (text.size() != 1 || !text.at(0).isDigit() || m_edit->isReadOnly() ||
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_digits.clear();
                return false;
            }
            // A fifth digit, or one that names no time, starts again.
            QString digits = m_digits.size() >= 4 ? QString() : m_digits;
            digits += text;
            // After "2", a "7" makes "27": neither 27:00 nor 2:70 exists, so the entry restarts
            // with "7", 07:00.
            if (!typedTime(digits).isValid())
                digits = text;
            const QTime t = typedTime(digits);
            if (!t.isValid())
                return true; // swallowed: it would enter nothing sensible either
            m_digits = digits;
            m_edit->setTime(t);
            return true;
        }
        default:
            return false;
        }
    }

private:
    QTimeEdit *m_edit;
    QString m_digits;
};

} // namespace

void acceptTypedTime(QTimeEdit *edit)
{
    // The property marks an editor that already has a filter; a second call adds none.
    if (!edit || edit->property("kvTimeTyping").toBool())
        return;
    edit->setProperty("kvTimeTyping", true);
    new TimeTyping(edit);
}

} // namespace kv::ui
