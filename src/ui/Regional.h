#pragma once

#include <QString>
#include <QVariant>

class QApplication;

namespace kv::ui {

// Turkish locale as the default (thousands ".", decimals ","). Qt's Turkish short
// formats are "d.MM.yyyy" and "HH:mm"; the program's editors and lists use the
// fixed formats below instead.
void applyTurkishRegionalFormats(QApplication &app);

QString dateFormat(); // "dd.MM.yyyy"
QString timeFormat(); // "HH:mm": hours and minutes, as times are kept
// Empty for null or invalid values; a QDateTime shows its date (or time) part.
QString formatDate(const QVariant &value);
QString formatTime(const QVariant &value);

// Loads Qt's own Turkish texts (dialog buttons, context menus) from Qt's
// translations folder; false when the file is missing.
bool installQtTurkishTranslations(QApplication &app);

} // namespace kv::ui
