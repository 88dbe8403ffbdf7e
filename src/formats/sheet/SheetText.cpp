/*
 * Builds the refusal messages and the cell texts that the .xls and .xlsx readers share, so equal
 * values look the same from either format.
 */
#include "sheet/SheetText.h"

#include <QDir>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

QString sheetUnreadable(const QString &path, const QString &reason)
{
    // Both values go into one arg call, so a "%2" inside the path is not taken for a placeholder.
    return u"Excel dosyası okunamadı: %1\n%2"_s.arg(QDir::toNativeSeparators(path), reason);
}

QString sheetPasswordProtected(const QString &path)
{
    return u"Excel dosyası parola ile korunuyor: %1\nDosyayı Excel'de parolasız kaydedip yeniden deneyiniz."_s.arg(
        QDir::toNativeSeparators(path));
}

QString Sheet::numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return u"0"_s; // also -0
    // The 'f' form avoids an exponent, and the shortest precision gives the fewest digits that
    // read back as the same double: 12.5 becomes "12,5".
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    s.replace(u'.', u',');
    return s;
}

QString Sheet::dateTimeText(const QDate &date, const QTime &time, DateForm form)
{
    switch (form) {
    case DateForm::Date:
        return date.toString(u"dd.MM.yyyy"_s);
    case DateForm::Time:
        return time.toString(u"HH:mm:ss"_s);
    case DateForm::DateTime:
        return date.toString(u"dd.MM.yyyy"_s) + u' ' + time.toString(u"HH:mm:ss"_s);
    }
    return {};
}

} // namespace kv
