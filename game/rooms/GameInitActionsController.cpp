/*
 * Resumes the room session's message dispatch from Construct, which relies on Inject having
 * resolved the session first.
 */
#include "game/rooms/GameInitActionsController.h"

#include "platform/di/DiContainer.h"
#include "platform/rooms/IRoomSession.h"

namespace CoreEngine::Scripts::Modules::Game {

void GameInitActionsController::Inject(Platform::DiContainer& container) {
    _room = container.Resolve<Platform::Rooms::IRoomSession>();
}

void GameInitActionsController::Construct() {
    _room->ResumeDispatch();
}

}  // namespace CoreEngine::Scripts::Modules::Game
