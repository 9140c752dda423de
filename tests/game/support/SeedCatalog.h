#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/configs/ShopItem.h"

namespace TestSupport {

/// The shop items of the backend's seed catalogue (assets/backend/catalog.json), made as
/// start-up makes them from the catalogue it downloads: first price, first granted currency,
/// bonus 10 per place.
inline std::vector<CoreEngine::Scripts::Modules::Shop::ShopItem> SeedShopItems() {
    std::ifstream in(std::filesystem::path(BUMPER_SOURCE_DIR) / "assets/backend/catalog.json");
    const auto catalog = nlohmann::json::parse(in);
    std::vector<CoreEngine::Scripts::Modules::Shop::ShopItem> items;
    for (const auto& entry : catalog.at("catalogs").at(0).at("items")) {
        CoreEngine::Scripts::Modules::Shop::ShopItem item;
        item.Sku = entry.at("itemId");
        item.DisplayName = entry.at("displayName");
        item.Comsumable = entry.value("consumable", false);
        for (const auto& price : entry.at("prices"))
            item.Price.emplace_back(price.at("currency"), price.at("amount"));
        item.mainCurrency = item.Price.front().first;
        item.mainPrize = item.Price.front().second;
        const auto& grant = entry.at("bundledCurrencies").at(0);
        item.addCurrency = grant.at("currency");
        item.valueAdd = grant.at("amount");
        item.bonus = 10 * static_cast<int>(items.size());
        items.push_back(item);
    }
    return items;
}

/// A configuration holding only a PurchaseList of these items.
inline std::shared_ptr<CoreEngine::Scripts::Configs::DataHolder> ShopConfiguration(
    std::vector<CoreEngine::Scripts::Modules::Shop::ShopItem> items) {
    auto list = std::make_shared<CoreEngine::Scripts::Configs::PurchaseList>();
    list->Items = std::move(items);
    auto holder = std::make_shared<CoreEngine::Scripts::Configs::DataHolder>();
    holder->_list.push_back(list);
    return holder;
}

}  // namespace TestSupport
