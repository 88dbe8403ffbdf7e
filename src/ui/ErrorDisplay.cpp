#include "ui/ErrorDisplay.h"

#include "fb/Error.h"
#include "ui/Dialogs.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {
std::function<QString()> g_recover;
std::function<bool()> g_connectionLost;
bool g_recovering = false;
} // namespace

void setConnectionRecovery(std::function<QString()> recover, std::function<bool()> connectionLost)
{
    g_recover = std::move(recover);
    g_connectionLost = std::move(connectionLost);
}

void showError(QWidget *parent, const fb::Error &e)
{
    QString text = e.message();
    QString details = e.details();
    bool lost = e.isConnectionLost();
    if (!lost && !g_recovering && g_recover && g_connectionLost && g_connectionLost()) {
        // Whatever the error said, it came from a connection that is gone.
        lost = true;
        text = fb::Error::sentence(fb::Error::Kind::ConnectionLost);
        details = details.isEmpty() ? e.message() : e.message() + u"\n"_s + details;
    }
    if (lost && g_recover && !g_recovering) {
        // Errors raised while recovering (windows closing on a dead connection) are part of this one.
        const QScopedValueRollback guard(g_recovering, true);
        text += u"\n\n"_s + g_recover();
    } else if (lost && g_recovering) {
        return;
    }
    Dialogs::instance().detailedMessage(parent, u"Hata"_s, text, details, Icon::Error);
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
