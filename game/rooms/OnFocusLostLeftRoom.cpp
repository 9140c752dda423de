/*
 * Leaves the current room once the application is paused. Focus loss and pause both lead to
 * LeaveIfHidden, which decides from the application's state and not from the event that came in.
 */
#include "game/rooms/OnFocusLostLeftRoom.h"

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/IRoomSession.h"

namespace CoreEngine::Scripts::Modules::Game {

void OnFocusLostLeftRoom::Inject(Platform::DiContainer& container) {
    _room = container.TryResolve<Platform::Rooms::IRoomSession>();
}

void OnFocusLostLeftRoom::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus)
        LeaveIfHidden();
}

void OnFocusLostLeftRoom::OnApplicationPause(bool paused) {
    if (paused)
        LeaveIfHidden();
}

void OnFocusLostLeftRoom::LeaveIfHidden() {
    // Focus loss alone is not enough: while the application is not paused, the player stays in the
    // room. Without a bound session nothing happens.
    if (!_room || !_room->InRoom() || !GetEngine().App().IsPaused())
        return;
    Platform::Log::Info("OnFocusLostLeftRoom: the game went to the background; leaving the room");
    _room->LeaveRoom(false);
}

}  // namespace CoreEngine::Scripts::Modules::Game
