/*
 * Splits an amount less its down payment into dated installments. problem() checks the form's
 * values and installments() returns an empty list unless they pass and the amount is above zero.
 * Sums are whole cents throughout, and the last installment takes up the rounding difference.
 */
#include "documents/Taksit.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr int kMaxCount = 1000;

// Cents as a whole number: the arithmetic of the shares stays exact.
qint64 cents(double v) { return std::llround(v * 100.0); }

// Round half to even, on cents.
qint64 shareOf(qint64 totalCents, int count)
{
    // Division truncates toward zero and the remainder keeps the sign of the total. A tie goes to
    // the even cent: 5 cents over 2 gives 2, 7 cents over 2 gives 4.
    const qint64 q = totalCents / count;
    const qint64 r = totalCents % count;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > count || (twice == count && (q % 2 != 0)))
        return q + (totalCents < 0 ? -1 : 1);
    return q;
}
} // namespace

QString InstallmentPlan::problem() const
{
    if (count <= 0)
        return u"Taksit adedi giriniz."_s;
    if (count > kMaxCount)
        return u"Taksit adedi en çok %1 olabilir."_s.arg(kMaxCount);
    if (dayOfMonth && (*dayOfMonth < 1 || *dayOfMonth > 31))
        return u"\"Her Ayın\" 1 ile 31 arasında bir gün olmalıdır."_s;
    if (!dayOfMonth && intervalDays < 1)
        return u"\"Vade Aralığı\" en az 1 gün olmalıdır."_s;
    if (!firstDate.isValid())
        return u"\"İlk Taksit Tarihi\" giriniz."_s;
    // The limit also keeps the cents, at most 1e15, well inside qint64.
    if (!std::isfinite(amount) || !std::isfinite(downPayment) || std::fabs(amount) > 1e13 ||
        std::fabs(downPayment) > 1e13)
        return u"Taksit tutarı ya da peşinat geçerli bir tutar değil."_s;
    return {};
}

QList<InstallmentPlan::Installment> InstallmentPlan::installments() const
{
    QList<Installment> out;
    if (!problem().isEmpty() || amount <= 0)
        return out;
    const qint64 rest = cents(amount) - cents(downPayment);
    const qint64 share = shareOf(rest, count);
    // 100.00 in 3 parts gives shares of 33.33 and a last one of 33.34, so the sum is exact.
    const qint64 last = rest - share * (count - 1);
    QDate date = firstDate;
    int year = firstDate.year();
    int month = firstDate.month();
    for (int i = 1; i <= count; ++i) {
        out.append({date, static_cast<double>(i == count ? last : share) / 100.0});
        if (dayOfMonth) {
            if (++month > 12) {
                month = 1;
                ++year;
            }
            const int days = QDate(year, month, 1).daysInMonth();
            // Counted from dayOfMonth, not from the previous date: day 31 gives 28 or 29 February
            // and then 31 March again.
            date = QDate(year, month, std::min(*dayOfMonth, days));
        } else {
            date = date.addDays(intervalDays);
        }
    }
    return out;
}

} // namespace kv
