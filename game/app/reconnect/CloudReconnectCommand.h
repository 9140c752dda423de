#pragma once

#include <memory>

#include "base/Subscription.h"

namespace Platform {
class DiContainer;
class Engine;
class SignalBus;
namespace Rooms {
class IRoomSession;
}
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Reconnecting {

/// Answers a failed backend call: leaves any room, disconnects the room service, shows the
/// reconnect popup over nothing else, waits until the network is reachable (a check every 5 s
/// of real time) and moves the machine to ReconnectingState. During the start-up the failing
/// load action's own retry popup is the way on, so the reconnection is only remembered and
/// runs once the machine has reached the menu.
class CloudReconnectCommand {
public:
    /// Seconds of real time between two checks of the network.
    static constexpr float RetrySeconds = 5.f;

    void Inject(Platform::DiContainer& container);
    void Execute();
    /// Goes on when the network is reachable, otherwise checks again after RetrySeconds.
    void TryRecconect();
    /// Closes the popup and asks for the reconnecting state.
    void ReconnectSuccessed();

private:
    void Reconnect();
    void OnMenuScene();

    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Modules::MachineState::MachineState> _machineState;
    std::shared_ptr<Platform::Rooms::IRoomSession> _rooms;  // null when no room client is bound
    std::shared_ptr<Platform::Engine> _engine;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Subscription _onLoadScene;
    bool _afterStartup = false;  // a failure came during the start-up
    // Timers and posted calls check it: they may come after this command is gone.
    std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

}  // namespace CoreEngine::Scripts::Reconnecting
