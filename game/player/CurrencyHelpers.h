#pragma once

#include <string>
#include <string_view>

namespace CoreEngine::Scripts::Modules::Currency {

/// The backend's currency codes.
class CurrencyHelpers {
public:
    static constexpr std::string_view Coins = "C0";
    static constexpr std::string_view Gold = "C1";
    /// The price code of an item sold for real money.
    static constexpr std::string_view RealMoney = "RM";

    /// "Coins" for "C0", "Gold" for "C1", "null" for every other code.
    static std::string CurrencyIdToName(std::string_view id);
};

}  // namespace CoreEngine::Scripts::Modules::Currency
