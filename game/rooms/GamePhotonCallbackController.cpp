/*
 * Reacts to the end of a room session during a match. Construct subscribes to two PhotonCallback
 * lists; both handlers send the state machine to the menu, and the one for a lost connection also
 * shows a popup and fires the Disconnect signal.
 */
#include "game/rooms/GamePhotonCallbackController.h"

#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/app/signals/GameSignal.h"
#include "game/rooms/PhotonCallback.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Game {

void GamePhotonCallbackController::Inject(Platform::DiContainer& container) {
    _machineState = container.Resolve<MachineState::MachineState>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _photonCallback = container.Resolve<PhotonCallback>();
}

void GamePhotonCallbackController::Construct() {
    _onDisconnected = _photonCallback->OnDisconnectedFromPhotonAction.Add(
        [this] { OnDisconnectedFromPhotonAction(); });
    _onLeftRoom = _photonCallback->OnLeftRoomAction.Add([this] { OnLeftRoomAction(); });
}

// PhotonCallback outlives this scene and both handlers capture this, so they must be gone before
// the component is.
void GamePhotonCallbackController::OnDestroy() {
    _onDisconnected.Reset();
    _onLeftRoom.Reset();
}

void GamePhotonCallbackController::OnLeftRoomAction() {
    _machineState->Transition(MachineState::StateTransitions::GoMenu);
}

void GamePhotonCallbackController::OnDisconnectedFromPhotonAction() {
    // The menu transition is requested before the popup is shown, and the signal is fired last,
    // after both.
    OnLeftRoomAction();
    // The popup may still be open when this component is destroyed, so its callback captures the
    // window manager and not this.
    auto windows = _windowManager;
    Platform::GameObject& window = _popupFactory->GetOnlyText(
        "Error", "You are disconnected from game !", [windows] { windows->HideTop(); });
    _windowManager->Show(window, false);
    _signalBus->Fire<Signals::GameSignal::Disconnect>();
}

}  // namespace CoreEngine::Scripts::Modules::Game
