/*
 * Gives the menu its state id and scene name; entry and scene request come from LoadSceneState.
 */
#pragma once

#include "game/app/machine/LoadSceneState.h"

namespace CoreEngine::Scripts::MachineGameStates {

/// The main menu.
class MenuState final : public LoadSceneState {
public:
    // CloudReconnectCommand compares against both strings, and ApplicationScenes registers
    // "MainScene", so a rename must reach all three places.
    MenuState() : LoadSceneState("MenuState", "MainScene") {}
};

}  // namespace CoreEngine::Scripts::MachineGameStates
