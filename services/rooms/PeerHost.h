#pragma once

#include <enet/enet.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/Log.h"
#include "base/Result.h"
#include "protocol/rooms/Endpoint.h"
#include "protocol/rooms/MessageCatalog.h"
#include "services/rooms/AddressLimit.h"
#include "services/rooms/EnetHost.h"
#include "services/rooms/EnetServerThread.h"
#include "services/rooms/RoomServerConfig.h"
#include "services/rooms/ServerCounters.h"
#include "services/rooms/TokenBucket.h"
#include "services/rooms/UserLimit.h"

namespace Services::Rooms {

/// What every room server keeps of a connected peer; a server's own peer adds its state.
struct HostedPeer {
    using Clock = std::chrono::steady_clock;

    HostedPeer(ENetPeer* enet, Clock::time_point now, const RoomLimits& limits)
        : Enet(enet),
          ConnectedAt(now),
          Reliable(limits.ReliableBurst, limits.ReliablePerSecond, now) {}

    ENetPeer* Enet = nullptr;
    Clock::time_point ConnectedAt;
    TokenBucket Reliable;
    bool HoldsSlot = false;  // holds one of the concurrent-user slots
    bool CountsAddress = false;
    bool Closing = false;
    int LoggedFaults = 0;
};

/// The peer side both room servers share: the ENet host and its thread, the peer table, the
/// per-address limit, the message size check, the reliable budget and fault logging. The
/// server keeps what its messages mean; `Peer` derives from HostedPeer and is built from
/// (ENetPeer*, now, limits).
template <typename Peer>
class PeerHost {
public:
    using Clock = HostedPeer::Clock;
    using PeerMap = std::unordered_map<ENetPeer*, std::unique_ptr<Peer>>;

    /// `name` starts the server's log lines.
    PeerHost(std::string name, const RoomServerConfig& config, ServerCounters& counters,
             UserLimit& users, AddressLimit& addresses)
        : _name(std::move(name)),
          _config(config),
          _counters(counters),
          _users(users),
          _addresses(addresses) {}

    /// Binds a host for `peers` peers; its address is known when this returns.
    Base::Result<void> Bind(const std::string& host, std::uint16_t port, std::size_t peers) {
        auto created = EnetHost::CreateFor(_config, peers, host, port, _address);
        if (!created)
            return Base::Error{created.ErrorText()};
        _loop.Host = created.Value();
        return {};
    }
    const Protocol::Rooms::Endpoint& Address() const { return _address; }
    EnetServerThread& Loop() { return _loop; }
    ENetHost* Host() const { return _loop.Host; }
    PeerMap& Peers() { return _peers; }

    /// Takes a new peer into the table; one from an address over its limit is refused at once.
    Peer& Connect(ENetPeer* enet) {
        const auto now = Clock::now();
        auto peer = std::make_unique<Peer>(enet, now, _config.Limits);
        enet_peer_timeout(enet, ENET_PEER_TIMEOUT_LIMIT, _config.Limits.PeerTimeoutMinimumMs,
                          _config.Limits.PeerTimeoutMaximumMs);
        enet->data = peer.get();
        Peer& added = *_peers.emplace(enet, std::move(peer)).first->second;
        _counters.Connections.fetch_add(1, std::memory_order_relaxed);
        added.CountsAddress = _addresses.TryAcquire(enet->address.host);
        if (!added.CountsAddress) {
            _counters.AddressRefused.fetch_add(1, std::memory_order_relaxed);
            Fault(added, "too many connections from its address; refused");
            Disconnect(added, Protocol::Rooms::DisconnectReason::CcuLimit);
        }
        return added;
    }

    /// Counts a received message; the peer it is for, or null when it is to be dropped (the
    /// peer is leaving, or the message is over the size limit).
    Peer* Receive(ENetPeer* enet, const ENetPacket& packet) {
        _counters.MessagesIn.fetch_add(1, std::memory_order_relaxed);
        _counters.BytesIn.fetch_add(packet.dataLength, std::memory_order_relaxed);
        auto* peer = static_cast<Peer*>(enet->data);
        if (!peer || peer->Closing)
            return nullptr;
        if (packet.dataLength > _config.Limits.MaxMessageBytes) {
            _counters.Oversized.fetch_add(1, std::memory_order_relaxed);
            Fault(*peer, "message of " + std::to_string(packet.dataLength) + " bytes dropped");
            return nullptr;
        }
        return peer;
    }

    /// Takes one message from the peer's reliable budget. Reliable traffic is never dropped
    /// quietly: a peer that runs dry is told and let go, and this returns false.
    bool TakeReliable(Peer& peer, Clock::time_point now) {
        if (peer.Reliable.Take(now))
            return true;
        _counters.RateLimitDisconnects.fetch_add(1, std::memory_order_relaxed);
        Base::Log::Warning(_name + ": " + EnetHost::PeerName(peer.Enet) +
                           " exceeded its message budget; disconnected");
        Disconnect(peer, Protocol::Rooms::DisconnectReason::RateLimited);
        return false;
    }

    /// The peer of a disconnect event, or null when it is not in the table.
    Peer* Find(ENetPeer* enet) {
        const auto it = _peers.find(enet);
        return it == _peers.end() ? nullptr : it->second.get();
    }
    /// Releases what the peer holds of the limits and takes it out of the table.
    void Forget(Peer& peer) {
        ENetPeer* enet = peer.Enet;
        if (peer.HoldsSlot)
            _users.Release();
        if (peer.CountsAddress)
            _addresses.Release(enet->address.host);
        enet->data = nullptr;
        _peers.erase(enet);
    }

    /// Disconnects every peer with the shutdown reason; `server` handles each disconnect.
    template <typename Server>
    void ShutdownPeers(Server& server) {
        EnetHost::ShutdownPeers(
            _loop.Host, server, _peers,
            static_cast<enet_uint32>(Protocol::Rooms::DisconnectReason::ServerShutdown));
    }

    void Disconnect(HostedPeer& peer, Protocol::Rooms::DisconnectReason reason) {
        peer.Closing = true;
        enet_peer_disconnect(peer.Enet, static_cast<enet_uint32>(reason));
    }
    /// Logs the first few faults of a peer: a misbehaving client cannot flood the log.
    void Fault(HostedPeer& peer, const std::string& what) {
        if (peer.LoggedFaults++ < FaultsLoggedPerPeer)
            Base::Log::Warning(_name + ": " + EnetHost::PeerName(peer.Enet) + ": " + what);
    }
    /// A message that breaks the protocol: counted and logged, otherwise ignored.
    void Malformed(HostedPeer& peer, const std::string& what) {
        _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
        Fault(peer, what);
    }

private:
    static constexpr int FaultsLoggedPerPeer = 3;

    const std::string _name;
    const RoomServerConfig& _config;
    ServerCounters& _counters;
    UserLimit& _users;
    AddressLimit& _addresses;
    Protocol::Rooms::Endpoint _address;
    PeerMap _peers;
    EnetServerThread _loop;  // last: its thread ends before the peers go
};

}  // namespace Services::Rooms
