/*
 * Turns a press of the button on the same object into three steps: an analytics event, a request
 * to save the player and the move to the state that connects to a game.
 */
#include "game/menu/PlayButtonController.h"

#include "game/app/analytics/IAnalytics.h"
#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/app/signals/CloudSignal.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void PlayButtonController::Inject(Platform::DiContainer& container) {
    _machineState = container.Resolve<MachineState::MachineState>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _analyticsService = container.Resolve<Analytics::IAnalytics>();
}

void PlayButtonController::Construct() {
    // Without a Button beside it the component stays idle.
    if (auto* button = GetComponent<Platform::Button>())
        _onClick = button->OnClick.Add([this] { OnClick(); });
}

void PlayButtonController::OnClick() {
    _analyticsService->SendEvent("PlayButtonController.OnClick", "info");
    // Fired before the transition, so that the save is requested while the menu is still the
    // current state.
    _signalBus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(true));
    _machineState->Transition(MachineState::StateTransitions::GoConnectToGame);
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
