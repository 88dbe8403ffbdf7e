#pragma once

#include <QString>
#include <QVariant>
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

    // Editors that open one document by its ID, for windows that list documents of a
    // kind another library edits (the report lists open orders by "Sipariş Düzenle"
    // and "Sipariş İncele"); the opener makes its own rights test.
    using DocumentOpener = std::function<void(QWidget *parent, const QVariant &id)>;
    static void setDocument(const QString &name, DocumentOpener opener); // an empty opener removes it
    static DocumentOpener document(const QString &name);                // empty when none is set
};

} // namespace kv
