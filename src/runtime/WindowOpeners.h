#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv {

// Windows opened by name: the main window's commands, and windows that a lower layer
// opens above it (the quotation editor's price analysis, the editors' settings). The
// program registers them at start-up.
struct WindowOpeners
{
    using Opener = std::function<void(QWidget *parent)>;
    static void set(const QString &name, Opener opener); // an empty opener removes it
    static Opener get(const QString &name);              // empty when none is set
    static QStringList names();                          // every window set, sorted
};

} // namespace kv
