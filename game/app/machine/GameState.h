#pragma once

#include <memory>

#include "game/app/machine/LoadSceneState.h"
#include "platform/rooms/IRoomSession.h"

namespace CoreEngine::Scripts::MachineGameStates {

/// Playing a match. The room's messages wait until the game scene has set itself up.
class GameState final : public LoadSceneState {
public:
    GameState() : LoadSceneState("GameState", "Game") {}

    void Inject(Platform::DiContainer& container) {
        LoadSceneState::Inject(container);
        _room = container.Resolve<Platform::Rooms::IRoomSession>();
    }
    void OnEnter() override {
        _room->PauseDispatch();
        RequestScene();
    }

private:
    std::shared_ptr<Platform::Rooms::IRoomSession> _room;
};

}  // namespace CoreEngine::Scripts::MachineGameStates
