/*
 * Counts document numbers up from a counter kept in the settings row. issue() works out the next
 * value and remembers it in m_pending without storing it; advance() calls issue() again after a
 * save and stores that value only if the saved number still matches. Two unsaved documents can
 * therefore be offered the same number.
 */
#include "data/Numbering.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "fb/Error.h"
#include "fb/Transaction.h"

using namespace Qt::StringLiterals;

namespace kv {

QString incrementCounter(const QString &counter)
{
    // Works from the right and returns at the first character that needs no carry: "00Z9" turns 9
    // into 0 and Z into A, then 0 into 1, giving "01A0".
    QString out = counter;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const char16_t c = out.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            if (c != u'9') {
                out[i] = QChar(char16_t(c + 1));
                return out;
            }
            out[i] = u'0';
        } else if (c >= u'A' && c <= u'Z') {
            if (c != u'Z') {
                out[i] = QChar(char16_t(c + 1));
                return out;
            }
            out[i] = u'A';
        }
        // Anything else (hand-typed separators, lower case, Turkish letters) keeps
        // its place, so "12-9" still counts on to "13-0".
    }
    return out;
}

DocumentNumbering::DocumentNumbering(Dataset *settings, const QString &counterColumn,
                                     const QString &prefixColumn, Clock clock)
    : m_settings(settings), m_counterColumn(counterColumn), m_prefixColumn(prefixColumn)
{
    setClock(std::move(clock));
}

void DocumentNumbering::setClock(Clock clock)
{
    // Inside the class, Clock is the function type, so the default has to spell out kv::Clock.
    m_clock = clock ? std::move(clock) : Clock([] { return kv::Clock::today(); });
}

QString DocumentNumbering::issue()
{
    if (!m_settings->isActive())
        m_settings->open();
    if (m_settings->currentRow() < 0)
        throw fb::Error(u"Tanımlar kaydı bulunamadı."_s);

    if (m_settings->value(m_counterColumn).isNull()) {
        m_settings->edit();
        m_settings->setValue(m_counterColumn, u"000000"_s);
        m_settings->post();
    }
    m_pending = incrementCounter(m_settings->value(m_counterColumn).toString());

    const QVariant flag = m_settings->value(m_prefixColumn);
    if (!flag.isNull() && flag.toString() == u"False"_s)
        return m_pending;
    // The date of issue, not the document's date: a number re-issued in another
    // month no longer matches, so that save does not advance the counter.
    const QDate today = m_clock();
    // In March of a year ending in 07, a pending 000124 gives "0307/000124".
    return u"%1%2/"_s.arg(today.month(), 2, 10, QChar(u'0')).arg(today.year() % 100, 2, 10, QChar(u'0')) +
           m_pending;
}

bool DocumentNumbering::advance(const QString &savedNumber)
{
    if (savedNumber.isEmpty())
        return false;
    // issue() also refreshes m_pending, which is the value stored below.
    if (issue() != savedNumber)
        return false;
    m_settings->edit();
    m_settings->setValue(m_counterColumn, m_pending);
    m_settings->post();
    m_settings->transaction()->commitRetaining();
    m_settings->requery();
    return true;
}

} // namespace kv
