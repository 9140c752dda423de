#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class SignalBus;
}  // namespace Platform

namespace CoreEngine::Scripts::DebugCore {

class DebugCurrencyGrant;

/// Two debug buttons that add 1,000 coins or 100 gold on the backend and then read the
/// balances again. Without a grant service (a standalone backend) they only say so.
class DebugAddCurrencyController final : public Platform::Component {
public:
    static constexpr int CoinsAmount = 1000;
    static constexpr int GoldAmount = 100;

    Platform::Ref<Platform::Button> CoinsDebug;
    Platform::Ref<Platform::Button> GoldDebug;

    void Inject(Platform::DiContainer& container) override;  // _grant (optional), _signalBus
    void Construct() override;
    void OnDestroy() override;

    void Add(const std::string& code, int amount);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<DebugCurrencyGrant> _grant;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Subscription _onCoins;
    Platform::Subscription _onGold;
};

}  // namespace CoreEngine::Scripts::DebugCore
