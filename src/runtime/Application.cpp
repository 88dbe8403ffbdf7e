/*
 * Stops exceptions derived from std::exception at the edge of an event handler or a guarded() call
 * and shows them over the active window, so the program goes on.
 */
#include "runtime/Application.h"

#include "data/Dataset.h"
#include "fb/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QDialog>

using namespace Qt::StringLiterals;

namespace kv {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(u"Kavrin Velvora 1.0.9.1"_s);
    setOrganizationName(u"Kavrin Yazılım"_s);
}

void Application::saveAndClose(QDialog *window, Dataset *ds)
{
    // A save that throws makes guarded() return false and the window stays open. The qualified
    // accept() skips the window's own override.
    if (guarded([&] { ds->saveAndReread(); }))
        window->QDialog::accept();
}

void Application::discardAndClose(QDialog *window, Dataset *ds)
{
    // The result is ignored: the window closes even when discarding failed and the error was
    // shown.
    guarded([&] { ds->discardAndReread(); });
    // Not the window's own reject(), which may stand for "Vazgeç" itself.
    window->QDialog::reject();
}

void Application::showError(const QString &message)
{
    ui::Dialogs::instance().message(activeWindow(), u"Hata"_s, message, ui::Icon::Error);
}

bool Application::guarded(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        ui::showError(activeWindow(), e);
    }
    return false;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ui::showError(activeWindow(), e);
    }
    return false;
}

} // namespace kv
