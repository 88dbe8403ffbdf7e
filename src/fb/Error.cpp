#include "fb/Error.h"

#include "fb/Client.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace fb {

Error::Error(QString message, long gdsCode, int sqlCode)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_gdsCode(gdsCode), m_sqlCode(sqlCode)
{
}

Error Error::fromStatus(const Firebird::IStatus *status)
{
    char buf[4096];
    auto *st = const_cast<Firebird::IStatus *>(status);
    Client::util()->formatStatus(buf, sizeof(buf), st);
    // The server's text is in the connection character set (UTF8).
    Error e(QString::fromUtf8(buf).trimmed());
    const intptr_t *v = status->getErrors();
    bool first = true;
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        const intptr_t value = v[1];
        if (kind == isc_arg_gds) {
            if (first) {
                e.m_gdsCode = static_cast<long>(value);
                first = false;
            }
            if (value == isc_lock_conflict || value == isc_deadlock || value == isc_update_conflict)
                e.m_lockConflict = true;
        }
        if (kind == isc_arg_cstring) {
            v += 3;
            continue;
        }
        v += 2;
    }
    e.m_sqlCode = static_cast<int>(isc_sqlcode(const_cast<ISC_STATUS *>(status->getErrors())));
    return e;
}

bool Error::isLockConflict() const { return m_lockConflict; }

} // namespace fb
