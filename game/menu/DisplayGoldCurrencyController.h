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

/// Follows the gold balance and shows it in plain decimal, from its first frame on.
class DisplayGoldCurrencyController final : public Platform::Component {
public:
    Platform::Ref<Platform::Text> Gold;

    void Inject(Platform::DiContainer& container) override;  // _currencyModel
    void Start() override;

    void UpdateView();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Models::CurrencyModel> _currencyModel;
    Platform::Subscription _onGold;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
