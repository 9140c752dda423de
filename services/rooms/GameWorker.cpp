/*
 * Reserves room seats on request, turns a reservation into a player when a client presents its
 * ticket, and passes that player's messages to the room. Requests come in through the mailbox, and
 * rooms and reservations are worked on by the worker's own thread, so they have no lock. A user
 * slot arrives with each request, stays with the reservation and passes to the peer on entering;
 * expiry, a bot's cancelled reservation and shutdown release it earlier. A failed request, an
 * expired ticket and a departure each check whether the room is now empty and drop it.
 */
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

// The zero byte keeps the parts apart: version "1" with room "23" and version "12" with room "3"
// give different keys.
std::string RoomKey(const std::string& gameVersion, const std::string& roomName) {
    return gameVersion + '\0' + roomName;
}

// Sixteen random bytes become 32 hex digits; the 33rd character is the terminator that
// sodium_bin2hex writes. The ticket is all a client shows to claim its seat, so it has to be
// unpredictable.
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
    : _index(index),
      _config(config),
      _counters(counters),
      _users(users),
      _host("GameWorker " + std::to_string(index), config, counters, users, addresses) {}

GameWorker::~GameWorker() {
    // Joins the thread while the members it uses still exist.
    Stop();
}

Base::Result<void> GameWorker::Bind(const std::string& host, std::uint16_t port) {
    return _host.Bind(host, port, EnetHost::WorkerPeers(_config));
}

void GameWorker::Start(AnswerSink answers, std::vector<int> cpus) {
    // Set before the thread starts, because that thread calls it without a lock.
    _answers = std::move(answers);
    _host.Loop().Start(*this, "rooms-worker", std::move(cpus));
}

void GameWorker::Stop() {
    _host.Loop().Stop();
}

// Each request gets exactly one answer, granted or not: the matchmaker needs it to settle the
// pending join and the user's slot. Requests posted while a batch is handled wait for the next
// turn.
void GameWorker::HandleMailbox() {
    for (SeatRequest& request : _requests.TakeAll()) {
        SeatAnswer answer;
        answer.RequestId = request.RequestId;
        // A seat needs a peer of this worker's table later; the margin stays for refusals.
        if (_host.Peers().size() + _reservations.size() + EnetHost::RefusalPeers >=
            _host.Host()->peerCount) {
            // With a table of 102 peers and a margin of 64, this is reached once connected peers
            // and open reservations together make 38. No room has been created yet, so there is
            // none to drop.
            answer.Code = static_cast<std::int32_t>(JoinFailedCode::GameFull);
            answer.Message = "Game server full";
            _counters.JoinsFailed.fetch_add(1, std::memory_order_relaxed);
            _answers(std::move(answer));
            continue;
        }
        const std::string key = RoomKey(request.GameVersion, request.RoomName);
        auto room = _rooms.find(key);
        if (room == _rooms.end()) {
            // The first request for a key creates the room with its own MaxPlayers and IsOpen;
            // later requests find the room and leave these values unused.
            room =
                _rooms
                    .emplace(key, std::make_unique<Room>(
                                      request.GameVersion, request.RoomName, request.MaxPlayers,
                                      request.IsOpen, _config.Limits.MaxCachedObjects, _counters))
                    .first;
            _counters.Rooms.fetch_add(1, std::memory_order_relaxed);
        }
        bool seated = room->second->Reserve(answer.Code, answer.Message);
        // Only a player can displace a bot, and only when the room is full; another refusal
        // stands. TakeBotSeat frees a seat without claiming it, hence the second Reserve.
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
            // A room created just for this request must not stay behind when the seat is refused.
            DropRoomIfEmpty(key);
        }
        _answers(std::move(answer));
    }
}

void GameWorker::HandleConnect(ENetPeer* enet) {
    _host.Connect(enet);
}

void GameWorker::HandleReceive(ENetPeer* enet, ENetPacket* received, enet_uint8 channelId) {
    // Taking ownership first frees the packet on every return below.
    EnetPacketPtr packet(received);
    Peer* peer = _host.Receive(enet, *packet);
    if (!peer)
        return;
    const auto channel = static_cast<Channel>(channelId);
    const auto now = Clock::now();
    // A message over the unreliable rate is dropped and counted, and the peer stays connected;
    // this channel may lose messages anyway.
    if (channel == Channel::Unreliable) {
        if (!peer->Unreliable.Take(now)) {
            _counters.UnreliableThinned.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    } else if (!_host.TakeReliable(*peer, now)) {
        return;
    }
    Reader message({packet->data, packet->dataLength}, Sender::Client, channel);
    if (!message.Ok()) {
        _host.Malformed(*peer, message.Error());
        return;
    }
    if (message.Id() == MessageId::Enter) {
        HandleEnter(*peer, message);
        return;
    }
    // Enter was dealt with above, so the handlers below can count on the peer having a room.
    if (!peer->InRoom) {
        _host.Malformed(*peer, std::string(message.Spec()->Name) + " outside a room");
        return;
    }
    // The actor handed to the room is the one stored in the peer on entering, not a number read
    // from the message.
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
            _host.Malformed(*peer, std::string(message.Spec()->Name) + " is not for a worker");
            break;
    }
}

void GameWorker::HandleEnter(Peer& peer, Reader& message) {
    const std::string ticket = message.String();
    if (peer.InRoom) {
        _host.Malformed(peer, "Enter while in a room");
        return;
    }
    auto found = _reservations.find(ticket);
    if (found != _reservations.end() && found->second.ExpiresAt < Clock::now()) {
        found = _reservations.end();  // housekeeping releases its seat and slot
    }
    // An unknown ticket, an expired one and a reservation whose room no longer exists all end as
    // the same end iterator, and so in the same refusal.
    const auto room =
        found == _reservations.end() ? _rooms.end() : _rooms.find(found->second.RoomKey);
    if (room == _rooms.end()) {
        Base::Log::Warning("GameWorker: " + EnetHost::PeerName(peer.Enet) +
                           " presented an unknown ticket");
        _host.Disconnect(peer, DisconnectReason::TicketRefused);
        return;
    }
    peer.HoldsSlot = true;  // the reservation's slot passes to the player
    // The map owns each room through a unique_ptr, so this bare pointer stays valid when other
    // rooms are added or dropped.
    peer.InRoom = room->second.get();
    peer.Actor =
        peer.InRoom->Enter(peer.Enet, std::move(found->second.NickName), found->second.IsBot);
    // Erased without releasing the user slot, which the peer now holds. A ticket therefore works
    // once.
    _reservations.erase(found);
}

void GameWorker::HandleDisconnect(ENetPeer* enet, enet_uint32 data) {
    Peer* peer = _host.Find(enet);
    if (!peer)
        return;
    // ENet reports a peer that timed out with data 0; Closing leaves out those this server was
    // already sending away.
    if (data == 0 && !peer->Closing)
        _counters.Timeouts.fetch_add(1, std::memory_order_relaxed);
    if (peer->InRoom) {
        const std::string key = RoomKey(peer->InRoom->GameVersion(), peer->InRoom->Name());
        peer->InRoom->Leave(peer->Actor);
        DropRoomIfEmpty(key);
    }
    // Comes last, because leaving the room still needs the peer's InRoom and Actor.
    _host.Forget(*peer);
}

void GameWorker::Housekeeping(Clock::time_point now) {
    for (auto it = _reservations.begin(); it != _reservations.end();) {
        if (it->second.ExpiresAt > now) {
            ++it;
            continue;
        }
        // A copy, because the erase below destroys the reservation's own string and
        // DropRoomIfEmpty needs the key after it.
        const std::string key = it->second.RoomKey;
        // The room's seat and the server-wide user slot are counted apart, so an expired ticket
        // has to give back both.
        if (auto room = _rooms.find(key); room != _rooms.end())
            room->second->CancelReservation();
        it = _reservations.erase(it);
        _users.Release();
        _counters.TicketsExpired.fetch_add(1, std::memory_order_relaxed);
        DropRoomIfEmpty(key);
    }
    const auto handshake = std::chrono::duration<double>(_config.Limits.HandshakeSeconds);
    for (auto& [enet, peer] : _host.Peers()) {
        // Without the Closing test, a peer already being sent away would be disconnected again on
        // the next pass.
        if (!peer->InRoom && !peer->Closing && now - peer->ConnectedAt > handshake) {
            _host.Disconnect(*peer, DisconnectReason::HandshakeTimeout);
        }
    }
}

// A key without a room is ignored, so callers need not know whether the room still exists.
// Afterwards, references and iterators to that room may no longer be valid.
void GameWorker::DropRoomIfEmpty(const std::string& key) {
    const auto room = _rooms.find(key);
    if (room != _rooms.end() && room->second->Empty()) {
        _rooms.erase(room);
        _counters.Rooms.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool GameWorker::TakeBotSeat(const std::string& key, Room& room) {
    // Bots already seated come first; reservations are searched only when the room has none to
    // remove.
    if (ENetPeer* enet = room.RemoveNewestBot()) {
        // InRoom has to be cleared here, or HandleDisconnect would later call Leave for an actor
        // the room has already removed.
        if (auto* bot = static_cast<Peer*>(enet->data)) {
            bot->InRoom = nullptr;  // already gone from the room; its slot goes when it goes
            _host.Disconnect(*bot, DisconnectReason::SeatTaken);
        }
    } else {
        // A bot on its way in: its ticket is refused when it comes, as an expired one would be.
        const auto reserved =
            std::find_if(_reservations.begin(), _reservations.end(), [&key](const auto& entry) {
                // The map has no order, so this takes some bot's reservation for the room, not
                // necessarily the newest.
                return entry.second.IsBot && entry.second.RoomKey == key;
            });
        if (reserved == _reservations.end())
            return false;
        _reservations.erase(reserved);
        room.CancelReservation();
        // No peer holds this slot yet, so no disconnect would ever give it back.
        _users.Release();
    }
    _counters.BotSeatsTaken.fetch_add(1, std::memory_order_relaxed);
    Base::Log::Info("GameWorker " + std::to_string(_index) + ": a player takes a bot's seat in " +
                    room.Name());
    return true;
}

void GameWorker::ShutdownPeers() {
    // Peers go first: their disconnects leave the rooms and drop the empty ones, so the count
    // subtracted below covers just the rooms that remain.
    _host.ShutdownPeers(*this);
    // Each open reservation still holds a user slot that no peer will take over now.
    for (std::size_t i = 0; i < _reservations.size(); ++i)
        _users.Release();
    _reservations.clear();
    _counters.Rooms.fetch_sub(static_cast<std::int64_t>(_rooms.size()), std::memory_order_relaxed);
    _rooms.clear();
}

}  // namespace Services::Rooms
