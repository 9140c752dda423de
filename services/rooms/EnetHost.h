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

    /// Waits up to `waitMs` for traffic, then hands at most `maxEvents` events to the handler's
    /// HandleConnect(peer), HandleReceive(peer, packet, channel) and
    /// HandleDisconnect(peer, data); the handler owns each received packet.
    template <typename Handler>
    static void ServiceEvents(ENetHost* host, Handler& handler, enet_uint32 waitMs, int maxEvents) {
        ENetEvent event;
        int result = enet_host_service(host, &event, waitMs);
        for (int handled = 0; result > 0 && handled < maxEvents; ++handled) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    handler.HandleConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    handler.HandleReceive(event.peer, event.packet, event.channelID);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    handler.HandleDisconnect(event.peer, event.data);
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            result = enet_host_service(host, &event, 0);
        }
    }
};

}  // namespace Services::Rooms
