#pragma once

#include <memory>

#include "game/cloud/ITitleCloudStorage.h"
#include "platform/backend/BackendClient.h"
#include "platform/di/Live.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}

namespace CoreEngine::Scripts::Modules::Cloud {

/// The game's storage on the backend: title data, the catalogue as shop items, purchases.
class PlayFabPlayerTitleCloudStorage final : public ITitleCloudStorage {
public:
    void Inject(Platform::DiContainer& container);

    void BuyItem(const Shop::ShopItem& item, Callback onSuccess, Callback onError) override;
    void GetShopItems(OnShopItems onSuccess, Callback onError) override;
    void GetTitleData(const std::vector<std::string>& keys, OnTitleData onSuccess,
                      Callback onError) override;

    /// The shop items of a catalogue, in its order, with bonus 10 × position; an item without a
    /// price or a granted currency is left out with an error line naming it.
    static std::vector<Shop::ShopItem> ToShopItems(
        const std::vector<Protocol::Backend::CatalogItem>& catalog);

private:
    std::string CatalogVersion();
    Platform::Backend::OnError FailAndSignal(Callback onError);

    Platform::Live<Configs::DataHolder> _dataHolder;  // bound anew by every reconnection
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
