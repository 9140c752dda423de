#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/rooms/Reader.h"
#include "protocol/rooms/Value.h"
#include "services/rooms/ServerCounters.h"

namespace Services::Rooms {

/// One room on a game-server worker: its players with their actor numbers, the master client,
/// custom properties and the cache of network objects. Runs on its worker's thread only; it
/// sends to the players' ENet peers itself.
class Room {
public:
    Room(std::string gameVersion, std::string name, int maxPlayers, bool isOpen,
         std::size_t maxCachedObjects, ServerCounters& counters);

    const std::string& Name() const { return _name; }
    const std::string& GameVersion() const { return _gameVersion; }
    std::size_t PlayerCount() const { return _players.size(); }
    /// No player and no reserved seat: the room can go.
    bool Empty() const { return _players.empty() && _reserved == 0; }

    /// Takes a seat for a joiner who is on the way; the capacity check and the seat are one
    /// step. False with a code and a message when the room is closed, full or out of actors.
    bool Reserve(std::int32_t& code, std::string& message);
    void CancelReservation();

    /// Seats a joiner who held a reservation: sends it the room, the players and the master,
    /// "joined", then the cached objects; tells the others. Returns its actor number.
    int Enter(ENetPeer* peer, std::string nickName, bool isBot = false);
    /// Makes room for a player: the bot that came last leaves (as Leave tells it to the
    /// others) and its peer is answered, for the caller to disconnect; null when no bot is in.
    ENetPeer* RemoveNewestBot();
    /// Removes the player with its objects; tells the others and names a new master if needed.
    void Leave(int actor);

    int MasterActor() const { return _players.empty() ? 0 : _players.front().Actor; }

    // Room traffic from the player `actor`; the reader has passed the catalogue's checks.
    void RaiseEvent(int actor, Protocol::Rooms::Reader& message, Protocol::Rooms::Channel channel);
    void SetRoomProperties(int actor, Protocol::Rooms::Reader& message);
    void SetPlayerProperties(int actor, Protocol::Rooms::Reader& message);
    void Instantiate(int actor, Protocol::Rooms::Reader& message);
    void DestroyObject(int actor, Protocol::Rooms::Reader& message);
    void ForwardState(int actor, Protocol::Rooms::Reader& message);

    std::size_t CachedObjects() const { return _objects.size(); }

private:
    struct Player {
        int Actor = 0;
        std::string NickName;
        Protocol::Rooms::Properties Properties;
        ENetPeer* Peer = nullptr;
        bool IsBot = false;
    };
    struct NetworkObject {
        std::int32_t ViewId = 0;
        int Owner = 0;
        std::string Path;
        Protocol::Rooms::Float3 Position;
        Protocol::Rooms::Float3 Rotation;
    };

    Player* Find(int actor);
    void SendToOthers(int actor, Protocol::Rooms::Channel channel,
                      const std::vector<std::uint8_t>& bytes);
    void SendToAll(Protocol::Rooms::Channel channel, const std::vector<std::uint8_t>& bytes);
    /// Applies changes unless the whole table would outgrow what one message may carry (a late
    /// joiner must be able to receive it); false, and nothing changed, then.
    static bool Merge(Protocol::Rooms::Properties& into,
                      const Protocol::Rooms::Properties& changes);
    static std::vector<std::uint8_t> InstantiatedMessage(const NetworkObject& object);

    const std::string _gameVersion;
    const std::string _name;
    const int _maxPlayers;  // 0: no limit but the catalogue's 255
    const bool _isOpen;
    const std::size_t _maxCachedObjects;
    ServerCounters& _counters;
    int _reserved = 0;
    int _nextActor = 1;
    std::vector<Player> _players;  // in actor order, so the first is the master client
    Protocol::Rooms::Properties _properties;
    std::map<std::uint64_t, NetworkObject> _objects;  // by creation order, for late joiners
    std::unordered_map<std::int32_t, std::uint64_t> _objectOrder;  // view id -> creation order
    std::uint64_t _nextObject = 0;
    std::vector<ENetPeer*> _scratch;
};

}  // namespace Services::Rooms
