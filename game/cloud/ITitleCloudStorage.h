#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/player/configs/ShopItem.h"

namespace CoreEngine::Scripts::Modules::Cloud {

/// What belongs to the whole game on the backend: title data, the shop catalogue and its
/// purchases. Callbacks as for IUserCloudStorage.
class ITitleCloudStorage {
public:
    using Callback = std::function<void()>;
    using OnShopItems = std::function<void(const std::vector<Shop::ShopItem>&)>;
    using OnTitleData = std::function<void(const std::map<std::string, std::string>&)>;

    virtual ~ITitleCloudStorage() = default;
    /// Buys a catalogue item for virtual currency at its main price.
    virtual void BuyItem(const Shop::ShopItem& item, Callback onSuccess, Callback onError) = 0;
    /// The shop items of the current catalogue version.
    virtual void GetShopItems(OnShopItems onSuccess, Callback onError) = 0;
    /// Title data for the keys; keys the title lacks are absent.
    virtual void GetTitleData(const std::vector<std::string>& keys, OnTitleData onSuccess,
                              Callback onError) = 0;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
