#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/rooms/NetworkObjectInfo.h"
#include "platform/rooms/StateInterpolator.h"

namespace Platform::Rooms {

class RoomClient;

/// Marks an object as a network object of the room and says whose it is. Filled by
/// NetworkObjects before the object's components are injected, so every component may read it
/// from Construct or Awake on. A template may carry one; otherwise one is added.
class NetworkView final : public Component {
public:
    /// Unique in the room; 0 on an object that was not made by network instantiation.
    int ViewId() const { return _info.ViewId; }
    /// Actor number of the client that created the object.
    int OwnerActor() const { return _info.Owner; }
    /// Whether this client created (and so drives) the object.
    bool IsMine() const { return _info.IsMine; }
    /// The template path the object was made from.
    const std::string& Path() const { return _info.Path; }

    /// Sends the owner's state, taken at `time` (seconds of the engine's unscaled clock), to
    /// the other clients, unreliably. False unless this client owns the object in a room.
    bool SendState(const NetworkPose& pose, double time) const;

    /// Makes an object that no room knows count as this client's, for a practice scene
    /// without a network; it sends nothing.
    void SetLocal() { _info.IsMine = true; }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    friend class NetworkObjects;

    NetworkObjectInfo _info;
    std::weak_ptr<RoomClient> _client;
};

}  // namespace Platform::Rooms
