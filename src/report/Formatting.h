#pragma once

// Values as layouts show them: the office-program format functions (Format,
// FormatFloat, FormatDateTime), display formats of memos and the plain text of a
// value, all with Turkish separators ("." thousands, "," decimals).

#include "report/Layout.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kv::report {

bool isNumeric(const QVariant &v);
bool isInteger(const QVariant &v);
bool isTemporal(const QVariant &v);
double toNumber(const QVariant &v, bool *ok = nullptr); // text is read with "," or "."
QDateTime toDateTime(const QVariant &v, bool *ok = nullptr);

// The text of a value without a display format: numbers in the general form
// ("12,5"), dates dd.MM.yyyy, times HH:mm:ss, null as empty.
QString valueText(const QVariant &v);

// Format("%2.2n %s", [...]): d u x e f g n m p s with index, width, precision and "-".
QString formatString(const QString &format, const QVariantList &args);
// FormatFloat: "#,##0.00" style patterns, sections separated by ";".
QString formatFloat(const QString &pattern, double value);
// FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm, quoted text.
QString formatDateTime(const QString &format, const QDateTime &value);
// A memo's display format applied to one value; values it does not fit are shown plainly.
QString formatDisplay(const QVariant &value, const DisplayFormat &format);

} // namespace kv::report
