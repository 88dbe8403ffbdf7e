#pragma once

#include "sheet/Sheet.h"

namespace kv {

// The readers' messages: "cannot be read" with the reason, and "password-protected".
QString sheetUnreadable(const QString &path, const QString &reason);
QString sheetPasswordProtected(const QString &path);

} // namespace kv
