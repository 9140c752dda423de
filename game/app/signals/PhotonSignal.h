#pragma once

#include <utility>

#include "platform/rooms/RoomPlayer.h"

namespace CoreEngine::Scripts::Signals {

/// Signals of the players of the current room, for listeners outside the room code.
struct PhotonSignal {
    /// Another player entered the room.
    struct OnPhotonPlayerConnected {
        explicit OnPhotonPlayerConnected(Platform::Rooms::RoomPlayer player)
            : Player(std::move(player)) {}
        const Platform::Rooms::RoomPlayer Player;
    };

    /// A player left the room.
    struct OnPhotonPlayerDisconnected {
        explicit OnPhotonPlayerDisconnected(Platform::Rooms::RoomPlayer player)
            : Player(std::move(player)) {}
        const Platform::Rooms::RoomPlayer Player;
    };
};

}  // namespace CoreEngine::Scripts::Signals
