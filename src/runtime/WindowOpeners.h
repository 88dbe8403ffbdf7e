#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv {

// Windows of libraries built on top of kv_app, opened by the main window's
// commands by name; the program registers them at start-up.
struct WindowOpeners
{
    using Opener = std::function<void(QWidget *parent)>;
    static void set(const QString &name, Opener opener); // an empty opener removes it
    static Opener get(const QString &name);              // empty when none is set
    static QStringList names();                          // every window set, sorted

    // Windows that other windows host as pages (the warnings window's lists): the
    // maker creates one inside parent and returns it.
    using PageMaker = std::function<QWidget *(QWidget *parent)>;
    static void setPage(const QString &name, PageMaker maker); // an empty maker removes it
    static PageMaker page(const QString &name);                // empty when none is set
};

} // namespace kv
