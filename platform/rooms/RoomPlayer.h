#pragma once

#include <string>

#include "protocol/rooms/Value.h"

namespace Platform::Rooms {

/// The room service's record of one player in the current room.
struct RoomPlayer {
    int ActorNumber = 0;  // unique in the room, from 1, never reused there
    std::string NickName;
    bool IsMaster = false;
    bool IsLocal = false;
    Protocol::Rooms::Properties CustomProperties;
};

}  // namespace Platform::Rooms
