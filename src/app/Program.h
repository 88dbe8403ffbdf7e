#pragma once

namespace kv {

// Every window the main window's commands open by name, registered in one place:
// the program calls this at start, and so do the tests of the main window's pages,
// so a missing or wrong registration shows in the tests.
void registerWindowOpeners();

} // namespace kv
