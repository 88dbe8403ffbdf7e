/*
 * Turns variant values into text with Turkish separators, and converts between numbers, text and
 * dates on the way. The type tests look at the stored type of a value, toNumber and toDateTime
 * build on them and report failure through an optional flag, and valueText gives the plain form.
 * formatDisplay picks a path by the kind of display format: numbers go to formatString or
 * formatFloat, dates through toDateTime to formatDateTime, and values that do not fit come back
 * through valueText. Nothing is remembered between calls, so they may come in any order.
 */
#include "report/Formatting.h"

#include "data/DisplayStyles.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

constexpr QChar Thousands = u'.';
constexpr QChar Decimal = u',';

// Supplies the day and month names of formatDateTime, independent of the computer's own locale.
// The locale is built on first use and handed out as a copy.
QLocale turkish()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// Expects bare digits without sign or decimals. It works from the right end, so an inserted dot
// never shifts a position still to come: "1234567" becomes "1234.567", then "1.234.567".
QString groupThousands(const QString &digits)
{
    QString out = digits;
    for (qsizetype pos = out.size() - 3; pos > 0; pos -= 3)
        out.insert(pos, Thousands);
    return out;
}

// Fixed notation with `decimals` places; thousands grouped when asked.
QString fixed(double v, int decimals, bool group)
{
    // Layout text can ask for any precision, so it is held to 0..18 before it reaches the
    // conversion.
    decimals = qBound(0, decimals, 18);
    // The magnitude alone is converted, so that grouping never meets a minus sign. With two places
    // and grouping, 1234.5 gives "1234.50", is split at the point and ends as "1.234,50".
    QString s = QString::number(std::fabs(v), 'f', decimals);
    const qsizetype point = s.indexOf(u'.');
    QString intPart = point < 0 ? s : s.left(point);
    const QString frac = point < 0 ? QString() : s.mid(point + 1);
    if (group)
        intPart = groupThousands(intPart);
    // The sign is decided on the rounded digits: -0.004 with two places has no digit other than
    // zero left and shows "0,00", not "-0,00".
    const bool negative =
        v < 0 && std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return (negative ? u"-"_s : QString()) + intPart + (frac.isEmpty() ? QString() : Decimal + frac);
}

// Whole part of a double held within qint64 (a cast of a larger value is undefined).
qint64 wholePart(double d)
{
    // Infinity and NaN have no whole part and count as 0.
    if (!std::isfinite(d))
        return 0;
    // The bounds lie just inside the qint64 range of about 9.22e18, so 1e30 becomes
    // 9200000000000000000. They also keep qAbs in formatString from overflowing.
    return qint64(qBound(-9.2e18, std::trunc(d), 9.2e18));
}

// Shortest form with up to `precision` significant digits. Zero or less means 15, which hides
// binary noise such as 0.1 + 0.2; above 17 a double has nothing more to tell. NaN and infinity
// give an empty text.
QString general(double v, int precision)
{
    if (std::isnan(v) || std::isinf(v))
        return QString();
    QString s = QString::number(v, 'g', precision <= 0 ? 15 : qMin(precision, 17));
    s.replace(u'.', Decimal);
    return s;
}

} // namespace

// Goes by the stored type, so a text like "12" is not numeric and neither is a Bool. Callers that
// accept those test for them separately.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return !v.isNull();
    default:
        return false;
    }
}

// Builds on isNumeric, so null is no integer either. A Double holding 3.0 still counts as a
// fraction type.
bool isInteger(const QVariant &v)
{
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Null dates are ruled out here, which lets toNumber do its day arithmetic without checking again.
bool isTemporal(const QVariant &v)
{
    const int t = v.typeId();
    return !v.isNull() && (t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime);
}

// Reads a value as a number and sets `ok` to false just for text that does not parse; the result
// is then 0. Null counts as a good 0, so a caller that must tell null from zero has to test for it
// first.
double toNumber(const QVariant &v, bool *ok)
{
    bool good = true;
    double out = 0;
    if (v.isNull() || !v.isValid()) {
        out = 0;
    } else if (isNumeric(v)) {
        out = v.toDouble();
    } else if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1 : 0;
    } else if (isTemporal(v)) {
        // Days since 30.12.1899, as office programs count dates; a time of day alone is its fraction.
        const QDateTime dt = toDateTime(v);
        // 31.12.1899 12:00 gives 1 + 0.5 = 1.5, and a bare 06:00 gives 0.25, because toDateTime
        // places times of day on the base date. toDateTime reverses this for numbers.
        out = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    } else {
        // A lone separator of either sort is taken as the decimal one: "12,5" and "12.5" both give
        // 12.5. With both present the dots are dropped first, so "1.234,5" goes through "1234,5"
        // to 1234.5.
        QString t = v.toString().trimmed();
        if (t.contains(u',') && t.contains(u'.'))
            t.remove(u'.'); // "1.234,5"
        t.replace(u',', u'.');
        out = t.toDouble(&good);
        if (!good)
            out = 0;
    }
    if (ok)
        *ok = good;
    return out;
}

// The counterpart of toNumber: dates start at midnight, times sit on 30.12.1899, numbers are day
// counts and other values are parsed as text. Check `ok` or isValid() before using the result.
QDateTime toDateTime(const QVariant &v, bool *ok)
{
    bool good = true;
    QDateTime out;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        out = v.toDateTime();
        break;
    case QMetaType::QDate:
        out = QDateTime(v.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        out = QDateTime(QDate(1899, 12, 30), v.toTime());
        break;
    default:
        if (isNumeric(v)) {
            const double d = v.toDouble();
            // Keeps the day count within what the conversion to qint64 and addDays can take. NaN
            // fails the comparison too and ends as not ok.
            if (std::fabs(d) < 3e6) {
                // Date and time of day apart: no time zone arithmetic in between.
                const double days = std::floor(d);
                // Rounding can reach a full 86400000 ms when the fraction is just below 1. The
                // division below then carries one day and the remainder restarts at 00:00, since
                // QTime has no 24:00.
                const qint64 ms = std::llround((d - days) * 86400000.0);
                out = QDateTime(QDate(1899, 12, 30).addDays(qint64(days) + ms / 86400000),
                                QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)));
            } else {
                good = false;
            }
        } else {
            const QString s = v.toString().trimmed();
            // Each pattern must match the whole text, so trying them in turn is enough to tell
            // them apart. The last one takes days and months without leading zeros, as in
            // "5.3.2024".
            for (const QString &f : {u"dd.MM.yyyy HH:mm:ss"_s, u"dd.MM.yyyy HH:mm"_s, u"dd.MM.yyyy"_s,
                                     u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd"_s, u"d.M.yyyy"_s}) {
                out = QDateTime::fromString(s, f);
                if (out.isValid())
                    break;
            }
            if (!out.isValid())
                out = QDateTime::fromString(s, Qt::ISODate);
            good = out.isValid();
        }
    }
    if (ok)
        *ok = good && out.isValid();
    return out;
}

// The plain form, and the fallback of formatDisplay. Null must be caught before the switch,
// because a null variant still carries a type and would otherwise be printed as that type's
// default.
QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        return general(v.toDouble(), 15);
    case QMetaType::QDate:
        return v.toDate().toString(u"dd.MM.yyyy"_s);
    case QMetaType::QTime:
        return v.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken as "no time given", so a date stored as a date-time shows without
        // 00:00:00.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"dd.MM.yyyy"_s);
        return dt.toString(u"dd.MM.yyyy HH:mm:ss"_s);
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        if (isNumeric(v))
            return QString::number(v.toLongLong());
        return v.toString();
    }
}

// Walks the format once and copies what is not a placeholder. A placeholder is read in fixed
// order: index with ":", "-", width, "." with precision, then the type letter. `next` is the
// argument the coming placeholder takes.
QString formatString(const QString &format, const QVariantList &args)
{
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const auto readInt = [&](int *n) {
            bool any = false;
            qint64 v = 0;
            if (j < format.size() && format.at(j) == u'*') {
                ++j;
                *n = next < args.size() ? int(qBound(qint64(0), wholePart(toNumber(args.at(next++))), qint64(1000))) : 0;
                return true;
            }
            while (j < format.size() && format.at(j).isDigit()) {
                // Capped at every digit, so a long run of digits can neither overflow nor ask for
                // enormous padding.
                v = qMin<qint64>(v * 10 + format.at(j).digitValue(), 1000);
                ++j;
                any = true;
            }
            *n = int(v);
            return any;
        };
        int number = 0;
        const qsizetype save = j;
        // A leading number is an index only when ":" follows. In "%1:s" it selects args.at(1) and
        // later placeholders go on from there; in "%8d" the position is put back and the 8 is read
        // again as width.
        if (readInt(&number) && j < format.size() && format.at(j) == u':')
            next = number, ++j;
        else
            j = save;
        bool left = false;
        if (j < format.size() && format.at(j) == u'-')
            left = true, ++j;
        int width = 0;
        readInt(&width);
        // -1 marks "no precision given", which each type replaces with its own default. A dot
        // without digits means 0.
        int precision = -1;
        if (j < format.size() && format.at(j) == u'.') {
            ++j;
            precision = 0;
            readInt(&precision);
        }
        // The text ended before a type letter, so the unfinished placeholder is shown as written.
        if (j >= format.size()) {
            out += format.mid(i);
            break;
        }
        const QChar type = format.at(j).toLower();
        // A missing argument acts as null: 0 for the number types and empty text for "s".
        const QVariant arg = next < args.size() ? args.at(next) : QVariant();
        ++next;
        QString piece;
        const double d = toNumber(arg);
        switch (type.unicode()) {
        case u'd':
        case u'u': {
            const qint64 n = wholePart(d);
            piece = QString::number(type == u'u' ? qAbs(n) : n);
            // Precision is a minimum count of digits, and the sign stays in front of the zeros:
            // "%.5d" with -42 gives "-00042".
            if (precision > 0) {
                const bool neg = piece.startsWith(u'-');
                QString digits = neg ? piece.mid(1) : piece;
                piece = (neg ? u"-"_s : QString()) + digits.rightJustified(precision, u'0');
            }
            break;
        }
        case u'x':
        case u'p':
            // Negative numbers appear in 64-bit two's complement, so -1 gives sixteen F digits.
            piece = QString::number(quint64(wholePart(d)), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, u'0');
            break;
        case u'e': {
            piece = QString::number(d, 'E', precision < 0 ? 15 : qMin(precision, 17) - 1);
            piece.replace(u'.', Decimal);
            break;
        }
        case u'f':
            piece = fixed(d, precision < 0 ? 2 : precision, false);
            break;
        case u'n':
            piece = fixed(d, precision < 0 ? 2 : precision, true);
            break;
        case u'm':
            piece = fixed(d, precision < 0 ? 2 : precision, true) + u" TL"_s;
            break;
        case u'g':
            piece = general(d, precision);
            break;
        case u's':
            // For text the precision is a maximum length: "%.3s" of "Ankara" gives "Ank".
            piece = valueText(arg);
            if (precision >= 0)
                piece = piece.left(precision);
            break;
        default:
            // An unknown letter is copied with its whole placeholder, and the argument is handed
            // back for the next one.
            piece = format.mid(i, j - i + 1);
            --next;
            break;
        }
        // Width is a minimum only; a longer piece is kept whole. Spaces go in front unless "-" was
        // given.
        if (piece.size() < width)
            piece = left ? piece.leftJustified(width, u' ') : piece.rightJustified(width, u' ');
        out += piece;
        i = j;
    }
    return out;
}

// NaN and infinity become empty text before the pattern is applied.
QString formatFloat(const QString &pattern, double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    return kv::formatNumber(value, pattern);
}

// Reads the format as runs of one repeated letter, upper and lower case alike, and the length of a
// run selects the form. An invalid date gives empty text, an empty format acts as "c".
QString formatDateTime(const QString &format, const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    const QString fmt = format.isEmpty() ? u"c"_s : format;
    const QDate d = value.date();
    const QTime t = value.time();
    const QLocale tr = turkish();
    // Must be known before the loop starts, since the hour normally stands ahead of its am/pm
    // marker.
    const bool twelveHour = fmt.contains(u"am/pm"_s, Qt::CaseInsensitive) ||
                            fmt.contains(u"a/p"_s, Qt::CaseInsensitive) ||
                            fmt.contains(u"ampm"_s, Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt.at(i);
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < fmt.size() && fmt.at(i + run).toLower() == lc)
            ++run;
        if (c == u'\'' || c == u'"') {
            // A quote without its partner takes the rest of the format as literal text.
            const qsizetype end = fmt.indexOf(c, i + 1);
            out += fmt.mid(i + 1, (end < 0 ? fmt.size() : end) - i - 1);
            i = end < 0 ? fmt.size() : end + 1;
            continue;
        }
        if (fmt.mid(i, 5).compare(u"am/pm"_s, Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? u"ÖÖ"_s : u"ÖS"_s;
            i += 5;
            continue;
        }
        if (fmt.mid(i, 3).compare(u"a/p"_s, Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? u"a"_s : u"p"_s;
            i += 3;
            continue;
        }
        switch (lc.unicode()) {
        case u'c':
            out += d.toString(u"dd.MM.yyyy"_s);
            if (t != QTime(0, 0))
                out += u' ' + t.toString(u"HH:mm:ss"_s);
            // Uses up one letter only, so a run of "c" repeats the whole output.
            run = 1;
            break;
        case u'd':
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += QString::number(d.day()).rightJustified(2, u'0');
            else if (run == 3)
                out += tr.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                out += tr.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (run == 5)
                out += d.toString(u"dd.MM.yyyy"_s);
            else
                out += tr.toString(d, QLocale::LongFormat);
            break;
        case u'm':
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += QString::number(d.month()).rightJustified(2, u'0');
            } else if (run == 3) {
                out += tr.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += tr.monthName(d.month(), QLocale::LongFormat);
            }
            break;
        case u'y':
            out += run <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0') : QString::number(d.year());
            break;
        case u'h': {
            int h = t.hour();
            if (twelveHour) {
                // 0 and 12 both show as 12, and 13 as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : QString::number(h).rightJustified(2, u'0');
            break;
        }
        case u'n':
            out += run == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            break;
        case u's':
            out += run == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, u'0');
            break;
        case u'z':
            out += run < 3 ? QString::number(t.msec()) : QString::number(t.msec()).rightJustified(3, u'0');
            break;
        case u't':
            out += run == 1 ? t.toString(u"HH:mm"_s) : t.toString(u"HH:mm:ss"_s);
            break;
        case u'/':
            // The slash stands for the date separator, a dot in Turkish: "dd/mm/yyyy" gives
            // "05.03.2024".
            out += QString(run, u'.');
            break;
        default:
            out += fmt.mid(i, run);
            break;
        }
        if (lc != u' ')
            lastWasHour = lc == u'h';
        i += run;
    }
    return out;
}

// The kind decides which values are accepted. A text that merely looks like a number or a date is
// not parsed here but shown as it is.
QString formatDisplay(const QVariant &value, const DisplayFormat &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (format.kind) {
    case DisplayFormat::Kind::Numeric: {
        if (!isNumeric(value))
            return valueText(value);
        const QString f = format.formatStr;
        if (f.isEmpty())
            return valueText(value);
        // The presence of "%" alone decides between a Format placeholder and a "#,##0.00" pattern.
        if (f.contains(u'%'))
            return formatString(f, {value});
        return formatFloat(f, value.toDouble());
    }
    case DisplayFormat::Kind::DateTime: {
        bool ok = false;
        if (!isTemporal(value) && !isNumeric(value))
            return valueText(value);
        // Numbers pass as day counts; one outside toDateTime's range is shown as a plain number.
        const QDateTime dt = toDateTime(value, &ok);
        return ok ? formatDateTime(format.formatStr, dt) : valueText(value);
    }
    case DisplayFormat::Kind::Boolean: {
        // The format holds the two words with the one for false first: "Hayır,Evet" shows true as
        // "Evet". Fewer than two words fall back to True/False.
        const QStringList names = format.formatStr.split(u',');
        bool b;
        if (value.typeId() == QMetaType::Bool)
            b = value.toBool();
        else if (isNumeric(value))
            b = value.toDouble() != 0;
        else
            return valueText(value);
        if (names.size() >= 2)
            return b ? names.at(1) : names.at(0);
        return b ? u"True"_s : u"False"_s;
    }
    case DisplayFormat::Kind::Text:
        break;
    }
    return valueText(value);
}

} // namespace kv::report
