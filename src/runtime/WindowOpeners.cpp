/*
 * Holds two tables from window name to function, one for windows opened by name and one for pages
 * hosted in other windows. Each function type has its own static map, so an opener and a page
 * maker may share a name.
 */
#include "runtime/WindowOpeners.h"

#include <QHash>

namespace kv {

namespace {
template <typename F> QHash<QString, F> &registry()
{
    static QHash<QString, F> map;
    return map;
}

template <typename F> void put(const QString &name, F f)
{
    // An empty function removes the entry, so names() lists just the windows that can be opened.
    if (f)
        registry<F>().insert(name, std::move(f));
    else
        registry<F>().remove(name);
}
} // namespace

void WindowOpeners::set(const QString &name, Opener opener) { put(name, std::move(opener)); }

WindowOpeners::Opener WindowOpeners::get(const QString &name) { return registry<Opener>().value(name); }

QStringList WindowOpeners::names()
{
    QStringList out = registry<Opener>().keys();
    out.sort();
    return out;
}

void WindowOpeners::setPage(const QString &name, PageMaker maker) { put(name, std::move(maker)); }

WindowOpeners::PageMaker WindowOpeners::page(const QString &name) { return registry<PageMaker>().value(name); }

} // namespace kv
