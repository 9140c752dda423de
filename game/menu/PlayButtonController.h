#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace Platform {
class SignalBus;
}
namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}
namespace CoreEngine::Scripts::Modules::Analytics {
class IAnalytics;
}

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On the play button: records the press, saves the game state at once and leaves the menu to
/// look for a game.
class PlayButtonController final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // MachineState, bus, analytics
    void Construct() override;

    void OnClick();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<MachineState::MachineState> _machineState;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Analytics::IAnalytics> _analyticsService;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
