#include "services/rooms/GameWorker.h"

#include <sodium.h>

#include <algorithm>

#include "base/Log.h"
#include "protocol/rooms/Writer.h"
#include "services/rooms/EnetHost.h"
#include "services/rooms/EnetPacket.h"

namespace Services::Rooms {

using namespace Protocol::Rooms;

namespace {

constexpr int FaultsLoggedPerPeer = 3;

std::string RoomKey(const std::string& gameVersion, const std::string& roomName) {
    return gameVersion + '\0' + roomName;
}

std::string NewTicket() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string(hex, 32);
}

}  // namespace

GameWorker::GameWorker(int index, const RoomServerConfig& config, ServerCounters& counters,
                       UserLimit& users, AddressLimit& addresses)
    : _index(index), _config(config), _counters(counters), _users(users), _addresses(addresses) {}

GameWorker::~GameWorker() {
    Stop();
}

Base::Result<void> GameWorker::Bind(const std::string& host, std::uint16_t port) {
    auto created =
        EnetHost::CreateFor(_config, EnetHost::WorkerPeers(_config), host, port, _address);
    if (!created)
        return Base::Error{created.ErrorText()};
    _loop.Host = created.Value();
    return {};
}

void GameWorker::Start(AnswerSink answers) {
    _answers = std::move(answers);
    _loop.Start(*this, "rooms-worker");
}

void GameWorker::Stop() {
    _loop.Stop();
}

void GameWorker::HandleMailbox() {
    for (SeatRequest& request : _requests.TakeAll()) {
        SeatAnswer answer;
        answer.RequestId = request.RequestId;
        // A seat needs a peer of this worker's table later; the margin stays for refusals.
        if (_peers.size() + _reservations.size() + EnetHost::RefusalPeers >=
            _loop.Host->peerCount) {
            answer.Code = static_cast<std::int32_t>(JoinFailedCode::GameFull);
            answer.Message = "Game server full";
            _counters.JoinsFailed.fetch_add(1, std::memory_order_relaxed);
            _answers(std::move(answer));
            continue;
        }
        const std::string key = RoomKey(request.GameVersion, request.RoomName);
        auto room = _rooms.find(key);
        if (room == _rooms.end()) {
            room =
                _rooms
                    .emplace(key, std::make_unique<Room>(
                                      request.GameVersion, request.RoomName, request.MaxPlayers,
                                      request.IsOpen, _config.Limits.MaxCachedObjects, _counters))
                    .first;
            _counters.Rooms.fetch_add(1, std::memory_order_relaxed);
        }
        bool seated = room->second->Reserve(answer.Code, answer.Message);
        if (!seated && !request.IsBot &&
            answer.Code == static_cast<std::int32_t>(JoinFailedCode::GameFull) &&
            TakeBotSeat(key, *room->second)) {
            seated = room->second->Reserve(answer.Code, answer.Message);
        }
        if (seated) {
            answer.Granted = true;
            answer.Ticket = NewTicket();
            _reservations.emplace(
                answer.Ticket,
                Reservation{key, std::move(request.NickName), request.IsBot,
                            Clock::now() +
                                std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(_config.Limits.TicketSeconds))});
        } else {
            _counters.JoinsFailed.fetch_add(1, std::memory_order_relaxed);
            DropRoomIfEmpty(key);
        }
        _answers(std::move(answer));
    }
}

void GameWorker::HandleConnect(ENetPeer* enet) {
    const auto now = Clock::now();
    auto peer = std::make_unique<Peer>(
        enet, now, TokenBucket(_config.Limits.ReliableBurst, _config.Limits.ReliablePerSecond, now),
        TokenBucket(_config.Limits.UnreliableBurst, _config.Limits.UnreliablePerSecond, now));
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

void GameWorker::HandleReceive(ENetPeer* enet, ENetPacket* received, enet_uint8 channelId) {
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
    const auto channel = static_cast<Channel>(channelId);
    const auto now = Clock::now();
    if (channel == Channel::Unreliable) {
        if (!peer->Unreliable.Take(now)) {
            _counters.UnreliableThinned.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    } else if (!peer->Reliable.Take(now)) {
        // Reliable traffic is never dropped quietly: a peer that runs dry is told and let go.
        _counters.RateLimitDisconnects.fetch_add(1, std::memory_order_relaxed);
        Base::Log::Warning("GameWorker: " + EnetHost::PeerName(enet) +
                               " exceeded its message budget; disconnected");
        Disconnect(*peer, DisconnectReason::RateLimited);
        return;
    }
    Reader message({packet->data, packet->dataLength}, Sender::Client, channel);
    if (!message.Ok()) {
        _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
        Fault(*peer, message.Error());
        return;
    }
    if (message.Id() == MessageId::Enter) {
        HandleEnter(*peer, message);
        return;
    }
    if (!peer->InRoom) {
        _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
        Fault(*peer, std::string(message.Spec()->Name) + " outside a room");
        return;
    }
    Room& room = *peer->InRoom;
    switch (message.Id()) {
        case MessageId::RaiseEvent:
            room.RaiseEvent(peer->Actor, message, channel);
            break;
        case MessageId::SetRoomProperties:
            room.SetRoomProperties(peer->Actor, message);
            break;
        case MessageId::SetPlayerProperties:
            room.SetPlayerProperties(peer->Actor, message);
            break;
        case MessageId::Instantiate:
            room.Instantiate(peer->Actor, message);
            break;
        case MessageId::DestroyObject:
            room.DestroyObject(peer->Actor, message);
            break;
        case MessageId::SendState:
            room.ForwardState(peer->Actor, message);
            break;
        default:
            _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
            Fault(*peer, std::string(message.Spec()->Name) + " is not for a worker");
            break;
    }
}

void GameWorker::HandleEnter(Peer& peer, Reader& message) {
    const std::string ticket = message.String();
    if (peer.InRoom) {
        _counters.Malformed.fetch_add(1, std::memory_order_relaxed);
        Fault(peer, "Enter while in a room");
        return;
    }
    auto found = _reservations.find(ticket);
    if (found != _reservations.end() && found->second.ExpiresAt < Clock::now()) {
        found = _reservations.end();  // housekeeping releases its seat and slot
    }
    const auto room =
        found == _reservations.end() ? _rooms.end() : _rooms.find(found->second.RoomKey);
    if (room == _rooms.end()) {
        Base::Log::Warning("GameWorker: " + EnetHost::PeerName(peer.Enet) +
                               " presented an unknown ticket");
        Disconnect(peer, DisconnectReason::TicketRefused);
        return;
    }
    peer.HoldsSlot = true;  // the reservation's slot passes to the player
    peer.InRoom = room->second.get();
    peer.Actor =
        peer.InRoom->Enter(peer.Enet, std::move(found->second.NickName), found->second.IsBot);
    _reservations.erase(found);
}

void GameWorker::HandleDisconnect(ENetPeer* enet, enet_uint32 data) {
    const auto it = _peers.find(enet);
    if (it == _peers.end())
        return;
    Peer& peer = *it->second;
    if (data == 0 && !peer.Closing)
        _counters.Timeouts.fetch_add(1, std::memory_order_relaxed);
    if (peer.InRoom) {
        const std::string key = RoomKey(peer.InRoom->GameVersion(), peer.InRoom->Name());
        peer.InRoom->Leave(peer.Actor);
        DropRoomIfEmpty(key);
    }
    if (peer.HoldsSlot)
        _users.Release();
    if (peer.CountsAddress)
        _addresses.Release(enet->address.host);
    enet->data = nullptr;
    _peers.erase(it);
}

void GameWorker::Housekeeping(Clock::time_point now) {
    for (auto it = _reservations.begin(); it != _reservations.end();) {
        if (it->second.ExpiresAt > now) {
            ++it;
            continue;
        }
        const std::string key = it->second.RoomKey;
        if (auto room = _rooms.find(key); room != _rooms.end())
            room->second->CancelReservation();
        it = _reservations.erase(it);
        _users.Release();
        _counters.TicketsExpired.fetch_add(1, std::memory_order_relaxed);
        DropRoomIfEmpty(key);
    }
    const auto handshake = std::chrono::duration<double>(_config.Limits.HandshakeSeconds);
    for (auto& [enet, peer] : _peers) {
        if (!peer->InRoom && !peer->Closing && now - peer->ConnectedAt > handshake) {
            Disconnect(*peer, DisconnectReason::HandshakeTimeout);
        }
    }
}

void GameWorker::Disconnect(Peer& peer, DisconnectReason reason) {
    peer.Closing = true;
    enet_peer_disconnect(peer.Enet, static_cast<enet_uint32>(reason));
}

void GameWorker::Fault(Peer& peer, const std::string& what) {
    if (peer.LoggedFaults++ < FaultsLoggedPerPeer) {
        Base::Log::Warning("GameWorker " + std::to_string(_index) + ": " +
                               EnetHost::PeerName(peer.Enet) + ": " + what);
    }
}

void GameWorker::DropRoomIfEmpty(const std::string& key) {
    const auto room = _rooms.find(key);
    if (room != _rooms.end() && room->second->Empty()) {
        _rooms.erase(room);
        _counters.Rooms.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool GameWorker::TakeBotSeat(const std::string& key, Room& room) {
    if (ENetPeer* enet = room.RemoveNewestBot()) {
        if (auto* bot = static_cast<Peer*>(enet->data)) {
            bot->InRoom = nullptr;  // already gone from the room; its slot goes when it goes
            Disconnect(*bot, DisconnectReason::SeatTaken);
        }
    } else {
        // A bot on its way in: its ticket is refused when it comes, as an expired one would be.
        const auto reserved =
            std::find_if(_reservations.begin(), _reservations.end(), [&key](const auto& entry) {
                return entry.second.IsBot && entry.second.RoomKey == key;
            });
        if (reserved == _reservations.end())
            return false;
        _reservations.erase(reserved);
        room.CancelReservation();
        _users.Release();
    }
    _counters.BotSeatsTaken.fetch_add(1, std::memory_order_relaxed);
    Base::Log::Info("GameWorker " + std::to_string(_index) +
                        ": a player takes a bot's seat in " + room.Name());
    return true;
}

void GameWorker::ShutdownPeers() {
    EnetHost::ShutdownPeers(_loop.Host, *this, _peers,
                            static_cast<enet_uint32>(DisconnectReason::ServerShutdown));
    for (std::size_t i = 0; i < _reservations.size(); ++i)
        _users.Release();
    _reservations.clear();
    _counters.Rooms.fetch_sub(static_cast<std::int64_t>(_rooms.size()), std::memory_order_relaxed);
    _rooms.clear();
}

}  // namespace Services::Rooms
