#pragma once

#include "game/app/machine/LoadSceneState.h"

namespace CoreEngine::Scripts::MachineGameStates {

/// Connecting to the room service and joining a room.
class ConnectToGameState final : public LoadSceneState {
public:
    ConnectToGameState() : LoadSceneState("ConnectToGameState", "ConnectToGame") {}
};

}  // namespace CoreEngine::Scripts::MachineGameStates
