/*
 * Greets clients on the endpoint, gives them a user slot and sends their joins to the worker that
 * owns the room, then passes the worker's answer on as a redirect with a ticket or as a refusal. A
 * join goes from HandleJoin into _pending and the worker's mailbox, and its answer returns through
 * _answers, which HandleMailbox reads. The slot takes the same path: the peer holds it from
 * Welcome, gives it up with the request and gets it back only on a refusal. Users who find the
 * server full wait in _awaitingSlot until a slot is free or their time runs out.
 */
#include "services/rooms/Matchmaker.h"

#include <algorithm>

#include "base/Log.h"
#include "protocol/rooms/Writer.h"
#include "services/rooms/EnetHost.h"
#include "services/rooms/EnetPacket.h"

namespace Services::Rooms {

using namespace Protocol::Rooms;

Matchmaker::Matchmaker(const RoomServerConfig& config, ServerCounters& counters, UserLimit& users,
                       AddressLimit& addresses, std::vector<GameWorker*> workers)
    : _config(config),
      _counters(counters),
      _users(users),
      _workers(std::move(workers)),
      _host("Matchmaker", config, counters, users, addresses) {}

Matchmaker::~Matchmaker() {
    Stop();
}

// An FNV-1a hash of version, zero byte and room name picks the worker. The same pair has to reach
// the same worker each time, since every worker keeps its own rooms and two of them would each
// create one of that name. Another worker count can send a room elsewhere.
std::size_t Matchmaker::WorkerFor(std::string_view gameVersion, std::string_view roomName,
                                  std::size_t workerCount) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (char c : gameVersion)
        mix(static_cast<unsigned char>(c));
    // Separates the parts, so that "1" with "23" and "12" with "3" are different input to the
    // hash.
    mix(0);
    for (char c : roomName)
        mix(static_cast<unsigned char>(c));
    // The test for zero avoids a division by zero.
    return workerCount == 0 ? 0 : static_cast<std::size_t>(hash % workerCount);
}

Base::Result<void> Matchmaker::Bind(const std::string& host, std::uint16_t port) {
    return _host.Bind(host, port, EnetHost::EndpointPeers(_config));
}

void Matchmaker::Start(std::vector<int> cpus) {
    _host.Loop().Start(*this, "rooms-match", std::move(cpus));
}

void Matchmaker::Stop() {
    _host.Loop().Stop();
}

void Matchmaker::ShutdownPeers() {
    _host.ShutdownPeers(*this);
}

void Matchmaker::HandleMailbox() {
    // Tried on every turn and not only at housekeeping. A waiting user is a connected peer, which
    // keeps the loop turning about every millisecond, so a freed slot is soon noticed.
    if (!_awaitingSlot.empty())
        AdmitAwaiting(Clock::now());
    for (SeatAnswer& answer : _answers.TakeAll()) {
        const auto pending = _pending.find(answer.RequestId);
        if (pending == _pending.end()) {
            // The asker left. A granted seat keeps the slot until its ticket expires.
            if (!answer.Granted) {
                // The refused request brought its slot back, but the peer that would have held it
                // is gone.
                _users.Release();
            }
            continue;
        }
        // The asker is still in the table, because HandleDisconnect removes the pending entry
        // together with the peer.
        Peer& peer = *_host.Peers().at(pending->second.Asker);
        const GameWorker& worker = *_workers[pending->second.Worker];
        // Both fields of the entry have been read by now; the iterator is invalid after this.
        _pending.erase(pending);
        peer.PendingRequest = 0;
        if (!answer.Granted) {
            peer.HoldsSlot = true;  // the slot comes back with the refusal
            SendJoinFailed(peer, answer.Code, answer.Message);
            continue;
        }
        // From here HandleJoin refuses further joins, the user no longer counts as idle, and
        // housekeeping ends the session after TicketSeconds. HoldsSlot stays false because the
        // slot now belongs to the reservation.
        peer.Redirected = true;
        peer.RedirectedAt = Clock::now();
        Writer redirect(MessageId::JoinRedirect);
        redirect.String(AdvertisedHost(worker)).Int(worker.Address().Port).String(answer.Ticket);
        _counters.MessagesOut.fetch_add(SendToPeer(peer.Enet, Channel::Reliable, redirect.Bytes()),
                                        std::memory_order_relaxed);
    }
}

void Matchmaker::HandleConnect(ENetPeer* enet) {
    _host.Connect(enet);
}

void Matchmaker::HandleReceive(ENetPeer* enet, ENetPacket* received, enet_uint8 channelId) {
    EnetPacketPtr packet(received);
    Peer* peer = _host.Receive(enet, *packet);
    // Every message here counts against the reliable rate, whichever channel it came on; the
    // worker keeps a separate rate for unreliable ones.
    if (!peer || !_host.TakeReliable(*peer, Clock::now()))
        return;
    Reader message({packet->data, packet->dataLength}, Sender::Client,
                   static_cast<Channel>(channelId));
    if (!message.Ok()) {
        _host.Malformed(*peer, message.Error());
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
            _host.Malformed(*peer, std::string(message.Spec()->Name) + " is not for the endpoint");
            break;
    }
}

void Matchmaker::HandleHello(Peer& peer, Reader& message) {
    const std::int32_t protocol = message.Int();
    std::string gameVersion = message.String();
    // A waiting peer is refused too: a second Hello would put it in the queue twice.
    if (peer.Welcomed || peer.AwaitingSlot) {
        _host.Malformed(peer, "second Hello");
        return;
    }
    if (protocol != ProtocolVersion) {
        _host.Fault(peer, "speaks protocol " + std::to_string(protocol));
        _host.Disconnect(peer, DisconnectReason::ProtocolMismatch);
        return;
    }
    bool admitted = _users.TryAcquire();
    // Asking to keep one user fewer than now drops a single idle user. Its slot is free at once,
    // so the second try can succeed; with nobody idle nothing is freed and the peer has to wait.
    if (!admitted && IdleReserve() > 0) {
        // Full before housekeeping could keep the reserve: the oldest idle user makes way.
        DropIdleUsers(_counters.Ccu.load() - 1);
        admitted = _users.TryAcquire();
    }
    // Stored before the peer may start to wait, because AdmitAwaiting welcomes it later without
    // the Hello at hand.
    peer.GameVersion = std::move(gameVersion);
    if (!admitted) {
        peer.AwaitingSlot = true;
        peer.AwaitingSince = Clock::now();
        _awaitingSlot.push_back(peer.Enet);
        return;
    }
    Welcome(peer);
}

// The caller has already acquired the slot; HoldsSlot records that this peer has it. WelcomedAt
// later decides which idle users are dropped first.
void Matchmaker::Welcome(Peer& peer) {
    peer.HoldsSlot = true;
    peer.Welcomed = true;
    peer.WelcomedAt = Clock::now();
    Writer welcome(MessageId::Welcome);
    _counters.MessagesOut.fetch_add(SendToPeer(peer.Enet, Channel::Reliable, welcome.Bytes()),
                                    std::memory_order_relaxed);
}

void Matchmaker::AdmitAwaiting(Clock::time_point now) {
    std::erase_if(_awaitingSlot, [&](ENetPeer* enet) {
        Peer* peer = _host.Find(enet);
        // Such peers leave the queue before a slot is taken, as they could not make use of it.
        if (!peer || peer->Closing || !peer->AwaitingSlot)
            return true;
        const bool admitted = _users.TryAcquire();
        // The slot is tried for even when the time is up. With SlotGraceSeconds at 2, a peer still
        // without a slot stays queued at 1.5 seconds and is refused at 2.
        if (!admitted && now - peer->AwaitingSince <
                             std::chrono::duration<double>(_config.Limits.SlotGraceSeconds))
            return false;
        peer->AwaitingSlot = false;
        if (admitted) {
            Welcome(*peer);
        } else {
            _counters.CcuRefused.fetch_add(1, std::memory_order_relaxed);
            _host.Disconnect(*peer, DisconnectReason::CcuLimit);
        }
        return true;
    });
}

void Matchmaker::HandleJoin(Peer& peer, Reader& message) {
    SeatRequest request;
    // The reads follow the order of the fields in the message, so these lines cannot change
    // places.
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
    // A PendingRequest of zero means that no join is under way. A refused join resets it and
    // leaves Redirected unset, so the user may try again.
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
    // The worker's index is kept so that HandleMailbox can put that worker's address into the
    // redirect.
    _pending.emplace(request.RequestId, Pending{peer.Enet, worker});
    // Moved away last, since the id, version and room name are read above.
    _workers[worker]->Post(std::move(request));
}

void Matchmaker::HandleDisconnect(ENetPeer* enet) {
    Peer* peer = _host.Find(enet);
    if (!peer)
        return;
    // An answer that comes later then finds no asker, and HandleMailbox settles the slot without
    // the peer.
    if (peer->PendingRequest != 0)
        _pending.erase(peer->PendingRequest);
    // ENet reuses its peer structures, so a pointer left in the queue could later stand for
    // another client.
    if (peer->AwaitingSlot)
        std::erase(_awaitingSlot, enet);
    _host.Forget(*peer);
}

void Matchmaker::Housekeeping(Clock::time_point now) {
    const auto handshake = std::chrono::duration<double>(_config.Limits.HandshakeSeconds);
    const auto lingering = std::chrono::duration<double>(_config.Limits.TicketSeconds);
    for (auto& [enet, peer] : _host.Peers()) {
        if (peer->Closing)
            continue;
        // A peer waiting for a slot is not Welcomed either, so this limit also bounds its wait.
        if (!peer->Welcomed && now - peer->ConnectedAt > handshake) {
            _host.Disconnect(*peer, DisconnectReason::HandshakeTimeout);
        } else if (peer->Redirected && now - peer->RedirectedAt > lingering) {
            // It has its ticket; an endpoint session kept past it only holds a slot.
            _host.Disconnect(*peer, DisconnectReason::Redirected);
        }
    }
    // Near the limit, idle users make room so that players can still come in.
    const int reserve = IdleReserve();
    // With MaxCcu 100 and a reserve of 5, 98 users are 3 over the 95 to keep, so up to three idle
    // ones go.
    if (reserve > 0 && _counters.Ccu.load() > _config.MaxCcu - reserve)
        DropIdleUsers(_config.MaxCcu - reserve);
}

void Matchmaker::DropIdleUsers(std::int64_t keep) {
    std::vector<Peer*> idle;
    for (auto& [enet, peer] : _host.Peers()) {
        // Users with a pending join or a redirect have passed their slot on, so dropping them
        // would free nothing.
        if (peer->HoldsSlot && !peer->Closing && peer->PendingRequest == 0 && !peer->Redirected)
            idle.push_back(peer.get());
    }
    // Without the lower bound of zero, a count already below keep would turn into a huge unsigned
    // number.
    const auto excess =
        static_cast<std::size_t>(std::max<std::int64_t>(0, _counters.Ccu.load() - keep));
    const std::size_t count = std::min(excess, idle.size());
    // Only the first count entries need to be in order: those welcomed longest ago, who are
    // dropped first.
    std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(count), idle.end(),
                      [](const Peer* a, const Peer* b) { return a->WelcomedAt < b->WelcomedAt; });
    for (std::size_t i = 0; i < count; ++i) {
        Peer& peer = *idle[i];
        peer.HoldsSlot = false;  // the slot is free now, not once the peer has gone
        _users.Release();
        _counters.IdleDropped.fetch_add(1, std::memory_order_relaxed);
        _host.Disconnect(peer, DisconnectReason::CcuLimit);
    }
}

void Matchmaker::SendJoinFailed(Peer& peer, std::int32_t code, const std::string& text) {
    Writer failed(MessageId::JoinFailed);
    failed.Int(code).String(text);
    _counters.MessagesOut.fetch_add(SendToPeer(peer.Enet, Channel::Reliable, failed.Bytes()),
                                    std::memory_order_relaxed);
}

std::string Matchmaker::AdvertisedHost(const GameWorker& worker) const {
    // A configured public host is used whatever the worker is bound to; the port in the redirect
    // is still the worker's own.
    if (!_config.PublicHost.empty())
        return _config.PublicHost;
    const std::string& host = worker.Address().Host;
    // Listening on every interface: the client uses the host it reached the endpoint on.
    return host == "0.0.0.0" ? std::string() : host;
}

}  // namespace Services::Rooms
