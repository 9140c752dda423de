#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace Platform::Rooms {
class IRoomSession;
}
namespace CoreEngine::Scripts::Modules::MachineState {
class MachineState;
}

namespace CoreEngine::Scripts::Modules::Game {

class PhotonCallback;

/// Leaves a room that is joined while nobody waits for one: the player pressed Back while the
/// join was under way and is in the menu by the time the room answers. The root container
/// makes it at start-up, on an object of its own that survives scene loads.
class StrayRoomGuard final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // PhotonCallback, machine, room
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void OnJoinedRoom();

    std::shared_ptr<PhotonCallback> _photonCallback;
    std::shared_ptr<MachineState::MachineState> _machineState;
    std::shared_ptr<Platform::Rooms::IRoomSession> _room;
    Platform::Subscription _onJoined;
};

}  // namespace CoreEngine::Scripts::Modules::Game
