#pragma once

#include <cstdint>

#include "game/util/EventStream.h"

namespace CoreEngine::Scripts::Utils {

/// Raises the game's events on the room client that RoomClientAccess holds: reliably, in the
/// default channel, not cached in the room.
class ServerEventHelper {
public:
    /// To every other client of the room. False outside a room or without a client.
    static bool SendEvent(std::uint8_t evenCode, const EventStream& stream);
    /// To the client of actor `actorId` only.
    static bool SendEvent(std::uint8_t evenCode, const EventStream& stream, int actorId);
};

}  // namespace CoreEngine::Scripts::Utils
