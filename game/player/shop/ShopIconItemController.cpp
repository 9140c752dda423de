/*
 * Chooses a button's picture by looking up the item's Sku in a fixed table when
 * ShopItemButtonController announces the item.
 */
#include "game/player/shop/ShopIconItemController.h"

#include <utility>

#include "game/player/shop/ShopItemButtonController.h"
#include "platform/ui/Image.h"

namespace CoreEngine::Scripts::Modules::Shop {

void ShopIconItemController::Construct() {
    _onInit = ShopItemButtonController::Follow(*this, "ShopIconItemController",
                                               [this](const ShopItem& item) { OnInit(item); });
}

void ShopIconItemController::OnInit(const ShopItem& item) {
    // The rows hold pointers, so building the table copies no sprite. A new pack needs a row here
    // to get its own picture.
    const std::pair<const char*, const Platform::Sprite*> pictures[] = {
        {"coins_pack_0", &Main0},  {"coins_pack_1", &Main1},  {"coins_pack_2", &Main2},
        {"gold_pack_0", &Second0}, {"gold_pack_1", &Second1}, {"gold_pack_2", &Second2},
    };
    if (!Image)
        return;
    for (const auto& [sku, picture] : pictures) {
        // Compares the whole text, so "coins_pack_10" does not match "coins_pack_1".
        if (item.Sku == sku) {
            Image->Sprite = *picture;
            return;
        }
    }
}

}  // namespace CoreEngine::Scripts::Modules::Shop
