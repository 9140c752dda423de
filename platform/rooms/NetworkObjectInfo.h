#pragma once

#include <cstdint>
#include <string>

#include "protocol/rooms/Value.h"

namespace Platform::Rooms {

/// A network object of the room: made from a template path, owned by its creator.
struct NetworkObjectInfo {
    int ViewId = 0;  // unique in the room
    int Owner = 0;   // actor number of the creator
    std::string Path;
    Protocol::Rooms::Float3 Position;
    Protocol::Rooms::Float3 Rotation;  // Euler angles in degrees; z turns in the screen's plane
    bool IsMine = false;
};

/// One state update of a network object from its owner.
struct ObjectState {
    int ViewId = 0;
    std::int32_t Time = 0;  // owner's clock in milliseconds (wraps); orders updates of one object
    Protocol::Rooms::Float3 Position;
    Protocol::Rooms::Float3 Rotation;
    Protocol::Rooms::Float3 Velocity;  // world units per second
};

}  // namespace Platform::Rooms
