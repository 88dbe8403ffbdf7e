/*
 * Fetches the client library's entry interfaces on first use and keeps the pointers in function
 * statics for the whole process.
 */
#include "fb/Client.h"

namespace fb {

Firebird::IMaster *Client::master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *Client::util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *Client::provider()
{
    static Firebird::IProvider *p = master()->getDispatcher();
    return p;
}

} // namespace fb
