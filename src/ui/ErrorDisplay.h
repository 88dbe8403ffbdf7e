#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace fb {
class Error;
}

namespace kv::ui {

// Shows an error: its Turkish sentence, and the database's own text under "Ayrıntılar".
// A lost connection first goes to the recovery (when one is set), and what it reports
// follows the error's sentence.
void showError(QWidget *parent, const fb::Error &e);
void showError(QWidget *parent, const std::exception &e);

// The program's way back from a lost connection: reconnects and returns what to tell
// the user (unsaved work lost, connected again or not). connectionLost, when given,
// tells whether a connection the program holds is dead: an error of another kind (the
// client library's report of a stale handle after a server restart, say) is then
// treated as the lost connection it is, so the first action reconnects.
void setConnectionRecovery(std::function<QString()> recover, std::function<bool()> connectionLost = {});

} // namespace kv::ui
