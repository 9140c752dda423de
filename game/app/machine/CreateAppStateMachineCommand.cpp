/*
 * Fills the state machine with the application's states and the moves allowed between them, then
 * starts it. Each state is injected as it is added, and the table refers to the same shared
 * objects. A move not listed here is refused by MachineState::Transition, so this table decides
 * which requests have an effect in which state.
 */
#include "game/app/machine/CreateAppStateMachineCommand.h"

#include "game/app/machine/ConnectToGameState.h"
#include "game/app/machine/GameState.h"
#include "game/app/machine/InitState.h"
#include "game/app/machine/MenuState.h"
#include "game/app/machine/ReconnectingState.h"
#include "game/app/machine/StateTransitions.h"

namespace CoreEngine::Scripts::Modules::MachineState {

using namespace CoreEngine::Scripts::MachineGameStates;

void CreateAppStateMachineCommand::Execute() {
    MachineState& machine = *_machineState;
    std::shared_ptr<IState> init = machine.AddState(std::make_shared<InitState>());
    std::shared_ptr<IState> menu = machine.AddState(std::make_shared<MenuState>());
    std::shared_ptr<IState> connect = machine.AddState(std::make_shared<ConnectToGameState>());
    std::shared_ptr<IState> game = machine.AddState(std::make_shared<GameState>());
    std::shared_ptr<IState> reconnect = machine.AddState(std::make_shared<ReconnectingState>());

    // GoMenu is the only way out of init. GoReconnect would match nothing here, which is why
    // CloudReconnectCommand holds its request until the menu is reached.
    machine.AddTransition(init, StateTransition(StateTransitions::GoMenu, menu));
    machine.AddTransition(menu, StateTransition(StateTransitions::GoConnectToGame, connect));
    machine.AddTransition(connect, StateTransition(StateTransitions::GoGame, game));
    machine.AddTransition(connect, StateTransition(StateTransitions::GoMenu, menu));
    machine.AddTransition(game, StateTransition(StateTransitions::GoMenu, menu));
    machine.AddTransition(menu, StateTransition(StateTransitions::GoReconnect, reconnect));
    machine.AddTransition(game, StateTransition(StateTransitions::GoReconnect, reconnect));
    // The target is the state itself: a second failure while reconnecting runs its exit and entry
    // again and so requests the "Reconnect" scene anew.
    machine.AddTransition(reconnect, StateTransition(StateTransitions::GoReconnect, reconnect));
    machine.AddTransition(reconnect, StateTransition(StateTransitions::GoMenu, menu));
    // Last, because this enters init at once; the table is complete before any state runs.
    machine.SetStartState(init);
}

}  // namespace CoreEngine::Scripts::Modules::MachineState
