#pragma once

#include <cstdint>

#include "game/util/NotifiableValue.h"

namespace CoreEngine::Scripts::Models {

/// The client's mirror of the backend's balances. Only balances the backend reported are ever
/// stored here; both start at 0 until the inventory arrives. 64-bit, as the backend's are.
class CurrencyModel {
public:
    /// Coins ("C0").
    Utils::NotifiableValue<std::int64_t> Coins{0};
    /// Gold ("C1").
    Utils::NotifiableValue<std::int64_t> Gold{0};
};

}  // namespace CoreEngine::Scripts::Models
