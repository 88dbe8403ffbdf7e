#include "ui/WindowSize.h"

#include "data/ProgramFolder.h"
#include "ini/IniFile.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

const QString kWidth = u"Genislik"_s;
const QString kHeight = u"Yukseklik"_s;

// Stores the size a window is left at when it hides (closing, accepting, rejecting).
class SizeKeeper : public QObject
{
public:
    SizeKeeper(QWidget *window, QString name) : QObject(window), m_window(window), m_name(std::move(name))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show)
            m_shown = true;
        else if (event->type() == QEvent::Hide && m_shown && !m_window->isMinimized() && !Keyboard::shiftHeld())
            store();
        return false;
    }

private:
    void store() const
    {
        const QSize s = m_window->isMaximized() ? m_window->normalGeometry().size() : m_window->size();
        if (!s.isValid())
            return;
        QDir().mkpath(ProgramFolder::settingsFolder());
        IniFile ini(windowSizesFile());
        // A read-only program folder is no error: the window opens at its opening size.
        ini.writeString(m_name, kWidth, QString::number(s.width()));
        ini.writeString(m_name, kHeight, QString::number(s.height()));
    }

    QWidget *m_window;
    QString m_name;
    bool m_shown = false;
};

// The free area of the screen the window will show on, less room for its frame.
QSize roomFor(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize free = screen->availableGeometry().size();
    return {free.width() - 16, free.height() - 40};
}

} // namespace

QString windowSizesFile() { return ProgramFolder::settingsFile(u"Pencereler.ini"_s); }

void keepWindowSize(QWidget *window, const QString &name, const QSize &opening)
{
    QSize size = opening;
    if (!Keyboard::shiftHeld()) {
        const IniFile ini(windowSizesFile());
        const int w = ini.readString(name, kWidth).toInt();
        const int h = ini.readString(name, kHeight).toInt();
        if (w > 0 && h > 0)
            size = {w, h};
    }
    if (const QSize room = roomFor(window); room.isValid())
        size = size.boundedTo(room);
    window->resize(size.expandedTo(window->minimumSize()));
    new SizeKeeper(window, name);
}

} // namespace kv::ui
