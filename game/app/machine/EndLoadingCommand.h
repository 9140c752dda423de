#pragma once

#include <memory>

#include "game/app/machine/MachineState.h"

namespace CoreEngine::Scripts::Modules::MachineState {

/// Leaves the loading (or reconnecting) pipeline for the menu.
class EndLoadingCommand {
public:
    void Inject(Platform::DiContainer& container) {
        _machineState = container.Resolve<MachineState>();
    }
    void Execute();

private:
    std::shared_ptr<MachineState> _machineState;
};

}  // namespace CoreEngine::Scripts::Modules::MachineState
