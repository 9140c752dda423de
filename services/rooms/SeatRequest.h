#pragma once

#include <cstdint>
#include <string>

namespace Services::Rooms {

/// From the endpoint to a worker: reserve a seat in a room, creating the room if needed. The
/// asker's concurrent-user slot travels with it: a granted seat holds it until the player goes
/// or the ticket expires; a refusal hands it back.
struct SeatRequest {
    std::uint64_t RequestId = 0;
    std::string GameVersion;
    std::string RoomName;
    std::string NickName;
    int MaxPlayers = 0;
    bool IsOpen = true;
    bool IsBot = false;  // a player who finds the room full may take a bot's seat
};

/// From a worker back to the endpoint: a ticket for the seat, or why there is none.
struct SeatAnswer {
    std::uint64_t RequestId = 0;
    bool Granted = false;
    std::string Ticket;  // present to the worker in Enter
    std::int32_t Code = 0;
    std::string Message;
};

}  // namespace Services::Rooms
