#pragma once

#include <memory>

#include "game/app/signals/PlayerSignal.h"

namespace Platform {
class DiContainer;
}
namespace CoreEngine::Scripts::Modules::Purchase {
class PurchaseService;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class ITitleCloudStorage;
}

namespace CoreEngine::Scripts::Commands {

/// Buys a shop item: one with a real-money price through the platform's store, any other
/// from the backend's catalogue for virtual currency. The signal's OnSuccess or OnError runs
/// once the purchase is over; the balances are read again by the purchase paths themselves.
class BuyShopItemCommand {
public:
    void Inject(Platform::DiContainer& container);  // _purchaseService, _titleCloudStorage
    void Execute(const Signals::PlayerSignal::BuyShopItemSignal& signal);

private:
    std::shared_ptr<Modules::Purchase::PurchaseService> _purchaseService;
    std::shared_ptr<Modules::Cloud::ITitleCloudStorage> _titleCloudStorage;
};

}  // namespace CoreEngine::Scripts::Commands
