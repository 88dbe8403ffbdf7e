/*
 * Spells whole numbers and currency amounts in Turkish. A number is cut into groups of three
 * digits from the right, each group is spelled and given its scale word, and the pieces are put
 * together from the back. Amounts are rounded to hundredths first, then both halves go through the
 * same number speller.
 */
#include "words/TurkishWords.h"

#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const char16_t *const kOnes[] = {u"", u"Bir", u"İki", u"Üç", u"Dört", u"Beş", u"Altı", u"Yedi", u"Sekiz", u"Dokuz"};
const char16_t *const kTens[] = {u"",     u"On",    u"Yirmi",  u"Otuz",   u"Kırk",
                                 u"Elli", u"Altmış", u"Yetmiş", u"Seksen", u"Doksan"};
// Indexed by the group's position from the right. Seven entries are enough, since a 64-bit
// magnitude has at most seven groups.
const char16_t *const kScales[] = {u"", u"Bin", u"Milyon", u"Milyar", u"Trilyon", u"Katrilyon", u"Kentilyon"};

// Expects 0 to 999. Zero gives an empty string, and 100 gives "Yüz" without "Bir" in front; 738
// gives "YediYüzOtuzSekiz".
QString hundreds(int n)
{
    QString out;
    const int h = n / 100;
    if (h > 0)
        out += (h > 1 ? QString::fromUtf16(kOnes[h]) : QString()) + u"Yüz"_s;
    out += QString::fromUtf16(kTens[n / 10 % 10]);
    out += QString::fromUtf16(kOnes[n % 10]);
    return out;
}

} // namespace

QString turkishNumberInWords(qint64 value)
{
    if (value == 0)
        return u"Sıfır"_s;
    // The magnitude as unsigned, so that the smallest qint64 has one too.
    quint64 rest = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString out;
    // For 70738 the first pass spells 738, and the second puts "YetmişBin" in front of it. A group
    // of zeros adds no scale word, so 1000000 is "BirMilyon" alone.
    for (int scale = 0; rest > 0; ++scale, rest /= 1000) {
        const int group = static_cast<int>(rest % 1000);
        if (group == 0)
            continue;
        // One thousand is "Bin", never "BirBin"; a million is "BirMilyon".
        const QString words = scale == 1 && group == 1 ? QString() : hundreds(group);
        out.prepend(words + QString::fromUtf16(kScales[scale]));
    }
    return value < 0 ? u"Eksi"_s + out : out;
}

QString currencySubunitName(const QString &code)
{
    static const QHash<QString, QString> names = {
        {u"TL"_s, u"Kuruş"_s},   {u"TRY"_s, u"Kuruş"_s}, {u"YTL"_s, u"Kuruş"_s}, {u"USD"_s, u"Sent"_s},
        {u"EUR"_s, u"Sent"_s},   {u"AUD"_s, u"Sent"_s},  {u"CAD"_s, u"Sent"_s},  {u"NZD"_s, u"Sent"_s},
        {u"GBP"_s, u"Peni"_s},   {u"CHF"_s, u"Santim"_s}, {u"RUB"_s, u"Kopek"_s}, {u"SEK"_s, u"Öre"_s},
        {u"NOK"_s, u"Öre"_s},    {u"DKK"_s, u"Öre"_s},   {u"JPY"_s, u"Sen"_s},   {u"SAR"_s, u"Halala"_s},
        {u"AZN"_s, u"Kepik"_s},
    };
    // Case and surrounding spaces do not matter; an unknown code gives an empty string, which
    // makes turkishAmountInWords() write the hundredths as a fraction.
    return names.value(code.trimmed().toUpper());
}

QString turkishAmountInWords(double value, const QString &unitName, const QString &subunitName)
{
    if (!std::isfinite(value))
        return {};
    // Hundredths counted as a whole number, so 0.1 + 0.2 does not leave 29 of them.
    const double scaled = std::round(std::fabs(value) * 100.0);
    // 70738.31 gives scaled 7073831, whole 70738 and cents 31. Rounding before the split lets
    // 2.999 carry into 3 with no cents.
    const qint64 whole = static_cast<qint64>(scaled / 100.0);
    const int cents = static_cast<int>(scaled - static_cast<double>(whole) * 100.0);
    // The sign is added here because whole has none. An amount such as -0.001 rounds to zero and
    // gets no "Eksi".
    QString out = (value < 0 && scaled > 0 ? u"Eksi"_s : QString()) + turkishNumberInWords(whole);
    if (!unitName.isEmpty())
        out += u' ' + unitName;
    if (cents > 0) {
        if (subunitName.isEmpty())
            out += u" %1/100"_s.arg(cents, 2, 10, QChar(u'0'));
        else
            out += u' ' + turkishNumberInWords(cents) + u' ' + subunitName;
    }
    return out;
}

} // namespace kv
