/*
 * Shows one error window as soon as the component starts; the callback handed to the popup factory
 * moves the state machine to the menu and takes the top window away.
 */
#include "game/app/scenes/MatchUnavailableController.h"

#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Managers {

void MatchUnavailableController::Inject(Platform::DiContainer& container) {
    _machineState = container.Resolve<Modules::MachineState::MachineState>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
}

void MatchUnavailableController::Start() {
    // The callback captures these shared pointers instead of `this`, so it can still run after the
    // component is gone.
    auto machine = _machineState;
    auto windows = _windowManager;
    Platform::GameObject& window =
        _popupFactory->GetOnlyText("Error", "Can't joint to game !", [machine, windows] {
            machine->Transition(Modules::MachineState::StateTransitions::GoMenu);
            windows->HideTop();
        });
    _windowManager->Show(window, false);
}

}  // namespace CoreEngine::Scripts::Managers
