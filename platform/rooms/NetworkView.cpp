/*
 * Forwards an owned object's pose to the room client as three-component vectors with a millisecond
 * stamp.
 */
#include "platform/rooms/NetworkView.h"

#include <cmath>

#include "platform/rooms/RoomClient.h"

namespace Platform::Rooms {

bool NetworkView::SendState(const NetworkPose& pose, double time) const {
    const auto client = _client.lock();
    if (!client || !_info.IsMine)
        return false;
    // The mask keeps the low 31 bits: 1.5 s gives 1500, and no stamp is negative.
    const auto ms = static_cast<std::int32_t>(std::llround(time * 1000.0) & 0x7FFFFFFF);
    return client->SendState(_info.ViewId, ms, {pose.Position.x, pose.Position.y, pose.Position.z},
                             {0.f, 0.f, pose.Rotation}, {pose.Velocity.x, pose.Velocity.y, 0.f});
}

}  // namespace Platform::Rooms
