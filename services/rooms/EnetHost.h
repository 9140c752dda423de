#pragma once

#include <enet/enet.h>

#include <string>

#include "platform/core/Result.h"
#include "protocol/rooms/Endpoint.h"

namespace Services::Rooms {

/// Creating and naming the servers' ENet hosts.
class EnetHost {
public:
    /// Binds a host on host:port (port 0: ephemeral) for up to `peers` peers and both channels,
    /// with `maxPacketBytes` as ENet's own ceiling. `bound` receives the address in use.
    static Platform::Result<ENetHost*> Create(const std::string& host, std::uint16_t port,
                                              std::size_t peers, std::size_t maxPacketBytes,
                                              Protocol::Rooms::Endpoint& bound);
    /// "a.b.c.d:port" of a peer, for log lines.
    static std::string PeerName(const ENetPeer* peer);
};

}  // namespace Services::Rooms
