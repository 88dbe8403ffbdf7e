#pragma once

#include <QString>

namespace kv::ConnectionRecovery {

// The way back from a lost connection, installed as the error display's recovery:
// closes the windows whose unsaved work died with the server's transactions,
// reconnects the registry and the company database with the same settings, and
// returns what to tell the user. When the server is still away, the next action
// that needs the database tries again.
QString recover();
// Whether the registry's or the company's connection is held but no longer answers.
bool connectionLost();
void install();

} // namespace kv::ConnectionRecovery
