#pragma once

#include "game/app/machine/LoadSceneState.h"

namespace CoreEngine::Scripts::MachineGameStates {

/// Reconnecting after a backend failure; entering it again starts the pipeline anew.
class ReconnectingState final : public LoadSceneState {
public:
    ReconnectingState() : LoadSceneState("ReconnectingState", "Reconnect") {}
};

}  // namespace CoreEngine::Scripts::MachineGameStates
