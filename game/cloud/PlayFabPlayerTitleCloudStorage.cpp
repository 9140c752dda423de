/*
 * Passes shop and title-data requests to the backend client and translates its answers for the
 * game. Catalogue requests and purchases both carry the version from CatalogVersion. Failed reads
 * go through FailAndSignal, which also announces a communication error, while a failed purchase is
 * only logged and reported to its caller. Inject must run before any request.
 */
#include "game/cloud/PlayFabPlayerTitleCloudStorage.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"

namespace CoreEngine::Scripts::Modules::Cloud {

using Platform::Log;
using Protocol::Backend::ErrorReport;

namespace {
// Lets callers leave a callback empty: calling an empty std::function would throw.
void Run(const ITitleCloudStorage::Callback& callback) {
    if (callback)
        callback();
}
}  // namespace

void PlayFabPlayerTitleCloudStorage::Inject(Platform::DiContainer& container) {
    _dataHolder = Platform::Live<Configs::DataHolder>(container);
    _signalBus = container.Resolve<Platform::SignalBus>();
    _client = container.Resolve<Platform::Backend::BackendClient>();
}

// Read from the configuration at each request instead of being stored; without a ConnectionConfig
// the result is an empty string.
std::string PlayFabPlayerTitleCloudStorage::CatalogVersion() {
    auto connection = _dataHolder->GetConfig<Configs::ConnectionConfig>();
    return connection ? connection->ShopVersion : std::string();
}

// Wraps the caller's error callback for the client. The caller hears of the failure first, and the
// signal that starts the reconnection follows.
Platform::Backend::OnError PlayFabPlayerTitleCloudStorage::FailAndSignal(Callback onError) {
    return [this, onError = std::move(onError)](const ErrorReport&) {
        Run(onError);
        _signalBus->Fire(Signals::CloudSignal::CloudCommunicationErrorSignal{});
    };
}

void PlayFabPlayerTitleCloudStorage::BuyItem(const Shop::ShopItem& item, Callback onSuccess,
                                             Callback onError) {
    // Sends the main currency and price that ToShopItems took from the catalogue entry, so an item
    // has to keep both unchanged until it is bought.
    _client->PurchaseItem(
        CatalogVersion(), item.Sku, item.mainCurrency, item.mainPrize,
        [this, onSuccess](const Protocol::Backend::GrantResponse&) {
            // Fired before the caller's callback, so the request to reread the balances is already
            // out when onSuccess runs.
            _signalBus->Fire(Signals::CloudSignal::GetPlayerInventorySignal{});
            Run(onSuccess);
        },
        [onError](const ErrorReport& report) {
            Log::Error("PurchaseItem error: " + report.Text());
            Run(onError);
        });
}

void PlayFabPlayerTitleCloudStorage::GetShopItems(OnShopItems onSuccess, Callback onError) {
    _client->GetCatalogItems(
        CatalogVersion(),
        [onSuccess](const Protocol::Backend::GetCatalogItemsResponse& response) {
            if (onSuccess)
                onSuccess(ToShopItems(response.Items));
        },
        FailAndSignal(std::move(onError)));
}

void PlayFabPlayerTitleCloudStorage::GetTitleData(const std::vector<std::string>& keys,
                                                  OnTitleData onSuccess, Callback onError) {
    _client->GetTitleData(
        keys,
        [onSuccess](const Protocol::Backend::KeyValueResponse& response) {
            if (onSuccess)
                onSuccess(response.Data);
        },
        FailAndSignal(std::move(onError)));
}

// Keeps the catalogue's order but may return fewer items than it was given.
std::vector<Shop::ShopItem> PlayFabPlayerTitleCloudStorage::ToShopItems(
    const std::vector<Protocol::Backend::CatalogItem>& catalog) {
    std::vector<Shop::ShopItem> items;
    for (std::size_t position = 0; position < catalog.size(); ++position) {
        const Protocol::Backend::CatalogItem& entry = catalog[position];
        // The front() calls below need at least one price and one bundled currency; an entry
        // lacking either is logged and skipped, and the rest still load.
        if (entry.Prices.empty() || entry.BundledCurrencies.empty()) {
            Log::Error("PlayFabPlayerTitleCloudStorage: catalogue item " + entry.ItemId +
                       " has no price or grants no currency; left out of the shop");
            continue;
        }
        Shop::ShopItem item;
        item.DisplayName = entry.DisplayName;
        item.Sku = entry.ItemId;
        for (const auto& price : entry.Prices)
            item.Price.emplace_back(price.Code, static_cast<std::uint32_t>(price.Amount));
        item.Comsumable = entry.Consumable;
        // The first price listed becomes the one BuyItem charges, while Price keeps them all.
        // Likewise only the first bundled currency is shown as the gain.
        item.mainCurrency = entry.Prices.front().Code;
        item.mainPrize = static_cast<std::uint32_t>(entry.Prices.front().Amount);
        item.addCurrency = entry.BundledCurrencies.front().Code;
        item.valueAdd = static_cast<std::uint32_t>(entry.BundledCurrencies.front().Amount);
        // Grows by 10 per catalogue position, skipped entries included: if the second of three
        // entries is left out, the others get 0 and 20. Reordering the catalogue therefore changes
        // the bonuses.
        item.bonus = static_cast<int>(10 * position);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace CoreEngine::Scripts::Modules::Cloud
