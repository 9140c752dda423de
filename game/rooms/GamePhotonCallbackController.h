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
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Modules::Game {

class PhotonCallback;

/// In "Game": a room left returns to the menu; a lost connection returns to the menu and says
/// "You are disconnected from game !" over it.
class GamePhotonCallbackController final : public Platform::Component {
public:
    /// MachineState, WindowManager, PopupFactory, the signal bus, PhotonCallback.
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;
    void OnDestroy() override;

    void OnLeftRoomAction();
    void OnDisconnectedFromPhotonAction();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<MachineState::MachineState> _machineState;
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<PhotonCallback> _photonCallback;
    Platform::Subscription _onDisconnected;
    Platform::Subscription _onLeftRoom;
};

}  // namespace CoreEngine::Scripts::Modules::Game
