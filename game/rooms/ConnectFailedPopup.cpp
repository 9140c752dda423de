/*
 * Builds the error popup for a failed join and shows it through the window manager, leaving the
 * way back to the menu to the popup's callback.
 */
#include "game/rooms/ConnectFailedPopup.h"

#include "base/Log.h"
#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Modules::Game {

void ShowConnectFailedPopup(const std::shared_ptr<Views::Popups::PopupFactory>& popups,
                            const std::shared_ptr<Views::Popups::WindowManager>& windows,
                            const std::shared_ptr<MachineState::MachineState>& machine) {
    Platform::Log::Info("PhotonConnectToGame: showing \"Can't joint to game !\"");
    // The callback runs long after this function returns, so it holds its own shared pointers to
    // the machine and the window manager.
    Platform::GameObject& window =
        popups->GetOnlyText("Error", "Can't joint to game !", [machine, windows] {
            machine->Transition(MachineState::StateTransitions::GoMenu);
            windows->HideTop();
        });
    windows->Show(window, false);
}

}  // namespace CoreEngine::Scripts::Modules::Game
