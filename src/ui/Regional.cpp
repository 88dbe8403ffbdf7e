/*
 * Gives a Qt application Turkish conventions: the default locale, fixed date and time texts, and
 * Turkish wording for Qt's own dialogs. The formatters take a QVariant, pick out its date or time
 * part and print it in the fixed format. Translation setup installs a small built-in translator
 * first and then tries Qt's catalogue.
 */
#include "ui/Regional.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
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
    return u"HH:mm"_s;
}

QString formatDate(const QVariant &value)
{
    QDate d;
    // A variant of another type, text included, leaves d null, and the validity check below turns
    // that into an empty string.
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

namespace {
// Qt's Turkish catalogue lacks the file type names the file dialogs show ("Folder").
class FileTypeTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const QHash<QByteArray, QString> names = {
            {"Folder", u"Klasör"_s},     {"File Folder", u"Klasör"_s}, {"Drive", u"Sürücü"_s},
            {"File", u"Dosya"_s},        {"%1 File", u"%1 Dosyası"_s}, {"Shortcut", u"Kısayol"_s},
            {"Alias", u"Kısayol"_s},     {"Unknown", u"Bilinmiyor"_s},
        };
        // A source text missing from the table gives a null string, which tells Qt to ask the next
        // translator.
        return names.value(QByteArray(source));
    }
};
} // namespace

bool installQtTurkishTranslations(QApplication &app)
{
    // Qt asks the translator installed last first, so the catalogue below takes precedence and
    // this one fills its gaps. It stays installed, owned by app, even when the catalogue cannot be
    // loaded.
    QApplication::installTranslator(new FileTypeTranslator(&app));
    auto *translator = new QTranslator(&app);
    if (!translator->load(u"qtbase_tr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

} // namespace kv::ui
