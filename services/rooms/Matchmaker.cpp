#include "services/rooms/Matchmaker.h"

#include <algorithm>

#include "base/Log.h"
#include "protocol/rooms/Writer.h"
#include "services/rooms/EnetHost.h"
#include "services/rooms/EnetPacket.h"

namespace Services::Rooms {

using namespace Protocol::Rooms;

namespace {
constexpr int FaultsLoggedPerPeer = 3;
}  // namespace

Matchmaker::Matchmaker(const RoomServerConfig& config, ServerCounters& counters, UserLimit& users,
                       AddressLimit& addresses, std::vector<GameWorker*> workers)
    : _config(config),
      _counters(counters),
      _users(users),
      _addresses(addresses),
      _workers(std::move(workers)) {}

Matchmaker::~Matchmaker() {
    Stop();
}

std::size_t Matchmaker::WorkerFor(std::string_view gameVersion, std::string_view roomName,
                                  std::size_t workerCount) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (char c : gameVersion)
        mix(static_cast<unsigned char>(c));
    mix(0);
    for (char c : roomName)
        mix(static_cast<unsigned char>(c));
    return workerCount == 0 ? 0 : static_cast<std::size_t>(hash % workerCount);
}

Base::Result<void> Matchmaker::Bind(const std::string& host, std::uint16_t port) {
    auto created =
        EnetHost::CreateFor(_config, EnetHost::EndpointPeers(_config), host, port, _address);
    if (!created)
        return Base::Error{created.ErrorText()};
    _loop.Host = created.Value();
    return {};
}

void Matchmaker::Start() {
    _loop.Start(*this, "rooms-match");
}

void Matchmaker::Stop() {
    _loop.Stop();
}

void Matchmaker::ShutdownPeers() {
    EnetHost::ShutdownPeers(_loop.Host, *this, _peers,
                            static_cast<enet_uint32>(DisconnectReason::ServerShutdown));
}

void Matchmaker::HandleMailbox() {
    for (SeatAnswer& answer : _answers.TakeAll()) {
        const auto pending = _pending.find(answer.RequestId);
        if (pending == _pending.end()) {
            // The asker left. A granted seat keeps the slot until its ticket expires.
            if (!answer.Granted) {
                _users.Release();
            }
            continue;
        }
        Peer& peer = *_peers.at(pending->second.Asker);
        const GameWorker& worker = *_workers[pending->second.Worker];
        _pending.erase(pending);
        peer.PendingRequest = 0;
        if (!answer.Granted) {
            peer.HoldsSlot = true;  // the slot comes back with the refusal
            SendJoinFailed(peer, answer.Code, answer.Message);
            continue;
        }
        peer.Redirected = true;
        peer.RedirectedAt = Clock::now();
        Writer redirect(MessageId::JoinRedirect);
        redirect.String(AdvertisedHost(worker)).Int(worker.Address().Port).String(answer.Ticket);
        _counters.MessagesOut.fetch_add(SendToPeer(peer.Enet, Channel::Reliable, redirect.Bytes()),
                                        std::memory_order_relaxed);
    }
}

void Matchmaker::HandleConnect(ENetPeer* enet) {
    const auto now = Clock::now();
    auto peer = std::make_unique<Peer>(
        enet, now,
        TokenBucket(_config.Limits.ReliableBurst, _config.Limits.ReliablePerSecond, now));
    enet_peer_timeout(enet, ENET_PEER_TIMEOUT_LIMIT, _config.Limits.PeerTimeoutMinimumMs,
                      _config.Limits.PeerTimeoutMaximumMs);
    enet->data = peer.get();
    Peer& added = *_peers.emplace(enet, std::move(peer)).first->second;
    _counters.Connections.fetch_add(1, std::memory_order_relaxed);
    added.CountsAddress = _addresses.TryAcquire(enet->address.host);
    if (!added.CountsAddress) {
        _counters.AddressRefused.fetch_add(1, std::memory_order_relaxed);
        Fault(added, "too many connections from its address; refused");
        Disconnect(added, DisconnectReason::CcuLimit);
    }
}

void Matchmaker::HandleReceive(ENetPeer* enet, ENetPacket* received, enet_uint8 channelId) {
    EnetPacketPtr packet(received);
    _counters.MessagesIn.fetch_add(1, std::memory_order_relaxed);
    _counters.BytesIn.fetch_add(packet->dataLength, std::memory_order_relaxed);
    auto* peer = static_cast<Peer*>(enet->data);
    if (!peer || peer->Closing)
        return;
    if (packet->dataLength > _config.Limits.MaxMessageBytes) {
        _counters.Oversized.fetch_add(1, std::memory_order_relaxed);
        Fault(*peer, "message of " + std::to_string(packet->dataLength) + " bytes dropped");
        return;
    }
    if (!peer->Reliable.Take(Clock::now())) {
        _counters.RateLimitDisconnects.fetch_add(1, std::memory_order_relaxed);
        Base::Log::Warning("Matchmaker: " + EnetHost::PeerName(enet) +
                               " exceeded its message budget; disconnected");
        Disconnect(*peer, DisconnectReason::RateLimited);
        return;
    }
    Reader message({packet->data, packet->dataLength}, Sender::Client,
                   static_cast<Channel>(channelId));
    if (!message.Ok()) {
        _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
        Fault(*peer, message.Error());
        return;
    }
    switch (message.Id()) {
        case MessageId::Hello:
            HandleHello(*peer, message);
            break;
        case MessageId::JoinOrCreate:
            HandleJoin(*peer, message);
            break;
        default:
            _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
            Fault(*peer, std::string(message.Spec()->Name) + " is not for the endpoint");
            break;
    }
}

void Matchmaker::HandleHello(Peer& peer, Reader& message) {
    const std::int32_t protocol = message.Int();
    std::string gameVersion = message.String();
    if (peer.Welcomed) {
        _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
        Fault(peer, "second Hello");
        return;
    }
    if (protocol != ProtocolVersion) {
        Fault(peer, "speaks protocol " + std::to_string(protocol));
        Disconnect(peer, DisconnectReason::ProtocolMismatch);
        return;
    }
    bool admitted = _users.TryAcquire();
    if (!admitted && IdleReserve() > 0) {
        // Full before housekeeping could keep the reserve: the oldest idle user makes way.
        DropIdleUsers(_counters.Ccu.load() - 1);
        admitted = _users.TryAcquire();
    }
    if (!admitted) {
        _counters.CcuRefused.fetch_add(1, std::memory_order_relaxed);
        Disconnect(peer, DisconnectReason::CcuLimit);
        return;
    }
    peer.HoldsSlot = true;
    peer.Welcomed = true;
    peer.WelcomedAt = Clock::now();
    peer.GameVersion = std::move(gameVersion);
    Writer welcome(MessageId::Welcome);
    _counters.MessagesOut.fetch_add(SendToPeer(peer.Enet, Channel::Reliable, welcome.Bytes()),
                                    std::memory_order_relaxed);
}

void Matchmaker::HandleJoin(Peer& peer, Reader& message) {
    SeatRequest request;
    request.RoomName = message.String();
    request.MaxPlayers = message.Int();
    request.IsOpen = message.Bool();
    request.NickName = message.String();
    request.IsBot = message.Bool();
    if (!peer.Welcomed) {
        _counters.JoinsFailed.fetch_add(1, std::memory_order_relaxed);
        SendJoinFailed(peer, static_cast<std::int32_t>(JoinFailedCode::NotReady),
                       "Say hello before joining");
        return;
    }
    if (peer.PendingRequest != 0 || peer.Redirected) {
        _counters.JoinsFailed.fetch_add(1, std::memory_order_relaxed);
        SendJoinFailed(peer, static_cast<std::int32_t>(JoinFailedCode::AlreadyJoining),
                       "A join is already under way");
        return;
    }
    request.GameVersion = peer.GameVersion;
    peer.HoldsSlot = false;  // the user's slot travels with the request, so it counts once
    request.RequestId = ++_nextRequest;
    peer.PendingRequest = request.RequestId;
    const std::size_t worker = WorkerFor(request.GameVersion, request.RoomName, _workers.size());
    _pending.emplace(request.RequestId, Pending{peer.Enet, worker});
    _workers[worker]->Post(std::move(request));
}

void Matchmaker::HandleDisconnect(ENetPeer* enet) {
    const auto it = _peers.find(enet);
    if (it == _peers.end())
        return;
    Peer& peer = *it->second;
    if (peer.PendingRequest != 0)
        _pending.erase(peer.PendingRequest);
    if (peer.HoldsSlot)
        _users.Release();
    if (peer.CountsAddress)
        _addresses.Release(enet->address.host);
    enet->data = nullptr;
    _peers.erase(it);
}

void Matchmaker::Housekeeping(Clock::time_point now) {
    const auto handshake = std::chrono::duration<double>(_config.Limits.HandshakeSeconds);
    const auto lingering = std::chrono::duration<double>(_config.Limits.TicketSeconds);
    for (auto& [enet, peer] : _peers) {
        if (peer->Closing)
            continue;
        if (!peer->Welcomed && now - peer->ConnectedAt > handshake) {
            Disconnect(*peer, DisconnectReason::HandshakeTimeout);
        } else if (peer->Redirected && now - peer->RedirectedAt > lingering) {
            // It has its ticket; an endpoint session kept past it only holds a slot.
            Disconnect(*peer, DisconnectReason::Redirected);
        }
    }
    // Near the limit, idle users make room so that players can still come in.
    const int reserve = IdleReserve();
    if (reserve > 0 && _counters.Ccu.load() > _config.MaxCcu - reserve)
        DropIdleUsers(_config.MaxCcu - reserve);
}

void Matchmaker::DropIdleUsers(std::int64_t keep) {
    std::vector<Peer*> idle;
    for (auto& [enet, peer] : _peers) {
        if (peer->HoldsSlot && !peer->Closing && peer->PendingRequest == 0 && !peer->Redirected)
            idle.push_back(peer.get());
    }
    const auto excess =
        static_cast<std::size_t>(std::max<std::int64_t>(0, _counters.Ccu.load() - keep));
    const std::size_t count = std::min(excess, idle.size());
    std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(count), idle.end(),
                      [](const Peer* a, const Peer* b) { return a->WelcomedAt < b->WelcomedAt; });
    for (std::size_t i = 0; i < count; ++i) {
        Peer& peer = *idle[i];
        peer.HoldsSlot = false;  // the slot is free now, not once the peer has gone
        _users.Release();
        _counters.IdleDropped.fetch_add(1, std::memory_order_relaxed);
        Disconnect(peer, DisconnectReason::CcuLimit);
    }
}

void Matchmaker::Disconnect(Peer& peer, DisconnectReason reason) {
    peer.Closing = true;
    enet_peer_disconnect(peer.Enet, static_cast<enet_uint32>(reason));
}

void Matchmaker::Fault(Peer& peer, const std::string& what) {
    if (peer.LoggedFaults++ < FaultsLoggedPerPeer) {
        Base::Log::Warning("Matchmaker: " + EnetHost::PeerName(peer.Enet) + ": " + what);
    }
}

void Matchmaker::SendJoinFailed(Peer& peer, std::int32_t code, const std::string& text) {
    Writer failed(MessageId::JoinFailed);
    failed.Int(code).String(text);
    _counters.MessagesOut.fetch_add(SendToPeer(peer.Enet, Channel::Reliable, failed.Bytes()),
                                    std::memory_order_relaxed);
}

std::string Matchmaker::AdvertisedHost(const GameWorker& worker) const {
    if (!_config.PublicHost.empty())
        return _config.PublicHost;
    const std::string& host = worker.Address().Host;
    // Listening on every interface: the client uses the host it reached the endpoint on.
    return host == "0.0.0.0" ? std::string() : host;
}

}  // namespace Services::Rooms
