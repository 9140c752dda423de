#pragma once

namespace CoreEngine::Scripts::Modules::MachineState {

/// The transition ids; each equals its name.
struct StateTransitions {
    static constexpr const char* GoInitScene = "GoInitScene";
    static constexpr const char* GoMenu = "GoMenu";
    static constexpr const char* GoConnectToGame = "GoConnectToGame";
    static constexpr const char* GoGame = "GoGame";
    static constexpr const char* GoReconnect = "GoReconnect";
};

}  // namespace CoreEngine::Scripts::Modules::MachineState
