#include "ui/ErrorDisplay.h"

#include "fb/Error.h"
#include "ui/Dialogs.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {
std::function<QString()> g_recover;
bool g_recovering = false;
} // namespace

void setConnectionRecovery(std::function<QString()> recover) { g_recover = std::move(recover); }

void showError(QWidget *parent, const fb::Error &e)
{
    QString text = e.message();
    if (e.isConnectionLost() && g_recover && !g_recovering) {
        // Errors raised while recovering (windows closing on a dead connection) are part of this one.
        const QScopedValueRollback guard(g_recovering, true);
        text += u"\n\n"_s + g_recover();
    } else if (e.isConnectionLost() && g_recovering) {
        return;
    }
    Dialogs::instance().detailedMessage(parent, u"Hata"_s, text, e.details(), Icon::Error);
}

void showError(QWidget *parent, const std::exception &e)
{
    if (const auto *db = dynamic_cast<const fb::Error *>(&e)) {
        showError(parent, *db);
        return;
    }
    Dialogs::instance().message(parent, u"Hata"_s, QString::fromLocal8Bit(e.what()), Icon::Error);
}

} // namespace kv::ui
