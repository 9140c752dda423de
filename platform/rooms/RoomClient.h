#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/Subscription.h"
#include "platform/core/CallbackList.h"
#include "platform/rooms/ConnectionPump.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/rooms/RoomCallbacks.h"
#include "platform/rooms/RoomOptions.h"
#include "protocol/rooms/Endpoint.h"
#include "protocol/rooms/Value.h"

namespace Platform::Rooms {

/// Where the client stands with the room service.
enum class ClientState {
    Disconnected,
    ConnectingToMaster,
    ConnectedToMaster,  // may join a room
    Joining,            // asked the endpoint for a room
    ConnectingToRoom,   // moving to the room's worker
    InRoom,
    LeavingRoom,
    Disconnecting,
};

/// The room-service client. Main thread only, apart from its own I/O thread, which keeps the
/// connection alive: every notification and hook runs inside Service(), never elsewhere, so game
/// code takes no lock. Moving from the matchmaking endpoint to the room's worker and back is
/// done here; game code only sees "connected to master", "joined" and "left".
class RoomClient final : public IRoomSession {
public:
    using EventHandler = std::function<void(
        std::uint8_t code, const Protocol::Rooms::Value& content, int senderActor)>;

    RoomClient();
    ~RoomClient() override;  // drops the connection at once, without notifications
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // Connection
    /// Connects to the endpoint in the settings, in the namespace of `gameVersion` (clients of
    /// other versions never meet). False when already connected or the settings are unusable;
    /// OnConnectedToMaster or OnConnectFailed follows from Service().
    bool ConnectUsingSettings(const RoomClientSettings& settings, const std::string& gameVersion);
    /// Ends the session; OnDisconnected(DisconnectByClient) follows.
    void Disconnect() override;
    /// Seconds without Service() (a game in the background) before the connection is dropped;
    /// never less than ConnectionPump::MinBackgroundSeconds. Kept for later connections, over
    /// the value of their settings.
    void SetBackgroundTimeout(double seconds) override;
    /// Drains what arrived and dispatches it in order on this thread; call once per frame.
    void Service();

    /// Holds dispatch back at once, even from inside a handler; later messages queue in order.
    void PauseDispatch() override;
    /// Dispatch goes on from the next Service() (or the current one, if called inside it).
    void ResumeDispatch() override;
    bool IsDispatchPaused() const { return _paused; }
    /// Messages received and held back by a pause.
    std::size_t QueuedMessages() const { return _pending.size(); }

    ClientState State() const { return _state; }
    bool IsConnected() const;
    bool IsConnectedAndReady() const {
        return _state == ClientState::ConnectedToMaster || _state == ClientState::InRoom;
    }
    const std::string& GameVersion() const { return _gameVersion; }
    /// Round trip and loss of the current connection (the endpoint's or the room's); nullopt
    /// while there is none. Measured on reliable traffic and pings (at least four a second);
    /// the loss is that of the last 2 s, so both follow a change of the link within seconds.
    std::optional<ConnectionPump::LinkQuality> Quality() const;

    // Matchmaking
    /// The local player's nickname, sent when joining (at most 64 bytes).
    void SetNickName(std::string nickName);
    const std::string& NickName() const { return _nickName; }
    /// Joins as a bot from now on: a player who finds a room full takes a bot's seat, and the
    /// bot leaves the room (OnLeftRoom, then OnConnectedToMaster). A bot never takes a seat.
    void SetBot(bool isBot) { _isBot = isBot; }
    bool IsBot() const { return _isBot; }
    /// Joins the room of that name in this game version, creating it with `options` if it does
    /// not exist. False unless connected to master; OnJoinedRoom or OnJoinRoomFailed follows.
    bool JoinOrCreateRoom(const std::string& roomName, const RoomOptions& options = {});
    /// Leaves the room; OnLeftRoom, then OnConnectedToMaster follow. Rooms keep no inactive
    /// players, so `becomeInactive` leaves the same way.
    bool LeaveRoom(bool becomeInactive = false) override;

    // The current room
    bool InRoom() const override { return _state == ClientState::InRoom; }
    const std::string& RoomName() const { return _roomName; }
    int MaxPlayers() const { return _maxPlayers; }
    /// The local player; null outside a room. Transient: do not store.
    const RoomPlayer* LocalPlayer() const;
    /// Players of the room in actor order, the local one included.
    std::vector<RoomPlayer> Players() const;
    /// The player with that actor number; null when absent. Transient: do not store.
    const RoomPlayer* FindPlayer(int actorNumber) const;
    bool IsMasterClient() const;
    int MasterActor() const { return _masterActor; }

    // Events
    /// Raises an event with a byte code to the other players (or the given actors, which may
    /// include this one). False outside a room or when the message would be too large.
    bool RaiseEvent(std::uint8_t code, const Protocol::Rooms::Value& content,
                    const RaiseEventOptions& options = {});
    /// The hook for incoming events: code, content and the sender's actor number (stamped by
    /// the server). The handler goes when the subscription goes.
    [[nodiscard]] Subscription AddEventHandler(EventHandler handler);

    // Custom properties
    /// Sets entries of the room's table (a Null value removes its key): applied here at once,
    /// stored in the room and sent to every client, late joiners included.
    bool SetRoomProperties(const Protocol::Rooms::Properties& changes);
    const Protocol::Rooms::Properties& RoomProperties() const { return _roomProperties; }
    /// Sets entries of a player's table; allowed for the local player, or any player when this
    /// client is the master client.
    bool SetPlayerProperties(int actorNumber, const Protocol::Rooms::Properties& changes);

    // Network objects
    /// Creates a network object owned by this client on every other client of the room (and on
    /// late joiners). Returns its record with a fresh view id; making the local copy is the
    /// caller's business.
    Result<NetworkObjectInfo> Instantiate(const std::string& path,
                                          const Protocol::Rooms::Float3& position,
                                          const Protocol::Rooms::Float3& rotation);
    /// Removes a network object everywhere; allowed for its owner and the master client.
    bool Destroy(int viewId);
    /// Sends the state of an object this client owns to the others, unreliably.
    bool SendState(int viewId, const Protocol::Rooms::Float3& position,
                   const Protocol::Rooms::Float3& rotation,
                   const Protocol::Rooms::Float3& velocity);
    /// As above, stamped with the owner's own clock in milliseconds (wraps at 2^31): the time
    /// the state was taken, e.g. the engine's frame time.
    bool SendState(int viewId, std::int32_t timeMs, const Protocol::Rooms::Float3& position,
                   const Protocol::Rooms::Float3& rotation,
                   const Protocol::Rooms::Float3& velocity);
    /// The object with that view id; null when unknown. Transient: do not store.
    const NetworkObjectInfo* FindObject(int viewId) const;
    const std::map<int, NetworkObjectInfo>& Objects() const { return _objects; }

    // Receivers
    /// Registers a receiver of notifications; it is removed when the subscription goes.
    [[nodiscard]] Subscription AddReceiver(RoomCallbacks& receiver);

private:
    using Notification = std::function<void(RoomCallbacks&)>;
    enum class LinkRole { None, Master, Room };

    void Handle(ConnectionPump::Event& event);
    void HandleMasterMessage(ConnectionPump::Event& event);
    void HandleRoomMessage(ConnectionPump::Event& event);
    void HandleLinkEnded(const ConnectionPump::Event& event);
    void ConnectToMaster(bool notify);
    /// Makes `link` the one that counts. Each step of the join (connecting, the answer to the
    /// greeting, to the join) gets ConnectTimeout.
    void Link(std::uint64_t link, LinkRole role);
    void ArmDeadline();
    void CheckDeadline();
    void Send(Protocol::Rooms::Channel channel, const std::vector<std::uint8_t>& bytes);
    void ClearRoom();
    void UpdateMasterFlags();
    void Notify(const Notification& call);
    static DisconnectCause CauseOf(const ConnectionPump::Event& event);
    void FailLater(DisconnectCause cause);

    std::unique_ptr<ConnectionPump> _pump;
    RoomClientSettings _settings;
    std::optional<double> _backgroundTimeout;  // set by SetBackgroundTimeout; wins over settings
    Protocol::Rooms::Endpoint _master;
    std::string _gameVersion;
    std::string _nickName;
    bool _isBot = false;
    ClientState _state = ClientState::Disconnected;
    std::uint64_t _link = 0;  // the one connection that counts; events of others are stale
    LinkRole _linkRole = LinkRole::None;
    bool _linkUp = false;  // the pump reported the link connected
    // When the current step of connecting or joining gives up; none once it is answered.
    std::optional<std::chrono::steady_clock::time_point> _deadline;
    bool _welcomedOnce = false;    // a failure after the first welcome is a disconnect
    bool _notifyOnWelcome = true;  // false for the quiet return after a failed move
    std::string _ticket;
    std::deque<ConnectionPump::Event> _pending;
    bool _paused = false;

    std::string _roomName;
    int _maxPlayers = 0;
    Protocol::Rooms::Properties _roomProperties;
    std::map<int, RoomPlayer> _players;
    int _localActor = 0;
    int _masterActor = 0;
    std::map<int, NetworkObjectInfo> _objects;
    int _nextViewSerial = 0;

    CallbackList<const Notification&> _receivers;
    CallbackList<std::uint8_t, const Protocol::Rooms::Value&, int> _eventHandlers;
};

}  // namespace Platform::Rooms
