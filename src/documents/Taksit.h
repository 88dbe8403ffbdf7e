#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kv {

// The installment generator of the payment plan ("Taksitlendir >>").
struct InstallmentPlan
{
    double amount = 0;                // "Taksit Tutarı"
    double downPayment = 0;           // "Peşinat"
    int count = 0;                    // "Taksit Adedi"
    QDate firstDate;                  // "İlk Taksit Tarihi"
    std::optional<int> dayOfMonth;    // "Her Ayın": that day of every following month
    int intervalDays = 30;            // "Vade Aralığı", when no day of month is given

    struct Installment
    {
        QDate date;
        double amount = 0;
        bool operator==(const Installment &o) const = default;
    };

    // Why the values cannot be used, in Turkish; empty when they can. A count of 0
    // (or less) says "Taksit adedi giriniz.".
    QString problem() const;
    // The installments: (amount − down payment) ÷ count rounded to cents (ties to even),
    // the last one taking the remainder so that they add up exactly; dates from the
    // first date on, by day of month (the month's last day when it is shorter) or by
    // the interval. Nothing when the amount is 0 or less, or when problem() is set.
    QList<Installment> installments() const;
};

} // namespace kv
