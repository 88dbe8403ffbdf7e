// The payment plan's installment generator.

#include "documents/Taksit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using I = kv::InstallmentPlan::Installment;

TEST(Installments, AmountsAddUpToTheRestExactly)
{
    struct Case
    {
        double amount, down;
        int count;
        QList<double> expected;
    };
    // Each installment is the rest divided by the count and rounded to two decimals, and the last
    // one takes what remains: 1000 / 3 gives 333.33 twice, then 1000 - 666.66 = 333.34.
    const Case cases[] = {
        {1000, 0, 3, {333.33, 333.33, 333.34}},
        {100, 10, 4, {22.5, 22.5, 22.5, 22.5}},
        {0.05, 0, 2, {0.02, 0.03}},        // 0.025 to even: 0.02, the rest on the last
        {0.07, 0, 2, {0.04, 0.03}},        // 0.035 to even: 0.04
        {10, 0, 1, {10}},
        {100.10, 0.10, 3, {33.33, 33.33, 33.34}},
    };
    for (const Case &c : cases) {
        kv::InstallmentPlan p;
        p.amount = c.amount;
        p.downPayment = c.down;
        p.count = c.count;
        p.firstDate = QDate(2026, 1, 10);
        QList<double> got;
        double sum = 0;
        for (const I &i : p.installments()) {
            got << i.amount;
            sum += i.amount;
        }
        // The amounts are compared as exact doubles. Only their sum gets a tolerance, since adding
        // decimals in binary leaves a tiny error.
        EXPECT_EQ(got, c.expected) << c.amount << " / " << c.count;
        EXPECT_NEAR(sum, c.amount - c.down, 1e-9);
    }
}

TEST(Installments, DatesByDayOfMonthOrByInterval)
{
    kv::InstallmentPlan p;
    p.amount = 400;
    p.count = 4;
    p.firstDate = QDate(2026, 1, 31);
    p.dayOfMonth = 31;
    QList<QDate> dates;
    for (const I &i : p.installments())
        dates << i.date;
    // Day 31 falls back to the last day of a shorter month, but only for that month: 28 February
    // is followed by 31 March, not by the 28th.
    EXPECT_EQ(dates, (QList<QDate>{QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}));
    p.firstDate = QDate(2028, 1, 31); // a leap year
    EXPECT_EQ(p.installments().at(1).date, QDate(2028, 2, 29));
    p.firstDate = QDate(2026, 11, 30); // over the year's end
    p.dayOfMonth = 15;
    // The third date is two months on from November, so the year changes with it.
    EXPECT_EQ(p.installments().at(2).date, QDate(2027, 1, 15));

    // With no day of the month set, the dates are 30 days apart: 15 May, 14 June, 14 July.
    p.dayOfMonth.reset();
    p.intervalDays = 30;
    p.count = 3;
    p.firstDate = QDate(2026, 5, 15);
    dates.clear();
    for (const I &i : p.installments())
        dates << i.date;
    EXPECT_EQ(dates, (QList<QDate>{QDate(2026, 5, 15), QDate(2026, 6, 14), QDate(2026, 7, 14)}));
}

TEST(Installments, BadValuesAreNamedAndGiveNothing)
{
    struct Case
    {
        int count;
        // Empty means that the interval is used. A 0 is a day that was set and is out of range.
        std::optional<int> day;
        int interval;
        const char *problem;
    };
    const Case cases[] = {
        {0, {}, 30, "Taksit adedi giriniz."},
        {-2, {}, 30, "Taksit adedi giriniz."},
        {1001, {}, 30, "Taksit adedi en çok 1000 olabilir."},
        {3, 32, 30, "\"Her Ayın\" 1 ile 31 arasında bir gün olmalıdır."},
        {3, 0, 30, "\"Her Ayın\" 1 ile 31 arasında bir gün olmalıdır."},
        {3, {}, 0, "\"Vade Aralığı\" en az 1 gün olmalıdır."},
    };
    for (const Case &c : cases) {
        kv::InstallmentPlan p;
        p.amount = 100;
        p.count = c.count;
        p.dayOfMonth = c.day;
        p.intervalDays = c.interval;
        p.firstDate = QDate(2026, 1, 1);
        EXPECT_EQ(p.problem().toStdString(), c.problem);
        // The list is empty for a bad plan, and the reason comes from problem() alone.
        EXPECT_TRUE(p.installments().isEmpty());
    }
    kv::InstallmentPlan zero;
    zero.count = 3;
    zero.firstDate = QDate(2026, 1, 1);
    // A plan without an amount is no error, so an empty list does not by itself mean bad values.
    EXPECT_TRUE(zero.problem().isEmpty());
    EXPECT_TRUE(zero.installments().isEmpty()); // no amount: nothing to spread
}

} // namespace
