#pragma once

#include <memory>
#include <string>
#include <utility>

#include "game/app/machine/IState.h"

namespace CoreEngine::Scripts::Modules::MachineState {

/// One outgoing transition of a state: its id and its target.
class StateTransition {
public:
    StateTransition(std::string transitionId, std::shared_ptr<IState> to)
        : TransitionID(std::move(transitionId)), To(std::move(to)) {}

    const std::string TransitionID;
    const std::shared_ptr<IState> To;
};

}  // namespace CoreEngine::Scripts::Modules::MachineState
