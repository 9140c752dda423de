#pragma once

#include <string_view>
#include <vector>

#include "game/player/configs/BaseConfig.h"
#include "game/player/configs/ShopItem.h"

namespace CoreEngine::Scripts::Configs {

/// The shop's items. Start-up replaces Items with the items of the backend's catalogue.
class PurchaseList final : public ConfigRecord<PurchaseList> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.PurchaseList";

    std::vector<Modules::Shop::ShopItem> Items;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Items", self.Items);
    }
};

}  // namespace CoreEngine::Scripts::Configs
