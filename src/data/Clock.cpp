/*
 * Keeps one process-wide moment which, while valid, replaces the computer's clock for each reading
 * of the date or time.
 */
#include "data/Clock.h"

namespace kv {

namespace {
QDateTime &fixed()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::current() { return fixed().isValid() ? fixed() : QDateTime::currentDateTime(); }

QTime Clock::now()
{
    const QTime t = current().time();
    return QTime(t.hour(), t.minute(), t.second());
}

void Clock::set(const QDateTime &moment) { fixed() = moment; }

} // namespace kv
