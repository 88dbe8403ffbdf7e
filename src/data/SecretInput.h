#pragma once

#include <QString>
#include <optional>

namespace kv {

// One line of standard input, without echo when it is a terminal (the prompt then goes to
// standard error). Lines are read in the order of the calls; nullopt at the end of input.
// For passwords, which never belong on a command line.
std::optional<QString> readSecretLine(const QString &prompt);

// For a program that holds passwords in memory: no core dump of it is ever written,
// and other processes of the same account may not read its memory (ptrace, /proc/mem).
void keepMemoryPrivate();

} // namespace kv
