#pragma once

#include <memory>
#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Models {
class CurrencyModel;
}
namespace CoreEngine::Scripts::Configs {
class AttributesList;
class DataHolder;
namespace Data {
class AttributeData;
}
}  // namespace CoreEngine::Scripts::Configs
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Views::MainMenu {

class AttributeViewController;

/// The upgrade list: one row per attribute of the downloaded configuration, each buying the
/// next level of its attribute for coins; the rows follow the coin balance.
class SpawnAttributesList final : public Platform::Component {
public:
    /// The row's object template; its root carries an AttributeViewController.
    Platform::TemplateBuilder Template;
    /// Where the rows go.
    Platform::Ref<Platform::GameObject> Parent;

    /// DataHolder, the game state, the currency model, the signal bus, the container, the
    /// popup factory and the window manager.
    void Inject(Platform::DiContainer& container) override;
    /// Builds the rows and starts following the balances.
    void Construct() override;

    void SpawnList(const Configs::AttributesList& config);
    /// Shows the row's level and price and sets its click action.
    void UpdateAttributeView(int index, AttributeViewController& view,
                             const Configs::Data::AttributeData& attribute);
    /// Checks every row against the coin balance.
    void CheckMoneyCondition();

    /// The rows made, in attribute order.
    const std::vector<Platform::Ref<AttributeViewController>>& Rows() const { return _attributes; }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void Upgrade(int index, int cost, const Configs::Data::AttributeData& attribute);

    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Models::CurrencyModel> _currencyModel;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::DiContainer* _container = nullptr;
    std::shared_ptr<Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Popups::WindowManager> _windowManager;
    std::vector<Platform::Ref<AttributeViewController>> _attributes;
    Platform::Subscription _onCoins;
    Platform::Subscription _onGold;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
