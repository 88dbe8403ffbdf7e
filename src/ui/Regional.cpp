#include "ui/Regional.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>
#include <QTime>
#include <QTranslator>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv::ui {

void applyTurkishRegionalFormats(QApplication &app)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QLocale::setDefault(turkish);
    // Widgets made before this call keep the locale they started with.
    for (QWidget *w : app.allWidgets())
        w->setLocale(turkish);
}

QString dateFormat()
{
    return u"dd.MM.yyyy"_s;
}

QString timeFormat()
{
    return u"HH:mm:ss"_s;
}

QString formatDate(const QVariant &value)
{
    QDate d;
    if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    // Numeric formats only, so the C locale's toString is right.
    return d.isValid() ? d.toString(dateFormat()) : QString();
}

QString formatTime(const QVariant &value)
{
    QTime t;
    if (value.typeId() == QMetaType::QDateTime)
        t = value.toDateTime().time();
    else if (value.typeId() == QMetaType::QTime)
        t = value.toTime();
    return t.isValid() ? t.toString(timeFormat()) : QString();
}

bool installQtTurkishTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(u"qtbase_tr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

} // namespace kv::ui
