#pragma once

#include <string>

#include "game/app/machine/IState.h"

namespace CoreEngine::Scripts::MachineGameStates {

/// The state of the loading scene; its entry loads nothing.
class InitState final : public Modules::MachineState::IState {
public:
    const std::string& Id() const override { return _id; }
    void OnEnter() override {}
    void OnExit() override {}

private:
    std::string _id = "InitState";
};

}  // namespace CoreEngine::Scripts::MachineGameStates
