#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Text;
}
namespace CoreEngine::Scripts::Models {
class CurrencyModel;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// Follows the coin balance and shows it in plain decimal, from the moment it is injected.
class DisplayCoinsCurrencyController final : public Platform::Component {
public:
    Platform::Ref<Platform::Text> Coins;

    void Inject(Platform::DiContainer& container) override;  // _currencyModel
    void Construct() override;

    void UpdateView();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Models::CurrencyModel> _currencyModel;
    Platform::Subscription _onCoins;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
