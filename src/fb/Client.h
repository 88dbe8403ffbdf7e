#pragma once

#include <firebird/Interface.h>

#include "fb/Error.h"

namespace fb {

// Process-wide entry points of the Firebird OO API.
struct Client
{
    static Firebird::IMaster *master();
    static Firebird::IUtil *util();
    static Firebird::IProvider *provider();
};

// Runs f with a throwing status wrapper and turns the API's exception into fb::Error.
template <typename F> auto call(F &&f)
{
    struct StatusGuard
    {
        Firebird::ThrowStatusWrapper status{Client::master()->getStatus()};
        ~StatusGuard() { status.dispose(); }
    } guard;
    try {
        return f(&guard.status);
    } catch (const Firebird::FbException &e) {
        throw Error::fromStatus(e.getStatus());
    }
}

} // namespace fb
