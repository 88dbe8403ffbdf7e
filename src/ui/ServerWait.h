#pragma once

namespace kv::ui {

// Installs, for the calling (GUI) thread, the window shown when the database server
// has not answered for three seconds: it says so in Turkish, shows that the program
// still waits, closes by itself when the answer comes, and offers "Bağlantıyı Kes",
// which aborts the server connections so that the action fails as a lost connection
// and the program's reconnect path takes over.
void installServerWait();
void uninstallServerWait();

} // namespace kv::ui
