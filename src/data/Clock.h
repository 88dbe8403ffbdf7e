#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kv {

// The program's today and now. Dates that decide what a list shows or what a new
// record carries come from here, so that a test can fix the day.
struct Clock
{
    static QDateTime current();
    static QDate today() { return current().date(); }
    // The time of day to the second (stored times carry no fractions).
    static QTime now();
    // A fixed moment for tests; an invalid one restores the computer's clock.
    static void set(const QDateTime &moment);
};

} // namespace kv
