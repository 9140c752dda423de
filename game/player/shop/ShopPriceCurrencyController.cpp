/*
 * Shows what a shop item's price is paid in, by a picture or by a money sign. Construct follows
 * the item through ShopItemButtonController, and OnInit compares its currency code with the known
 * ones to set the icon and the symbol.
 */
#include "game/player/shop/ShopPriceCurrencyController.h"

#include "game/player/CurrencyHelpers.h"
#include "game/player/shop/ShopItemButtonController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::Shop {

using Currency::CurrencyHelpers;

void ShopPriceCurrencyController::Construct() {
    _onInit = ShopItemButtonController::Follow(*this, "ShopPriceCurrencyController",
                                               [this](const ShopItem& item) { OnInit(item); });
}

void ShopPriceCurrencyController::OnInit(const ShopItem& item) {
    const std::string& code = item.mainCurrency;
    const bool virtualCurrency = code == CurrencyHelpers::Coins || code == CurrencyHelpers::Gold;
    if (Icon) {
        Icon->GetGameObject().SetActive(virtualCurrency);
        if (virtualCurrency)
            Icon->Sprite = code == CurrencyHelpers::Coins ? Coins : Gold;
    }
    // Any code but real money clears the text, so a sign from an earlier item cannot linger beside
    // a coin price.
    if (Symbol)
        Symbol->Value = code == CurrencyHelpers::RealMoney ? MoneySymbol : std::string();
}

}  // namespace CoreEngine::Scripts::Modules::Shop
