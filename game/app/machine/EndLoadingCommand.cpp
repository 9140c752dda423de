/*
 * Requests GoMenu from whichever state is current; the menu itself has no such transition and
 * refuses it.
 */
#include "game/app/machine/EndLoadingCommand.h"

#include "game/app/machine/StateTransitions.h"

namespace CoreEngine::Scripts::Modules::MachineState {

void EndLoadingCommand::Execute() {
    _machineState->Transition(StateTransitions::GoMenu);
}

}  // namespace CoreEngine::Scripts::Modules::MachineState
