#include "game/app/loading/actions/InitializationShop.h"

#include "game/player/purchase/PurchaseService.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::LoadingScene::Actions {

void InitializationShop::Inject(Platform::DiContainer& container) {
    _purchaseService = container.Resolve<Purchase::PurchaseService>();
    _injector = &container;
}

Platform::Routine InitializationShop::Action() {
    // Injected here, not when bound, so the service works on this run's configuration.
    _injector->Inject(*_purchaseService);
    _purchaseService->InitPurchaseService();
    SetDone();
    co_return;
}

}  // namespace CoreEngine::Scripts::Modules::LoadingScene::Actions
