#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/app/machine/IState.h"
#include "game/app/machine/StateTransition.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::MachineState {

/// The application state machine: states keyed by identity, named transitions per state.
/// Other code moves it only through Transition.
class MachineState {
public:
    void Inject(Platform::DiContainer& container) { _injector = &container; }

    /// Injects the state through the container, keeps it and returns it.
    template <typename TState>
    std::shared_ptr<TState> AddState(std::shared_ptr<TState> state) {
        _injector->Inject(state);
        _states.push_back(state);
        return state;
    }
    /// Appends a transition to the list of `from`.
    void AddTransition(const std::shared_ptr<IState>& from, StateTransition to);
    /// Enters the start state as a change of state does.
    void SetStartState(std::shared_ptr<IState> startState);
    /// Follows the first transition of the current state with this id; false (and one error
    /// line) when it has none.
    bool Transition(const std::string& transitionId);
    /// The current state; null until a start state is set.
    const std::shared_ptr<IState>& Actual() const { return _actual; }

private:
    void ChangeState(std::shared_ptr<IState> transitionTo);

    Platform::DiContainer* _injector = nullptr;
    std::shared_ptr<IState> _actual;
    std::vector<std::shared_ptr<IState>> _states;
    std::unordered_map<const IState*, std::vector<StateTransition>> _transitions;
};

}  // namespace CoreEngine::Scripts::Modules::MachineState
