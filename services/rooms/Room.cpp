/*
 * Keeps one room's state and turns each player's message into messages for the others. A seat is
 * first reserved, then Enter turns it into a player and replays the room to the newcomer. From
 * then on the message handlers read their fields, stop before touching any state if the reader
 * failed, and send out what was accepted. Leave undoes a player's share of the state. The player
 * list stays in actor order, so its front is the master client, and the two object maps are always
 * changed together.
 */
#include "services/rooms/Room.h"

#include <algorithm>

#include "protocol/rooms/ValueCodec.h"
#include "protocol/rooms/Writer.h"
#include "services/rooms/EnetPacket.h"

namespace Services::Rooms {

using namespace Protocol::Rooms;

namespace {
constexpr int CatalogueMaxPlayers = 255;
}

// The counters are held by reference, so they must outlive the room.
Room::Room(std::string gameVersion, std::string name, int maxPlayers, bool isOpen,
           std::size_t maxCachedObjects, ServerCounters& counters)
    : _gameVersion(std::move(gameVersion)),
      _name(std::move(name)),
      _maxPlayers(maxPlayers),
      _isOpen(isOpen),
      _maxCachedObjects(maxCachedObjects),
      _counters(counters) {}

// Reserved seats count as taken, so two joiners on their way cannot be promised the same last
// place. On refusal only code and message are written and no seat is held.
bool Room::Reserve(std::int32_t& code, std::string& message) {
    const int capacity = _maxPlayers > 0 ? _maxPlayers : CatalogueMaxPlayers;
    if (!_isOpen) {
        code = static_cast<std::int32_t>(JoinFailedCode::GameClosed);
        message = "Game closed";
        return false;
    }
    // With a maximum of 4, two players seated and two on their way, 2 + 2 >= 4 refuses the next
    // joiner.
    if (static_cast<int>(_players.size()) + _reserved >= capacity) {
        code = static_cast<std::int32_t>(JoinFailedCode::GameFull);
        message = "Game full";
        return false;
    }
    // Outstanding reservations will use up the next actor numbers first. With _nextActor at 5 and
    // two seats reserved, those joiners get 5 and 6, so this one would need 5 + 2 = 7, which must
    // not exceed MaxActorNumber.
    if (_nextActor + _reserved > MaxActorNumber) {
        code = static_cast<std::int32_t>(JoinFailedCode::GameClosed);
        message = "Game closed: no actor numbers left";
        return false;
    }
    ++_reserved;
    return true;
}

// Stops at zero, so a surplus cancel cannot make the count negative and let Reserve admit too
// many.
void Room::CancelReservation() {
    if (_reserved > 0)
        --_reserved;
}

// Does not check capacity itself: Reserve has done that, and the reservation is given up here as
// the player takes its place. Actor numbers only grow and are not reused, which keeps the player
// list sorted by simple appending.
int Room::Enter(ENetPeer* peer, std::string nickName, bool isBot) {
    CancelReservation();
    const int actor = _nextActor++;
    _players.push_back({actor, std::move(nickName), {}, peer, isBot});
    _counters.Players.fetch_add(1, std::memory_order_relaxed);
    const Player& joiner = _players.back();

    std::size_t sent = 0;
    {
        Writer state(MessageId::RoomState);
        state.String(_name).Int(_maxPlayers).Table(_properties);
        sent += SendToPeer(peer, Channel::Reliable, state.Bytes());
    }
    // The joiner is already in the list, so it receives an entry for itself too.
    for (const Player& player : _players) {
        Writer present(MessageId::PlayerPresent);
        present.Int(player.Actor).String(player.NickName).Table(player.Properties);
        sent += SendToPeer(peer, Channel::Reliable, present.Bytes());
    }
    {
        // Sent after the room and player messages, so the joiner knows the players before it
        // learns which number is its own and who is master. In an empty room the joiner is the
        // master.
        Writer joined(MessageId::Joined);
        joined.Int(actor).Int(MasterActor());
        sent += SendToPeer(peer, Channel::Reliable, joined.Bytes());
    }
    // The map is keyed by creation order, so the objects are replayed in the order they were made.
    for (const auto& [order, object] : _objects) {
        sent += SendToPeer(peer, Channel::Reliable, InstantiatedMessage(object));
    }
    Writer entered(MessageId::PlayerEntered);
    entered.Int(actor).String(joiner.NickName).Table(joiner.Properties);
    SendToOthers(actor, Channel::Reliable, entered.Bytes());
    // Covers only what went to the joiner; SendToOthers counts its own messages.
    _counters.MessagesOut.fetch_add(sent, std::memory_order_relaxed);
    return actor;
}

void Room::Leave(int actor) {
    const auto it = std::find_if(_players.begin(), _players.end(),
                                 [actor](const Player& p) { return p.Actor == actor; });
    if (it == _players.end())
        return;
    // Must be read before the erase, which invalidates the iterator and moves the next player to
    // the front.
    const bool wasMaster = it == _players.begin();
    _players.erase(it);
    _counters.Players.fetch_sub(1, std::memory_order_relaxed);
    // Clients drop a leaving owner's objects when told it left; the cache follows suit.
    for (auto object = _objects.begin(); object != _objects.end();) {
        // The view id is taken from the object, so the index entry has to go before the object
        // does.
        if (object->second.Owner == actor) {
            _objectOrder.erase(object->second.ViewId);
            object = _objects.erase(object);
        } else {
            ++object;
        }
    }
    Writer left(MessageId::PlayerLeft);
    left.Int(actor);
    SendToAll(Channel::Reliable, left.Bytes());
    // The next player in actor order takes over. If players 1, 3 and 4 are in and 1 leaves, 3
    // becomes master, and the rest hear of the departure first.
    if (wasMaster && !_players.empty()) {
        Writer master(MessageId::MasterSwitched);
        master.Int(MasterActor());
        SendToAll(Channel::Reliable, master.Bytes());
    }
}

ENetPeer* Room::RemoveNewestBot() {
    // The newest bot is the least likely master client, so the room keeps its master.
    const auto bot =
        std::find_if(_players.rbegin(), _players.rend(), [](const Player& p) { return p.IsBot; });
    if (bot == _players.rend())
        return nullptr;
    // Copied before Leave, which erases the player that the iterator points to.
    ENetPeer* peer = bot->Peer;
    Leave(bot->Actor);
    return peer;
}

void Room::RaiseEvent(int actor, Reader& message, Channel channel) {
    const std::int32_t code = message.Int();
    const std::vector<std::int32_t> targets = message.IntList();
    const RawField payload = message.Raw();
    if (!message.Ok())
        return;
    Writer event(MessageId::Event);
    event.Int(code).Int(actor).Raw(payload, FieldKind::Value);
    // No targets: every other player. Named targets: exactly those present, the sender too.
    _scratch.clear();
    for (const Player& player : _players) {
        // Walking the players rather than the targets sends at most one copy to each. With players
        // 1, 2 and 3 and targets 2, 2 and 9, player 2 gets the event once and the absent 9 is
        // passed over.
        const bool named = std::find(targets.begin(), targets.end(), player.Actor) != targets.end();
        if (targets.empty() ? player.Actor != actor : named)
            _scratch.push_back(player.Peer);
    }
    const auto sent = SendToPeers(_scratch, channel, event.Bytes());
    _counters.MessagesOut.fetch_add(sent, std::memory_order_relaxed);
    _counters.EventsRelayed.fetch_add(sent, std::memory_order_relaxed);
}

// Works on a copy, so a refused change leaves the table untouched. A null value removes its key:
// {a: 1, b: 2} changed by {a: null, c: 3} becomes {b: 2, c: 3}. The size check looks at the
// result, so one change can remove entries to make space for others.
bool Room::Merge(Properties& into, const Properties& changes) {
    Properties merged = into;
    for (const auto& [key, value] : changes) {
        if (value.IsNull()) {
            merged.erase(key);
        } else {
            merged.insert_or_assign(key, value);
        }
    }
    if (!ValueCodec::FitsTable(merged))
        return false;
    into = std::move(merged);
    return true;
}

void Room::SetRoomProperties(int actor, Reader& message) {
    const Properties changes = message.Table();
    if (!message.Ok())
        return;
    if (!Merge(_properties, changes)) {
        _counters.Refused.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Sends the changes, not the merged table, so null values reach the clients and tell them
    // which keys went. The player who made the change gets it as well.
    Writer changed(MessageId::RoomPropertiesChanged);
    changed.Int(actor).Table(changes);
    SendToAll(Channel::Reliable, changed.Bytes());
}

void Room::SetPlayerProperties(int actor, Reader& message) {
    const int target = message.Int();
    const Properties changes = message.Table();
    if (!message.Ok())
        return;
    // Merge stands last in the condition because it alters the table: it runs only once the target
    // exists and the writer is entitled.
    Player* player = Find(target);
    // A player's table is written by that player or by the master client (team assignment).
    if (!player || (target != actor && actor != MasterActor()) ||
        !Merge(player->Properties, changes)) {
        _counters.Refused.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Writer changed(MessageId::PlayerPropertiesChanged);
    changed.Int(target).Int(actor).Table(changes);
    SendToAll(Channel::Reliable, changed.Bytes());
}

void Room::Instantiate(int actor, Reader& message) {
    NetworkObject object;
    object.ViewId = message.Int();
    object.Owner = actor;
    object.Path = message.String();
    object.Position = message.Vector();
    object.Rotation = message.Vector();
    if (!message.Ok())
        return;
    // Integer division gives each actor its own block of view ids, so clients can pick ids without
    // clashing. Were ViewIdsPerActor 1000, actor 3 would own 3000 to 3999. Actor numbers start at
    // 1, so the block below the first multiple belongs to nobody.
    const bool inOwnRange = object.ViewId / ViewIdsPerActor == actor;
    if (!inOwnRange || _objectOrder.contains(object.ViewId) ||
        _objects.size() >= _maxCachedObjects) {
        _counters.Refused.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const std::uint64_t order = _nextObject++;
    _objectOrder.emplace(object.ViewId, order);
    // The message is built from the stored object, since the local one has been moved from.
    const auto& stored = _objects.emplace(order, std::move(object)).first->second;
    SendToOthers(actor, Channel::Reliable, InstantiatedMessage(stored));
}

void Room::DestroyObject(int actor, Reader& message) {
    const std::int32_t viewId = message.Int();
    if (!message.Ok())
        return;
    const auto found = _objectOrder.find(viewId);
    if (found == _objectOrder.end())
        return;  // already gone: a race with its owner leaving
    // Needs no check for a missing entry, because every indexed view id has its object in the map.
    const auto object = _objects.find(found->second);
    if (object->second.Owner != actor && actor != MasterActor()) {
        _counters.Refused.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    _objects.erase(object);
    _objectOrder.erase(found);
    Writer destroyed(MessageId::ObjectDestroyed);
    destroyed.Int(viewId);
    SendToOthers(actor, Channel::Reliable, destroyed.Bytes());
}

void Room::ForwardState(int actor, Reader& message) {
    const std::int32_t viewId = message.Int();
    const std::int32_t time = message.Int();
    const Float3 position = message.Vector();
    const Float3 rotation = message.Vector();
    const Float3 velocity = message.Vector();
    if (!message.Ok())
        return;
    const auto found = _objectOrder.find(viewId);
    if (found == _objectOrder.end())
        return;  // state racing a removal is normal
    // Only the owner may move an object; the master client has no exception here, unlike in
    // DestroyObject. The cached object is not updated, so late joiners are sent the position it
    // was created with.
    if (_objects.find(found->second)->second.Owner != actor) {
        _counters.Refused.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Writer state(MessageId::ObjectState);
    state.Int(viewId).Int(time).Vector(position).Vector(rotation).Vector(velocity);
    SendToOthers(actor, Channel::Unreliable, state.Bytes());
}

// The pointer is good only until a player enters or leaves, as either can move the list's
// elements.
Room::Player* Room::Find(int actor) {
    for (Player& player : _players) {
        if (player.Actor == actor)
            return &player;
    }
    return nullptr;
}

// Shares _scratch with RaiseEvent; the list is rebuilt on each call, so nothing may rely on its
// contents afterwards.
void Room::SendToOthers(int actor, Channel channel, const std::vector<std::uint8_t>& bytes) {
    _scratch.clear();
    for (const Player& player : _players) {
        if (player.Actor != actor)
            _scratch.push_back(player.Peer);
    }
    _counters.MessagesOut.fetch_add(SendToPeers(_scratch, channel, bytes),
                                    std::memory_order_relaxed);
}

void Room::SendToAll(Channel channel, const std::vector<std::uint8_t>& bytes) {
    // No player has number 0, as numbering starts at 1, so nobody is left out.
    SendToOthers(0, channel, bytes);
}

// Used both for a new object and for the replay in Enter, so late joiners get the same message as
// those who were present.
std::vector<std::uint8_t> Room::InstantiatedMessage(const NetworkObject& object) {
    Writer message(MessageId::Instantiated);
    message.Int(object.ViewId)
        .Int(object.Owner)
        .String(object.Path)
        .Vector(object.Position)
        .Vector(object.Rotation);
    return message.Bytes();
}

}  // namespace Services::Rooms
