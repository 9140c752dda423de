/*
 * Tells whether an offer has a real-money price by scanning its price list; an empty list gives
 * false.
 */
#include "game/player/configs/ShopItem.h"

#include "game/player/CurrencyHelpers.h"

namespace CoreEngine::Scripts::Modules::Shop {

bool ShopItem::RealMoney() const {
    for (const auto& price : Price) {
        if (price.first == Currency::CurrencyHelpers::RealMoney)
            return true;
    }
    return false;
}

}  // namespace CoreEngine::Scripts::Modules::Shop
