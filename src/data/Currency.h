#pragma once

#include <QString>

namespace kv {

// The lira under its names: its rate is always 1.
inline bool isLocalCurrency(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    return c == QStringLiteral("TL") || c == QStringLiteral("TRY") || c == QStringLiteral("YTL");
}

} // namespace kv
