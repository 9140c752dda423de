#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/rooms/MessageCatalog.h"

namespace Services::Rooms {

/// Per-peer limits. The reliable budget lets a master client place its first 30 pickups and a
/// wave of 50 (each with its later clean-up event and removal) in one frame, with room to spare.
struct RoomLimits {
    std::size_t MaxMessageBytes =
        Protocol::Rooms::DefaultMaxMessageBytes;  // larger messages are dropped and counted
    double ReliableBurst = 400;                   // messages a peer may send at once
    double ReliablePerSecond = 150;               // sustained reliable messages per second
    double UnreliableBurst = 240;                 // state sync beyond this is thinned, never queued
    double UnreliablePerSecond = 120;
    std::uint32_t PeerTimeoutMinimumMs = 3000;   // ENet: silence before a peer may be dropped
    std::uint32_t PeerTimeoutMaximumMs = 10000;  // ENet: silence after which it is dropped
    double HandshakeSeconds = 5;  // time to say hello (endpoint) or present a ticket (worker)
    double TicketSeconds = 10;    // a reserved seat waits this long for its player
    // A hello with every slot taken waits this long for one before it is refused: a player who
    // leaves a room says hello to the endpoint at once, maybe before its worker hands its slot
    // back.
    double SlotGraceSeconds = 0.5;
    std::size_t MaxCachedObjects = 4096;  // network objects one room keeps for late joiners
};

/// How a room server runs: where it listens, how many workers, how many users at most.
struct RoomServerConfig {
    std::string ListenHost = "127.0.0.1";
    std::uint16_t ListenPort = 0;  // 0: an ephemeral port; workers then take ephemeral ports too
    std::string PublicHost;        // host sent in redirects; empty: the listen host, or the
                                   // endpoint's own host for clients when listening on 0.0.0.0
    int Workers = 1;
    bool PinWorkers = false;  // each worker on its own CPU of the process's set (see CpuLayout)
    int MaxCcu = 1000;
    int MaxPeersPerAddress = 32;  // connections from one IP address; a household never needs more
    RoomLimits Limits;
};

}  // namespace Services::Rooms
