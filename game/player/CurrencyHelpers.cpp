/*
 * Maps the two virtual currency codes to names; any other code, RealMoney included, gives the text
 * "null" rather than an empty string.
 */
#include "game/player/CurrencyHelpers.h"

namespace CoreEngine::Scripts::Modules::Currency {

std::string CurrencyHelpers::CurrencyIdToName(std::string_view id) {
    if (id == Coins)
        return "Coins";
    if (id == Gold)
        return "Gold";
    return "null";
}

}  // namespace CoreEngine::Scripts::Modules::Currency
