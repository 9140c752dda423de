/*
 * Keeps the current state and a list of outgoing transitions per state, keyed by the state's
 * address. A request is looked up in the current state's list only, and a match runs the old
 * state's exit, then the new state's entry.
 */
#include "game/app/machine/MachineState.h"

#include "base/Log.h"
#include "game/util/DottedTypeName.h"

namespace CoreEngine::Scripts::Modules::MachineState {

void MachineState::AddTransition(const std::shared_ptr<IState>& from, StateTransition to) {
    _transitions[from.get()].push_back(std::move(to));
}

void MachineState::SetStartState(std::shared_ptr<IState> startState) {
    ChangeState(std::move(startState));
}

bool MachineState::Transition(const std::string& transitionId) {
    BUMPER_ASSERT(_actual, "MachineState::Transition before a start state");
    const auto it = _transitions.find(_actual.get());
    if (it != _transitions.end()) {
        for (const StateTransition& transition : it->second) {
            if (transition.TransitionID != transitionId)
                continue;
            // Returning at once makes the earliest added transition win when two share an id.
            ChangeState(transition.To);
            return true;
        }
    }
    // typeid on a reference to a polymorphic type gives the dynamic class, so the log names
    // InitState, for example, and not IState.
    const IState& actual = *_actual;
    Platform::Log::Error("MachineState: " + Utils::DottedTypeName(typeid(actual)) +
                         " -> Transition: " + transitionId);
    return false;
}

void MachineState::ChangeState(std::shared_ptr<IState> transitionTo) {
    if (_actual)
        _actual->OnExit();
    // Set before OnEnter, so code run by the entry already sees the new state in Actual. The
    // target must not be null.
    _actual = std::move(transitionTo);
    _actual->OnEnter();
}

}  // namespace CoreEngine::Scripts::Modules::MachineState
