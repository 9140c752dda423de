/*
 * Carries one shop item from its button through a purchase and back to the screen. Init stores the
 * item and OnInit announces it to the views that joined through Follow. Buy shows the waiting
 * popup and fires a signal with two callbacks, and the one that runs replaces the popup with a
 * result. Both handlers close windows by position, so they count on the waiting popup being on top
 * when the answer comes.
 */
#include "game/player/shop/ShopItemButtonController.h"

#include "base/Log.h"
#include "game/app/signals/PlayerSignal.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Shop {

Platform::Subscription ShopItemButtonController::Follow(
    Platform::Component& view, const char* viewName, std::function<void(const ShopItem&)> onInit) {
    auto* controller = view.GetComponent<ShopItemButtonController>();
    if (!controller) {
        Platform::Log::Error(std::string(viewName) + ": " + view.GetGameObject().Name() +
                             " has no ShopItemButtonController");
        // An empty subscription lets the calling view store the result without a check of its own.
        return {};
    }
    return controller->OnInit.Add(std::move(onInit));
}

void ShopItemButtonController::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _vocabulary = container.Resolve<Vocabulary::Vocabulary>();
}

void ShopItemButtonController::Start() {
    _started = true;
    // Without an earlier Init the views receive a default-constructed ShopItem here.
    OnInit.Invoke(_shopItem);
}

void ShopItemButtonController::Init(const ShopItem& item) {
    _shopItem = item;
    // Before Start the item is only stored: Init(A), Init(B), then Start announces B alone. After
    // Start each Init announces at once.
    if (_started)
        OnInit.Invoke(_shopItem);
}

void ShopItemButtonController::Buy() {
    // Shown before the signal is fired, since a refusal can come back at once, as from
    // PurchaseService::BuyItem without a controller, and OnError expects this popup on top.
    _windowManager->Show(_popupFactory->GetWaiting(), false);
    // The answer comes frames later; by then the shop may be gone (a reconnection closes
    // every window), and with it this button.
    Platform::Ref<ShopItemButtonController> self(this);
    _signalBus->Fire(Signals::PlayerSignal::BuyShopItemSignal(
        _shopItem,
        [self] {
            if (self)
                self->OnSuccess();
        },
        [self] {
            if (self)
                self->OnError();
        }));
}

void ShopItemButtonController::OnSuccess() {
    _windowManager->HideTop();
    _windowManager->Show(_popupFactory->PurchaseSuccess(), false);
}

void ShopItemButtonController::OnError() {
    // The first call removes the waiting popup, the second the shop beneath it.
    _windowManager->HideTop();
    _windowManager->HideTop();
    // The failure popup outlasts the shop just closed, so its callback captures the window manager
    // and not this button. The weak pointer keeps the popup's callback from holding the manager
    // alive.
    std::weak_ptr<Views::Popups::WindowManager> windows = _windowManager;
    Platform::GameObject& popup =
        _popupFactory->GetOnlyText(_vocabulary->Get("IDS_PURCHASE_FAIL_TITLE"),
                                   _vocabulary->Get("IDS_PURCHASE_FAIL_TEXT"), [windows] {
                                       if (auto manager = windows.lock())
                                           manager->HideTop();
                                   });
    _windowManager->Show(popup, false);
}

}  // namespace CoreEngine::Scripts::Modules::Shop
