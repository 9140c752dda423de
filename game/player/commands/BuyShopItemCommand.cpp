/*
 * Routes a purchase to one of two services and hands it the signal's callbacks, keeping no state
 * of its own about the purchase.
 */
#include "game/player/commands/BuyShopItemCommand.h"

#include "base/Log.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/player/purchase/PurchaseService.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Commands {

void BuyShopItemCommand::Inject(Platform::DiContainer& container) {
    _purchaseService = container.Resolve<Modules::Purchase::PurchaseService>();
    _titleCloudStorage = container.Resolve<Modules::Cloud::ITitleCloudStorage>();
}

void BuyShopItemCommand::Execute(const Signals::PlayerSignal::BuyShopItemSignal& signal) {
    const Modules::Shop::ShopItem& item = signal.Item;
    // The return inside this branch keeps a real-money item from also being bought with virtual
    // currency. The store path gets only the Sku, the catalogue path the whole item.
    if (item.RealMoney()) {
        Platform::Log::Info("Native buy: " + item.Sku);
        _purchaseService->BuyItem(item.Sku, signal.OnSuccess, signal.OnError);
        return;
    }
    Platform::Log::Info("Virtual buy: " + item.Sku);
    _titleCloudStorage->BuyItem(item, signal.OnSuccess, signal.OnError);
}

}  // namespace CoreEngine::Scripts::Commands
