#pragma once

#include <memory>

#include "platform/rooms/RoomOptions.h"

namespace Platform {
class DiContainer;
class Resources;
}  // namespace Platform

namespace Platform::Rooms {

class NetworkObjects;
class RoomClient;

/// Binds the room service into the composition root: `client` as RoomClient and as
/// IRoomSession (one instance), the settings it is to connect with (RoomClientSettings), and
/// NetworkObjects over it, whose templates come from `templates`. The container must have an
/// engine. Returns the NetworkObjects it bound.
std::shared_ptr<NetworkObjects> BindRoomClient(DiContainer& root,
                                               std::shared_ptr<RoomClient> client,
                                               const RoomClientSettings& settings,
                                               std::shared_ptr<const Resources> templates);

}  // namespace Platform::Rooms
