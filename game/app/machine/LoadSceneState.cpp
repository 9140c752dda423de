/*
 * Turns a state's entry into a LoadSceneSignal with its scene name; the bus must be injected
 * first.
 */
#include "game/app/machine/LoadSceneState.h"

#include "game/app/signals/CoreSignal.h"

namespace CoreEngine::Scripts::MachineGameStates {

void LoadSceneState::RequestScene() {
    _signalBus->Fire(Signals::CoreSignal::LoadSceneSignal(_sceneName));
}

}  // namespace CoreEngine::Scripts::MachineGameStates
