#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class SignalBus;
class Text;
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Configs {
class PlayerConfig;
class StaticDataHolder;
}  // namespace CoreEngine::Scripts::Configs
namespace CoreEngine::Scripts::Models {
class CurrencyModel;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Views::MainMenu {

class ChooseSkinController;

/// The buy button of a locked skin: shows its gold price and buys it through the gold payment,
/// behind the waiting popup.
class BlockSkinButtonController final : public Platform::Component {
public:
    Platform::Ref<MainMenu::ChooseSkinController> ChooseSkinController;
    /// The price label.
    Platform::Ref<Platform::Text> Cost;

    /// The signal bus, _playerGamestate, _windowManager, the static data holder, _popupFactory
    void Inject(Platform::DiContainer& container) override;
    /// Listens to the button on its own object and shows the price of the skin on show.
    void Construct() override;

    /// Shows the price of the skin on show, in red when the gold is short of it.
    void Refresh();
    static constexpr Platform::Color NeedMoreMoneyColor{1.f, 0.f, 0.f, 1.f};

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void OnClick();

    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Popups::WindowManager> _windowManager;
    std::shared_ptr<Configs::StaticDataHolder> _staticDataHolder;
    std::shared_ptr<Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Configs::PlayerConfig> _playerConfig;
    std::shared_ptr<Models::CurrencyModel> _currencyModel;
    Platform::Ref<Platform::Button> _button;
    Platform::Subscription _onClick;
    Platform::Subscription _onGold;
    Platform::Color _costStartColor = Platform::Color::White();
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
