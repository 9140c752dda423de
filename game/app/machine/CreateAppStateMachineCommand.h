#pragma once

#include <memory>

#include "game/app/machine/MachineState.h"

namespace CoreEngine::Scripts::Modules::MachineState {

/// Builds the application's states and transitions and enters InitState.
class CreateAppStateMachineCommand {
public:
    void Inject(Platform::DiContainer& container) {
        _machineState = container.Resolve<MachineState>();
    }
    void Execute();

private:
    std::shared_ptr<MachineState> _machineState;
};

}  // namespace CoreEngine::Scripts::Modules::MachineState
