#pragma once

#include "game/util/NotifiableValue.h"

namespace CoreEngine::Scripts::Models {

/// The client's mirror of the backend's balances. Only balances the backend reported are ever
/// stored here; both start at 0 until the inventory arrives.
class CurrencyModel {
public:
    /// Coins ("C0").
    Utils::NotifiableValue<int> Coins{0};
    /// Gold ("C1").
    Utils::NotifiableValue<int> Gold{0};
};

}  // namespace CoreEngine::Scripts::Models
