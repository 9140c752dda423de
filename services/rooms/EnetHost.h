#pragma once

#include <enet/enet.h>

#include <chrono>
#include <string>

#include "base/Result.h"
#include "protocol/rooms/Endpoint.h"
#include "protocol/rooms/EnetPacket.h"
#include "services/rooms/RoomServerConfig.h"

namespace Services::Rooms {

/// Creating and naming the servers' ENet hosts.
class EnetHost {
public:
    /// Binds a host on host:port (port 0: ephemeral) for up to `peers` peers and both channels,
    /// with `maxPacketBytes` as ENet's own ceiling. `bound` receives the address in use.
    static Base::Result<ENetHost*> Create(const std::string& host, std::uint16_t port,
                                          std::size_t peers, std::size_t maxPacketBytes,
                                          Protocol::Rooms::Endpoint& bound);
    /// A server host for `peers` peers with the message ceiling of the limits and a receive
    /// buffer for bursts (as large as net.core.rmem_max allows, up to 4 MiB).
    static Base::Result<ENetHost*> CreateFor(const RoomServerConfig& config, std::size_t peers,
                                             const std::string& host, std::uint16_t port,
                                             Protocol::Rooms::Endpoint& bound);
    /// The receive buffer a server socket asks for: ENet's 256 KiB overflows under a burst of
    /// a few hundred rooms. The kernel caps it at net.core.rmem_max by itself.
    static constexpr int ReceiveBufferBytes = 4 << 20;
    /// Peers beyond a host's users, so that refused users can still be told why.
    static constexpr std::size_t RefusalPeers = 64;
    /// The endpoint's peer table: every user passes through it, plus the refusal margin.
    static std::size_t EndpointPeers(const RoomServerConfig& config);
    /// A worker's peer table: its share of the users with half again for rooms that hash
    /// unevenly, plus the refusal margin; never more than the endpoint's. Every ENet pass walks
    /// the whole table, so it is sized to what the worker can actually be asked to hold.
    static std::size_t WorkerPeers(const RoomServerConfig& config);
    /// "a.b.c.d:port" of a peer, for log lines.
    static std::string PeerName(const ENetPeer* peer);

    /// Waits up to `waitMs` for traffic, then hands at most `maxEvents` events to the handler's
    /// HandleConnect(peer), HandleReceive(peer, packet, channel) and
    /// HandleDisconnect(peer, data); the handler owns each received packet.
    template <typename Handler>
    static void ServiceEvents(ENetHost* host, Handler& handler, enet_uint32 waitMs, int maxEvents) {
        ENetEvent event;
        int result = enet_host_service(host, &event, waitMs);
        for (int handled = 0; result > 0;) {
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
            // Stop before taking another event: one taken and not handled would be lost.
            if (++handled >= maxEvents)
                break;
            result = enet_host_service(host, &event, 0);
        }
    }

    /// Disconnects every peer of `peers` (the handler's map keyed by ENet peer) with `reason`,
    /// gives the disconnects up to 300 ms to reach the clients so they see the reason, then
    /// resets whoever is left. HandleDisconnect(peer, data) runs once per peer and must take it
    /// out of `peers`.
    template <typename Handler, typename PeerMap>
    static void ShutdownPeers(ENetHost* host, Handler& handler, const PeerMap& peers,
                              enet_uint32 reason) {
        for (const auto& entry : peers)
            enet_peer_disconnect(entry.first, reason);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        ENetEvent event;
        while (!peers.empty() && std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host, &event, 10) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                Protocol::Rooms::EnetPacketPtr{event.packet}.reset();
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                handler.HandleDisconnect(event.peer, event.data);
        }
        while (!peers.empty()) {
            ENetPeer* peer = peers.begin()->first;
            handler.HandleDisconnect(peer, reason);
            enet_peer_reset(peer);
        }
    }
};

}  // namespace Services::Rooms
