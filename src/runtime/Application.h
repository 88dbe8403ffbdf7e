#pragma once

#include <QApplication>

class QDialog;

namespace kv {

class Dataset;

// The application object. Exceptions must not cross Qt's event loop: a database
// error (or any other) escaping an event handler stops that action here and its
// message is shown in a Turkish message box; pending edits stay in their transaction.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // For code that runs outside an event handler: runs f and shows an error as notify() does.
    static bool guarded(const std::function<void()> &f);
    static void showError(const QString &message);

    // "Kaydet" and "Vazgeç" of a window that edits one dataset in place: the changes are
    // saved (or given up) and read again, then the window closes; a refused save keeps it
    // open with the refusal shown.
    static void saveAndClose(QDialog *window, Dataset *ds);
    static void discardAndClose(QDialog *window, Dataset *ds);
};

} // namespace kv
