/*
 * Keeps one process-wide table of openers by name; setting a name again replaces its opener.
 */
#include "app/WindowOpeners.h"

#include <QHash>

namespace kv {

namespace {
QHash<QString, WindowOpeners::Opener> &openers()
{
    // Built on first use, so registration works even during static initialisation.
    static QHash<QString, WindowOpeners::Opener> map;
    return map;
}
} // namespace

void WindowOpeners::set(const QString &name, Opener opener)
{
    if (opener)
        openers().insert(name, std::move(opener));
    else
        openers().remove(name);
}

WindowOpeners::Opener WindowOpeners::get(const QString &name)
{
    // An unknown name yields an empty function; test it before calling.
    return openers().value(name);
}

} // namespace kv
