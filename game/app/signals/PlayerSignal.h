#pragma once

#include <functional>
#include <utility>

#include "game/player/configs/ShopItem.h"

namespace CoreEngine::Scripts::Signals {

/// Signals about the player's account: a new player, shop purchases.
struct PlayerSignal {
    /// The backend holds no game state for the user: make a new player.
    struct CreatePlayerSignal {};

    /// Buy a shop item; OnSuccess or OnError runs once the purchase is over.
    struct BuyShopItemSignal {
        explicit BuyShopItemSignal(Modules::Shop::ShopItem item,
                                   std::function<void()> onSuccess = {},
                                   std::function<void()> onError = {})
            : Item(std::move(item)), OnSuccess(std::move(onSuccess)), OnError(std::move(onError)) {}
        const Modules::Shop::ShopItem Item;
        std::function<void()> OnSuccess;
        std::function<void()> OnError;
    };
};

}  // namespace CoreEngine::Scripts::Signals
