#include "words/AmountInWords.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const char *const kUnits[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
const char *const kTeens[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                              "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char *const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
// Beyond the 32-bit range the groups go on with the next scale words.
const char *const kScales[] = {"", "thousand", "million", "billion", "trillion", "quadrillion", "quintillion"};

void groupWords(int group, QStringList &out)
{
    const int h = group / 100;
    const int t = group / 10 % 10;
    const int u = group % 10;
    if (h > 0)
        out << QLatin1String(kUnits[h]) << u"hundred"_s;
    if (t == 1) {
        out << QLatin1String(kTeens[u]);
        return;
    }
    if (t >= 2)
        out << QLatin1String(kTens[t]);
    if (u > 0)
        out << QLatin1String(kUnits[u]);
}

} // namespace

QString amountInWords(double value)
{
    if (!std::isfinite(value))
        return {};
    const double whole = std::trunc(value);
    // Totals beyond the integer range have no words; they do not occur on a quotation.
    if (std::fabs(whole) >= 9.2e18)
        return {};
    const qint64 n = static_cast<qint64>(whole);
    QStringList words;
    if (n == 0) {
        words << u"zero"_s;
    } else {
        if (n < 0)
            words << u"minus"_s;
        quint64 rest = n < 0 ? static_cast<quint64>(-(n + 1)) + 1 : static_cast<quint64>(n);
        QList<int> groups; // from the right
        while (rest > 0) {
            groups.prepend(static_cast<int>(rest % 1000));
            rest /= 1000;
        }
        for (int i = 0; i < groups.size(); ++i) {
            QStringList g;
            groupWords(groups[i], g);
            const int scale = static_cast<int>(groups.size()) - 1 - i;
            if (!g.isEmpty() && scale > 0)
                g << QLatin1String(kScales[scale]);
            words << g;
        }
    }
    // The decimals rounded on their own: 0.999 shows as 1,00 and leaves "00".
    const QString fraction = QString::number(std::fabs(value - whole), 'f', 2);
    return words.join(u' ') + u" %"_s + fraction.mid(fraction.indexOf(u'.') + 1);
}

} // namespace kv
