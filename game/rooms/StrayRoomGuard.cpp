/*
 * Listens for joined rooms and leaves the room again unless the state machine is in
 * ConnectToGameState at that moment. Construct subscribes through the callback object, so Inject
 * has to come before it.
 */
#include "game/rooms/StrayRoomGuard.h"

#include "base/Log.h"
#include "game/app/machine/IState.h"
#include "game/app/machine/MachineState.h"
#include "game/rooms/PhotonCallback.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/IRoomSession.h"

namespace CoreEngine::Scripts::Modules::Game {

void StrayRoomGuard::Inject(Platform::DiContainer& container) {
    _photonCallback = container.Resolve<PhotonCallback>();
    _machineState = container.Resolve<MachineState::MachineState>();
    _room = container.TryResolve<Platform::Rooms::IRoomSession>();
}

void StrayRoomGuard::Construct() {
    _onJoined = _photonCallback->OnJoinedRoomAction.Add([this] { OnJoinedRoom(); });
}

void StrayRoomGuard::OnJoinedRoom() {
    const auto& state = _machineState->Actual();
    // Without a room session there is nothing to leave. A missing current state counts as not
    // waiting, so the room is left then too.
    if (!_room || (state && state->Id() == "ConnectToGameState"))
        return;
    Platform::Log::Info(
        "StrayRoomGuard: a room was joined after the player stopped waiting; "
        "leaving it");
    _room->LeaveRoom(false);
}

}  // namespace CoreEngine::Scripts::Modules::Game
