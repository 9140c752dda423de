#pragma once

#include <string>

namespace CoreEngine::Scripts::Modules::MachineState {

/// A state of the application: an id, an entry and an exit.
class IState {
public:
    virtual ~IState() = default;
    virtual const std::string& Id() const = 0;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
};

}  // namespace CoreEngine::Scripts::Modules::MachineState
