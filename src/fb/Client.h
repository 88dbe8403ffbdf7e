#pragma once

#include <firebird/Interface.h>

#include "fb/Error.h"
#include "fb/SlowServer.h"

#include <optional>
#include <type_traits>

namespace fb {

// Process-wide entry points of the Firebird OO API.
struct Client
{
    static Firebird::IMaster *master();
    static Firebird::IUtil *util();
    static Firebird::IProvider *provider();
};

// Runs f with a throwing status wrapper and turns the API's exception into fb::Error.
template <typename F> auto callDirect(F &&f)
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

// callDirect(), on a helper thread when the call may wait for a server that stopped
// answering (see SlowServer.h).
template <typename F> auto call(F &&f)
{
    if (!detail::watching())
        return callDirect(f);
    using R = decltype(callDirect(f));
    if constexpr (std::is_void_v<R>) {
        detail::runWatched([&] { callDirect(f); });
    } else {
        std::optional<R> result;
        detail::runWatched([&] { result.emplace(callDirect(f)); });
        return std::move(*result);
    }
}

} // namespace fb
