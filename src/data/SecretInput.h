#pragma once

#include <QString>
#include <optional>

namespace kv {

// One line of standard input, without echo when it is a terminal (the prompt then goes to
// standard error). Lines are read in the order of the calls; nullopt at the end of input.
// For passwords, which never belong on a command line.
std::optional<QString> readSecretLine(const QString &prompt);

} // namespace kv
