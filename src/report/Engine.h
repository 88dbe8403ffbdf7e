#pragma once

// The report engine: a layout, the data bound to its dataset names, and the
// preparation of pages from them.

#include "report/DataSource.h"
#include "report/Layout.h"
#include "report/PreparedReport.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace kv {
class Dataset;
}

namespace kv::report {

class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Binds a dataset name of the layout (case-insensitive); nullptr unbinds.
    // Bindings stay until re-bound, across load() and clear().
    void bind(const QString &name, std::shared_ptr<DataSource> source);
    void bind(const QString &name, kv::Dataset *dataset); // wraps in DatasetSource; nullptr unbinds
    std::shared_ptr<DataSource> source(const QString &name) const;
    QStringList boundNames() const;
    // Called for names the engine does not know (not its own variables such as
    // Page# or Date, nor the layout's variables), with the name as written in the
    // layout; the engine's own names match in any letter case.
    void setVariableResolver(std::function<std::optional<QVariant>(const QString &name)> resolver);
    // What Date, Time and Now show (read once per prepare(), so every page agrees);
    // an empty function means the computer's clock, the default.
    void setClock(std::function<QDateTime()> clock);

    // A missing file gives an empty layout without a file name, and true.
    bool load(const QString &path, QString *error);
    void clear(); // empty layout, no file name
    QString fileName() const;
    Layout &layout();
    const Layout &layout() const;
    // Writes the XML form; sets fileName. In a cross-platform layout, pictures of other
    // formats become PNG first (in the layout too), as that edition reads only PNG.
    bool save(const QString &path, QString *error);

    // Runs the layout over the bound data. notes: what the caller may show, each
    // once per run (script not run, unknown names, unbound datasets...).
    std::unique_ptr<PreparedReport> prepare(QStringList *notes = nullptr);

private:
    Layout m_layout;
    QString m_fileName;
    QHash<QString, std::shared_ptr<DataSource>> m_sources; // case-folded name
    QHash<QString, QString> m_boundNames;                 // case-folded -> as bound
    std::function<std::optional<QVariant>(const QString &)> m_resolver;
    std::function<QDateTime()> m_clock;
};

} // namespace kv::report
