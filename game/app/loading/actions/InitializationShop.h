#pragma once

#include <memory>

#include "game/app/loading/ILoadAction.h"

namespace CoreEngine::Scripts::Modules::Purchase {
class PurchaseService;
}

namespace CoreEngine::Scripts::Modules::LoadingScene::Actions {

/// Sets the store up with the shop items just downloaded. Done at once: the store's
/// initialisation goes on in the background.
class InitializationShop final : public ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    std::shared_ptr<Purchase::PurchaseService> _purchaseService;
    Platform::DiContainer* _injector = nullptr;
};

}  // namespace CoreEngine::Scripts::Modules::LoadingScene::Actions
