/*
 * Turns numbers into text by small format patterns, and builds those patterns for the shared
 * amount styles. formatNumber splits a pattern into sections, picks one by sign, parses it into a
 * Layout, rounds the value to that layout's decimals and renders the digits with the literals
 * around them. Zero is decided after rounding, which may send the value on to another section.
 * DisplayStyles starts with defaults; its setters replace decimals and patterns together when a
 * setting is in range and otherwise keep the old ones.
 */
#include "data/DisplayStyles.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr QChar ThousandsSeparator = u'.';
constexpr QChar DecimalSeparator = u',';

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}
bool isNumberChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Splits at ";" outside quoted text; at most three sections count.
QStringList splitSections(const QString &pattern)
{
    // Quote marks are kept in the pieces, because parseSection needs them to tell literal text
    // from placeholders. An empty pattern still gives one empty section, so index 0 exists.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out.mid(0, 3);
}

// One parsed section. For ",0.00##" it holds thousands on, intMin 1, decRequired 2 and decTotal 4;
// without a number the whole text is in prefix.
struct Layout
{
    QString prefix;
    QString suffix;
    bool hasNumber = false;
    bool thousands = false;
    int intMin = 0;      // required integer digits
    int decRequired = 0; // decimals always shown
    int decTotal = 0;    // decimals shown at most
};

// The number is the first run of 0 # , . that holds a digit placeholder; the
// rest is literal, so a currency code such as "T.L." after it stays as typed.
Layout parseSection(const QString &s)
{
    Layout l;
    QString *text = &l.prefix;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (isQuote(c)) {
            // An unclosed quote runs to the end of the section.
            const qsizetype end = s.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            *text += s.mid(i + 1, stop - i - 1);
            i = end < 0 ? s.size() : end + 1;
            continue;
        }
        if (!isNumberChar(c)) {
            *text += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < s.size() && isNumberChar(s.at(end)))
            ++end;
        const QString run = s.mid(i, end - i);
        // A run without a digit placeholder, or one after the number, is plain text; this keeps
        // the dots of "T.L.".
        if (l.hasNumber || (!run.contains(u'0') && !run.contains(u'#'))) {
            *text += run;
            i = end;
            continue;
        }
        l.hasNumber = true;
        // A comma anywhere in the run turns grouping on; its position does not matter.
        l.thousands = run.contains(u',');
        const qsizetype point = run.indexOf(u'.');
        const QString intPart = point < 0 ? run : run.left(point);
        l.intMin = int(intPart.count(u'0'));
        if (point >= 0) {
            int pos = 0;
            for (QChar d : run.mid(point + 1)) {
                if (d != u'0' && d != u'#')
                    continue;
                ++pos;
                // The last 0 sets the required count, so a # before it is required too: ".#0"
                // always shows two decimals.
                if (d == u'0')
                    l.decRequired = pos;
            }
            l.decTotal = pos;
        }
        // From here on literals belong behind the number.
        text = &l.suffix;
        i = end;
    }
    return l;
}

// Decimal digits without sign or separator; fracPart has exactly the requested number of decimals,
// padded with zeros.
struct Digits
{
    QString intPart;
    QString fracPart;
    bool isZero() const
    {
        const auto zero = [](QChar c) { return c == u'0'; };
        return std::all_of(intPart.begin(), intPart.end(), zero) &&
               std::all_of(fracPart.begin(), fracPart.end(), zero);
    }
};

// Rounds |value| to `decimals` places half away from zero, on its shortest
// round-trip decimal text: binary noise (2.675 is stored as 2.67499...) must not
// decide which way a halfway value the user typed goes.
Digits roundedDigits(double magnitude, int decimals)
{
    // The magnitude must not be negative, because a "-" would be handled as a digit below.
    const QString text = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    QString digits = point < 0 ? text : text.left(point);
    QString frac = point < 0 ? QString() : text.mid(point + 1);
    // The first dropped digit alone decides. For 2.675 at 2 decimals it is 5, so "267" becomes
    // "268" and the result is 2 and 68.
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= u'5';
    frac = frac.left(decimals).leftJustified(decimals, u'0');
    digits += frac;
    if (roundUp) {
        // Adds one to the last digit and carries through nines. For 9.996 at 2 decimals, "999"
        // becomes "000", then "1000", which splits into 10 and 00.
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == u'9') {
                digits[i] = u'0';
                continue;
            }
            digits[i] = QChar(char16_t(digits.at(i).unicode() + 1));
            break;
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    // Counted from the right, because a carry may have made the integer part longer.
    const qsizetype intLen = digits.size() - decimals;
    return {digits.left(intLen), digits.mid(intLen)};
}

QString render(const Layout &l, const Digits &d)
{
    if (!l.hasNumber)
        return l.prefix;
    QString intPart = d.intPart;
    // Leading zeros are dropped and then refilled to intMin, so 0.5 gives "0,50" with "0.00" but
    // ",50" with "#.00".
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == u'0')
        ++lead;
    intPart = intPart.mid(lead);
    if (intPart.size() < l.intMin)
        intPart = intPart.rightJustified(l.intMin, u'0');
    // Working from right to left keeps the remaining positions valid after each insertion: 1234567
    // becomes 1234.567, then 1.234.567.
    if (l.thousands)
        for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, ThousandsSeparator);

    QString frac = d.fracPart;
    // Only optional decimals are trimmed: 12.5 with ",0.00##" goes from "5000" to "50" and shows
    // 12,50.
    while (frac.size() > l.decRequired && frac.endsWith(u'0'))
        frac.chop(1);

    QString out = l.prefix + intPart;
    if (!frac.isEmpty())
        out += DecimalSeparator + frac;
    return out + l.suffix;
}

QString generalFormat(double value)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows 0,3; very large or small
    // values come out in exponent form.
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', DecimalSeparator);
    return s;
}

// A setting read from the database: NULL counts as 0; text that is no number
// leaves the style alone like an out-of-range value.
std::optional<int> settingValue(const QVariant &v)
{
    // Tested before toInt, so that a NULL setting means 0 decimals instead of being rejected as no
    // number.
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString decimalsPart(int decimals)
{
    return decimals <= 0 ? u"0"_s : u"0."_s + QString(decimals, u'0');
}

} // namespace

QString formatNumber(double value, const QString &pattern)
{
    // NaN and infinity have no decimal digits to round, so they leave before any pattern is
    // applied.
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    if (pattern.isEmpty())
        return generalFormat(value);

    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    // An empty second section counts as missing, and the value then uses the first one with a "-"
    // put in front.
    const bool ownNegative = negative && sections.size() > 1 && !sections.at(1).isEmpty();
    const QString &section = sections.at(ownNegative ? 1 : 0);
    if (section.isEmpty()) {
        // An empty chosen section means the general form; an exact zero goes on, since a zero
        // section may still apply.
        if (value != 0)
            return generalFormat(value);
    } else {
        const Layout layout = parseSection(section);
        const Digits digits = roundedDigits(std::fabs(value), layout.decTotal);
        // With ",0.00 ;-,0.00 " the value -1234.5 gives "-1.234,50 ", while -0.001 rounds to zero
        // and falls through to "0,00 ".
        if (!digits.isZero()) {
            const QString out = render(layout, digits);
            return negative && !ownNegative ? u"-"_s + out : out;
        }
    }

    // Zero after rounding: the zero section, else the positive one, unsigned.
    if (sections.size() > 2 && !sections.at(2).isEmpty()) {
        const Layout zero = parseSection(sections.at(2));
        return render(zero, roundedDigits(0, zero.decTotal));
    }
    if (sections.at(0).isEmpty())
        return generalFormat(0);
    const Layout positive = parseSection(sections.at(0));
    return render(positive, roundedDigits(0, positive.decTotal));
}

DisplayStyles::DisplayStyles()
{
    // Before the settings are read: 3 decimals for money, whole quantities.
    money.decimals = 3;
    money.displayFormat = formatPattern(3);
    money.editFormat = formatPattern(3);
    quantity.decimals = 0;
    quantity.displayFormat = formatPattern(0);
    quantity.editFormat = editPattern(0);
    // A copy, not a link: later changes to money do not reach it.
    documentCurrency = money;
}

QString DisplayStyles::formatPattern(int decimals)
{
    const QString d = decimalsPart(decimals);
    // The trailing space in both sections is literal and appears in the output.
    return u","_s + d + u" ;-,"_s + d + u" "_s;
}

QString DisplayStyles::editPattern(int decimals)
{
    return decimals <= 0 ? u",0;-,0"_s : formatPattern(decimals);
}

QString DisplayStyles::currencyPattern(int decimals, const QString &currency)
{
    const QString d = decimalsPart(decimals);
    // The space before the code ends the number run. Dots and digits in the code are then literal,
    // but quotes and ";" would still act as pattern characters.
    return u","_s + d + u" "_s + currency + u" ;-,"_s + d + u" "_s + currency;
}

QString DisplayStyles::unitPricePattern(const QString &currency)
{
    // This pattern has no negative section, so formatNumber supplies the "-" itself.
    if (currency.isEmpty())
        return UnitPricePattern;
    const QString d = UnitPricePattern + u" "_s + currency;
    return d + u" ;-"_s + d;
}

QString DisplayStyles::currencyEditPattern(int decimals, const QString &currency)
{
    const QString d = decimalsPart(decimals);
    return u","_s + d + u" "_s + currency + u" ;-,"_s + d + u" "_s;
}

void DisplayStyles::setPlain(NumberStyle &style, const QVariant &setting, int maxDecimals)
{
    const std::optional<int> n = settingValue(setting);
    // A money setting of 7 exceeds the limit of 6 and changes nothing, while NULL arrives as 0 and
    // selects whole numbers.
    if (n && *n >= 0 && *n <= maxDecimals) {
        style.decimals = *n;
        style.displayFormat = formatPattern(*n);
        style.editFormat = editPattern(*n);
    }
    style.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void DisplayStyles::Para_Ondalik(const QVariant &paraOndalik)
{
    setPlain(money, paraOndalik, MaxMoneyDecimals);
}

void DisplayStyles::Miktar_Ondalik(const QVariant &miktarOndalik)
{
    setPlain(quantity, miktarOndalik, MaxQuantityDecimals);
}

void DisplayStyles::Para_Doviz_Ondalik(const QVariant &paraOndalik, const QString &currency)
{
    const std::optional<int> n = settingValue(paraOndalik);
    // Out of range leaves the whole style, the currency code with it, as it was.
    if (n && *n >= 0 && *n <= MaxMoneyDecimals) {
        documentCurrency.decimals = *n;
        documentCurrency.currency = currency;
        documentCurrency.displayFormat = currencyPattern(*n, currency);
        documentCurrency.editFormat = currencyEditPattern(*n, currency);
    }
    documentCurrency.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void DisplayStyles::Para_Doviz_OndalikSP(const QVariant &paraOndalik, const QString &currency)
{
    // Both calls write the same documentCurrency style, so the latest accepted one decides what is
    // shown.
    Para_Doviz_Ondalik(paraOndalik, currency);
}

} // namespace kv
