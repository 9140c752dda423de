#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Result.h"

namespace CoreEngine::Scripts::DebugCore {

/// Adds currency to the signed-in player's balance on the backend, as an operator would. Bound
/// into the root container by a program that runs its own backend in debug mode only; clients
/// of a standalone backend have no such service.
class DebugCurrencyGrant {
public:
    /// Adds `amount` of the currency code, answering the new balance.
    using GrantFunction =
        std::function<Platform::Result<std::int64_t>(const std::string& code, int amount)>;

    explicit DebugCurrencyGrant(GrantFunction grant) : _grant(std::move(grant)) {}

    Platform::Result<std::int64_t> Grant(const std::string& code, int amount) const {
        return _grant(code, amount);
    }

private:
    GrantFunction _grant;
};

}  // namespace CoreEngine::Scripts::DebugCore
