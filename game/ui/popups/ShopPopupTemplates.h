#pragma once

namespace Platform {
class Resources;
}

namespace CoreEngine::Scripts::Views::Popups {

/// The shop's templates: "Popups/PopupShop", a window whose list area "Items" fills itself
/// with one button per shop item of the configuration, three to a row, and the two kinds of
/// item button it uses, each a card with the pack's picture, what it gives, its price with
/// what the price is paid in, and a bonus badge.
class ShopPopupTemplates {
public:
    /// The button of a coin pack.
    static constexpr const char* CoinsItem = "Popups/ShopItemCoins";
    /// The button of every other pack (gold).
    static constexpr const char* GoldItem = "Popups/ShopItemGold";

    static void Register(Platform::Resources& resources);
};

}  // namespace CoreEngine::Scripts::Views::Popups
