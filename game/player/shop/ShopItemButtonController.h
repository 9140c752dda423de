#pragma once

#include <functional>
#include <memory>

#include "base/Subscription.h"
#include "game/player/configs/ShopItem.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::Modules::Shop {

/// On a shop item's button: holds its item, tells the button's other components about it
/// when it starts, and runs a purchase: a waiting popup, then the success popup over the
/// shop, or on failure the shop closed and a failure popup.
class ShopItemButtonController final : public Platform::Component {
public:
    /// The button's views: called with the item when the button starts (and on a later Init).
    Platform::CallbackList<const ShopItem&> OnInit;

    /// Subscribes `view` (a component on a button) to OnInit of the controller on its own
    /// object; with no controller there, logs one line naming the view and subscribes nothing.
    static Platform::Subscription Follow(Platform::Component& view, const char* viewName,
                                         std::function<void(const ShopItem&)> onInit);

    /// _signalBus, _popupFactory, _windowManager, _vocabulary
    void Inject(Platform::DiContainer& container) override;
    void Start() override;

    /// Sets the button's item.
    void Init(const ShopItem& item);
    const ShopItem& Item() const { return _shopItem; }

    /// The tap: opens the waiting popup and asks for the purchase.
    void Buy();
    /// The purchase went through: the waiting popup gives way to the success popup.
    void OnSuccess();
    /// The purchase failed: the waiting popup and the shop close, the failure popup opens.
    void OnError();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Vocabulary::Vocabulary> _vocabulary;
    ShopItem _shopItem;
    bool _started = false;
};

}  // namespace CoreEngine::Scripts::Modules::Shop
