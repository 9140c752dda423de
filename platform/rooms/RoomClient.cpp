/*
 * Drives a client's session from the endpoint into a room and back, as a state machine over a
 * single current link. Requests such as joining or leaving check _state, send or close something
 * and return; outcomes come later as pump events, which Service() queues in _pending and handles
 * in order. Handlers update the local copy of the room first and then notify receivers, so that a
 * callback reads the new state. Moving between endpoint and room replaces _link, and events of the
 * former link are dropped. One shared deadline bounds the connecting and joining steps.
 */
#include "platform/rooms/RoomClient.h"

#include <algorithm>
#include <chrono>

#include "base/Log.h"
#include "protocol/rooms/Reader.h"
#include "protocol/rooms/ValueCodec.h"
#include "protocol/rooms/Writer.h"

namespace Platform::Rooms {

using namespace Protocol::Rooms;

namespace {

constexpr std::size_t MaxNickNameBytes = 64;
constexpr std::size_t MaxGameVersionBytes = 64;
constexpr std::size_t MaxRoomNameBytes = 128;

// Cuts at a character boundary so a long UTF-8 name stays valid.
std::string Truncate(std::string text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    // text[end] is the first byte to be cut. While it is a continuation byte (10xxxxxx) the cut
    // moves back, up to the character's lead byte. With a limit of 4 and three letters followed by
    // a two-byte character, text[4] is a continuation byte, so end becomes 3 and the character
    // goes as a whole.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A null value deletes its key, another value adds or overwrites, and keys not named stay: {a:1,
// b:2} with changes {a:null, c:3} becomes {b:2, c:3}.
void Merge(Properties& into, const Properties& changes) {
    for (const auto& [key, value] : changes) {
        if (value.IsNull()) {
            into.erase(key);
        } else {
            into.insert_or_assign(key, value);
        }
    }
}

// The server refuses a change that makes a table too big for one message; so do we, up front.
bool FitsAfter(const Properties& table, const Properties& changes) {
    // Works on a copy, so a refused change leaves the live table as it was. The merged table is
    // what counts, since a change may remove keys as well as add them.
    Properties merged = table;
    Merge(merged, changes);
    return ValueCodec::FitsTable(merged);
}

// Monotonic milliseconds cut to 31 bits, so that they fit a non-negative int32. The value starts
// again from 0 every 2^31 ms, about 24.8 days.
std::int32_t ClockMs() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<std::int32_t>(ms & 0x7FFFFFFF);
}

// Ids of failures made up on this side; far from the pump's, which count up from 1.
std::uint64_t NextLocalLink() {
    static std::atomic<std::uint64_t> next{1ull << 62};
    return ++next;
}

}  // namespace

RoomClient::RoomClient() = default;
RoomClient::~RoomClient() = default;

// Joining, entering or leaving a room and closing the connection count as connected too, although
// no link may be up at that moment.
bool RoomClient::IsConnected() const {
    return _state != ClientState::Disconnected && _state != ClientState::ConnectingToMaster;
}

// False while another connection exists, with no callback. False for unusable input as well, but
// that failure is also reported through OnConnectFailed by a later Service().
bool RoomClient::ConnectUsingSettings(const RoomClientSettings& settings,
                                      const std::string& gameVersion) {
    if (_state != ClientState::Disconnected) {
        Log::Warning("RoomClient: ConnectUsingSettings while already connected");
        return false;
    }
    _settings = settings;
    _gameVersion = gameVersion;
    // Decides whether the end of this attempt is reported as OnConnectFailed or as OnDisconnected,
    // so each attempt starts it afresh.
    _welcomedOnce = false;
    const auto endpoint = Endpoint::Parse(settings.Address);
    if (!endpoint || endpoint->Port == 0 || gameVersion.empty() ||
        gameVersion.size() > MaxGameVersionBytes) {
        Log::Error("RoomClient: cannot connect: address '" + settings.Address +
                   "' or game version '" + gameVersion + "' unusable");
        FailLater(DisconnectCause::InvalidSettings);
        return false;
    }
    _master = *endpoint;
    if (!_pump)
        _pump = std::make_unique<ConnectionPump>();
    // The application's own choice (made at start-up, before any connection) outlasts the
    // settings of each connection.
    _settings.BackgroundTimeout = _backgroundTimeout.value_or(settings.BackgroundTimeout);
    _pump->SetBackgroundTimeout(_settings.BackgroundTimeout);
    _pump->Touch();
    ConnectToMaster(true);
    return true;
}

void RoomClient::FailLater(DisconnectCause cause) {
    // Reported from Service() like every other outcome, never from inside the call.
    _link = NextLocalLink();
    // The event below carries the same made-up id as _link, so Handle() takes it as current and
    // HandleLinkEnded() brings the state back to Disconnected in the usual way.
    _linkRole = LinkRole::Master;
    _deadline.reset();
    _state = ClientState::ConnectingToMaster;
    ConnectionPump::Event failed{ConnectionPump::EventType::Disconnected, _link};
    // CauseOf() turns this back later: BadAddress becomes InvalidSettings, and whatever other
    // cause was passed in comes out as ServerUnreachable.
    failed.Cause = cause == DisconnectCause::InvalidSettings
                       ? ConnectionPump::EndCause::BadAddress
                       : ConnectionPump::EndCause::Unreachable;
    _pending.push_back(std::move(failed));
}

// With notify false the next Welcome raises no OnConnectedToMaster; that is for the way back after
// a failed join, where OnJoinRoomFailed is the report.
void RoomClient::ConnectToMaster(bool notify) {
    _notifyOnWelcome = notify;
    Writer hello(MessageId::Hello);
    hello.Int(ProtocolVersion).String(_gameVersion);
    Link(_pump->Connect(_master.Host, _master.Port, _settings.ConnectTimeout, hello.Bytes()),
         LinkRole::Master);
    _state = ClientState::ConnectingToMaster;
}

// Replacing _link is what makes events of the former link stale for Service() and Handle().
// _linkUp stays false until Connected comes, which lets CheckDeadline() tell an unreachable server
// from a silent one.
void RoomClient::Link(std::uint64_t link, LinkRole role) {
    _link = link;
    _linkRole = role;
    _linkUp = false;
    ArmDeadline();
}

// Counts from now, so each call grants the full ConnectTimeout again: with 5 s, a link that comes
// up after 4 s has another 5 s for the answer to its greeting.
void RoomClient::ArmDeadline() {
    _deadline = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(_settings.ConnectTimeout));
}

void RoomClient::CheckDeadline() {
    if (!_deadline || std::chrono::steady_clock::now() < *_deadline)
        return;
    // Cleared before acting, so that one expiry acts once. In a state that does not wait for a
    // connection or join it is dropped without effect.
    _deadline.reset();
    const ClientState state = _state;
    if (state != ClientState::ConnectingToMaster && state != ClientState::Joining &&
        state != ClientState::ConnectingToRoom)
        return;
    // ENet keeps a connected link alive with its pings however long the server stays silent;
    // a step of the join that gets no answer in time ends here, as if the link had ended.
    Log::Warning("RoomClient: no answer from the server within " +
                 std::to_string(_settings.ConnectTimeout) + " s");
    if (_pump && _link)
        _pump->Disconnect(_link, static_cast<std::uint32_t>(DisconnectReason::ClientDisconnect));
    if (state == ClientState::Joining) {
        // The new link is begun before receivers hear of the failure. Until its Welcome arrives,
        // JoinOrCreateRoom() called from the callback is refused.
        ConnectToMaster(false);
        Notify([](RoomCallbacks& r) {
            r.OnJoinRoomFailed(static_cast<int>(JoinFailedCode::WorkerUnreachable),
                               "No answer to the join: server timed out");
        });
        return;
    }
    // A made-up end takes the same path as a real one. HandleLinkEnded() then clears or replaces
    // _link, so the pump's own end event for the old link is ignored and nothing is reported
    // twice.
    ConnectionPump::Event ended{
        ConnectionPump::EventType::Disconnected, _link,
        _linkUp ? ConnectionPump::EndCause::Timeout : ConnectionPump::EndCause::Unreachable};
    HandleLinkEnded(ended);
}

void RoomClient::Disconnect() {
    if (_state == ClientState::Disconnected || _state == ClientState::Disconnecting)
        return;
    if (_pump && _link) {
        _pump->Disconnect(_link, static_cast<std::uint32_t>(DisconnectReason::ClientDisconnect));
    }
    // The connection is not over yet: the link's end event finishes it in Service(), and
    // OnDisconnected then gets DisconnectByClient whatever cause the event names.
    _state = ClientState::Disconnecting;
}

std::optional<ConnectionPump::LinkQuality> RoomClient::Quality() const {
    ConnectionPump::LinkQuality quality;
    if (!_pump || !_link || !_pump->Quality(_link, quality))
        return std::nullopt;
    return quality;
}

void RoomClient::SetBackgroundTimeout(double seconds) {
    _backgroundTimeout = seconds;
    _settings.BackgroundTimeout = seconds;
    // There may be no pump before the first connection; ConnectUsingSettings() makes it and hands
    // it the kept value.
    if (_pump)
        _pump->SetBackgroundTimeout(seconds);
}

// Takes events from the pump even while dispatch is paused, so they wait in _pending in their
// order and are handled after ResumeDispatch().
void RoomClient::Service() {
    if (_pump) {
        _pump->Touch();
        // A link left behind (the endpoint after a redirect) still reports its end; it must
        // not sit among the held messages, where it would be counted and replayed.
        for (auto& event : _pump->Take()) {
            if (event.Link == _link)
                _pending.push_back(std::move(event));
        }
    }
    // _paused is tested before each event because a handler may pause dispatch midway; the rest
    // then stay queued. The event is taken out before it is handled, since a handler can add to
    // _pending, for example by ConnectUsingSettings() with a bad address.
    while (!_paused && !_pending.empty()) {
        ConnectionPump::Event event = std::move(_pending.front());
        _pending.pop_front();
        Handle(event);
    }
    // Checked once the queue is empty, so that neither a pause nor an answer that has already
    // arrived is taken for a silent server.
    if (!_paused && _pending.empty())
        CheckDeadline();
}

void RoomClient::PauseDispatch() {
    _paused = true;
}
void RoomClient::ResumeDispatch() {
    _paused = false;
}

void RoomClient::Handle(ConnectionPump::Event& event) {
    // Tested again here, although Service() filters on arrival: an event handled earlier from the
    // queue may have replaced the link since.
    if (event.Link != _link)
        return;  // a connection we already left behind
    switch (event.Type) {
        case ConnectionPump::EventType::Connected:
            // The pump has sent our greeting; its answer gets a time of its own.
            _linkUp = true;
            ArmDeadline();
            break;
        case ConnectionPump::EventType::Received:
            if (_linkRole == LinkRole::Master) {
                HandleMasterMessage(event);
            } else {
                HandleRoomMessage(event);
            }
            break;
        case ConnectionPump::EventType::Disconnected:
            HandleLinkEnded(event);
            break;
    }
}

void RoomClient::HandleMasterMessage(ConnectionPump::Event& event) {
    Reader message(event.Bytes, Sender::Server, event.Channel);
    if (!message.Ok()) {
        Log::Warning("RoomClient: bad message from the endpoint: " + message.Error());
        return;
    }
    switch (message.Id()) {
        case MessageId::Welcome:
            // A Welcome that comes after Disconnect() must not bring the state back to connected.
            if (_state != ClientState::ConnectingToMaster)
                return;
            _state = ClientState::ConnectedToMaster;
            _deadline.reset();
            _welcomedOnce = true;
            // The exchange sets the flag back to true, so a quiet return silences a single
            // Welcome.
            if (std::exchange(_notifyOnWelcome, true)) {
                Notify([](RoomCallbacks& r) { r.OnConnectedToMaster(); });
            }
            break;
        case MessageId::JoinRedirect: {
            std::string host = message.String();
            const auto port = static_cast<std::uint16_t>(message.Int());
            _ticket = message.String();
            // The three reads are judged together. A redirect that arrives after Disconnect() is
            // dropped here as well, so no room link is opened for a session that is closing.
            if (!message.Ok() || _state != ClientState::Joining)
                return;
            // The endpoint is left on purpose. Link() below replaces _link, so the end of this
            // link is not mistaken for a failure of the join.
            _pump->Disconnect(_link, static_cast<std::uint32_t>(DisconnectReason::Redirected));
            // The ticket travels as the greeting of the room link, as Hello does on the
            // endpoint's.
            Writer enter(MessageId::Enter);
            enter.String(_ticket);
            // An empty host means the worker is on the host we reached the endpoint on.
            Link(_pump->Connect(host.empty() ? _master.Host : host, port, _settings.ConnectTimeout,
                                enter.Bytes()),
                 LinkRole::Room);
            _state = ClientState::ConnectingToRoom;
            break;
        }
        case MessageId::JoinFailed: {
            const int code = message.Int();
            const std::string text = message.String();
            if (!message.Ok() || _state != ClientState::Joining)
                return;
            // The endpoint link is still up, and the state is set before the callback, so a
            // receiver may try another room from inside OnJoinRoomFailed.
            _state = ClientState::ConnectedToMaster;
            _deadline.reset();
            Notify([&](RoomCallbacks& r) { r.OnJoinRoomFailed(code, text); });
            break;
        }
        default:
            Log::Warning("RoomClient: unexpected " + std::string(message.Spec()->Name) +
                         " from the endpoint");
            break;
    }
}

void RoomClient::HandleRoomMessage(ConnectionPump::Event& event) {
    // Messages still on their way after LeaveRoom() or Disconnect() are dropped, so receivers get
    // no room news once a leave has begun.
    if (_state != ClientState::ConnectingToRoom && _state != ClientState::InRoom)
        return;
    Reader message(event.Bytes, Sender::Server, event.Channel);
    if (!message.Ok()) {
        Log::Warning("RoomClient: bad message from the room: " + message.Error());
        return;
    }
    switch (message.Id()) {
        case MessageId::RoomState:
            // ClearRoom() also empties the players and zeroes both actor numbers, so RoomState has
            // to come before PlayerPresent and Joined; in a later place it would wipe what they
            // stored.
            ClearRoom();
            _roomName = message.String();
            _maxPlayers = message.Int();
            _roomProperties = message.Table();
            break;
        case MessageId::PlayerPresent:
        case MessageId::PlayerEntered: {
            RoomPlayer player;
            player.ActorNumber = message.Int();
            player.NickName = message.String();
            player.CustomProperties = message.Table();
            if (!message.Ok())
                return;
            // Before Joined both actor numbers are still 0, so these flags are provisional;
            // UpdateMasterFlags() sets them when Joined brings the numbers.
            player.IsLocal = player.ActorNumber == _localActor;
            player.IsMaster = player.ActorNumber == _masterActor;
            const auto& stored =
                _players.insert_or_assign(player.ActorNumber, player).first->second;
            // Players already present, and those who enter before Joined, fill the table silently;
            // a receiver finds them with Players() in OnJoinedRoom.
            if (message.Id() == MessageId::PlayerEntered && _state == ClientState::InRoom) {
                Notify([&](RoomCallbacks& r) { r.OnPlayerEntered(stored); });
            }
            break;
        }
        case MessageId::Joined:
            _localActor = message.Int();
            _masterActor = message.Int();
            if (!message.Ok())
                return;
            UpdateMasterFlags();
            // Set before the callback, because LocalPlayer(), Players() and IsMasterClient() give
            // null, an empty list and false in any state but InRoom.
            _state = ClientState::InRoom;
            _deadline.reset();
            Notify([](RoomCallbacks& r) { r.OnJoinedRoom(); });
            break;
        case MessageId::PlayerLeft: {
            const int actor = message.Int();
            const auto found = _players.find(actor);
            if (!message.Ok() || found == _players.end())
                return;
            // Copied out first: the erase destroys the stored player, which OnPlayerLeft still
            // needs at the end.
            const RoomPlayer left = found->second;
            _players.erase(found);
            // The ids are gathered first, since erasing inside the loop over _objects would
            // invalidate its iterator. Receivers hear of the objects first, then of a new master
            // if there is one, and of the leave last.
            std::vector<int> gone;
            for (const auto& [viewId, object] : _objects) {
                if (object.Owner == actor)
                    gone.push_back(viewId);
            }
            for (int viewId : gone) {
                _objects.erase(viewId);
                Notify([viewId](RoomCallbacks& r) { r.OnNetworkDestroy(viewId); });
            }
            // The server names the new master only after the leave; named first here, the
            // new master is already master when the leave is reported and can clean up after
            // the old one. The server's own message then changes nothing.
            if (actor == _masterActor && !_players.empty()) {
                _masterActor = _players.begin()->first;  // the lowest actor present
                UpdateMasterFlags();
                // A copy keeps the argument steady while a handler changes the table, for instance
                // through SetPlayerProperties().
                const RoomPlayer master = _players.begin()->second;
                Notify([&](RoomCallbacks& r) { r.OnMasterClientSwitched(master); });
            }
            Notify([&](RoomCallbacks& r) { r.OnPlayerLeft(left); });
            break;
        }
        case MessageId::MasterSwitched: {
            const int master = message.Int();
            if (!message.Ok() || master == _masterActor)
                return;
            _masterActor = master;
            UpdateMasterFlags();
            // An actor not in the table still becomes master, but without a player to pass on
            // there is no callback.
            if (const RoomPlayer* master = FindPlayer(_masterActor)) {
                const RoomPlayer copy = *master;
                Notify([&](RoomCallbacks& r) { r.OnMasterClientSwitched(copy); });
            }
            break;
        }
        case MessageId::Event: {
            const auto code = static_cast<std::uint8_t>(message.Int());
            const int sender = message.Int();
            const Value content = message.AnyValue();
            // Events go to the handlers of AddEventHandler(), not to RoomCallbacks, and only when
            // the whole message could be read.
            if (message.Ok())
                _eventHandlers.Invoke(code, content, sender);
            break;
        }
        case MessageId::RoomPropertiesChanged: {
            // This number is read to get past it to the table; its value is not used. The same
            // holds for the second number of PlayerPropertiesChanged.
            message.Int();
            const Properties changes = message.Table();
            if (!message.Ok())
                return;
            // Merging the same changes twice gives the same table, so it does no harm if
            // SetRoomProperties() has already applied them here.
            Merge(_roomProperties, changes);
            Notify([&](RoomCallbacks& r) { r.OnRoomPropertiesChanged(changes); });
            break;
        }
        case MessageId::PlayerPropertiesChanged: {
            const int actor = message.Int();
            message.Int();
            const Properties changes = message.Table();
            const auto found = _players.find(actor);
            if (!message.Ok() || found == _players.end())
                return;
            Merge(found->second.CustomProperties, changes);
            const RoomPlayer copy = found->second;
            Notify([&](RoomCallbacks& r) { r.OnPlayerPropertiesChanged(copy, changes); });
            break;
        }
        case MessageId::Instantiated: {
            NetworkObjectInfo object;
            object.ViewId = message.Int();
            object.Owner = message.Int();
            object.Path = message.String();
            object.Position = message.Vector();
            object.Rotation = message.Vector();
            if (!message.Ok())
                return;
            object.IsMine = object.Owner == _localActor;
            // A repeated view id replaces the stored entry instead of being ignored, and
            // OnInstantiate is raised again for it.
            const auto& stored = _objects.insert_or_assign(object.ViewId, object).first->second;
            const NetworkObjectInfo copy = stored;
            Notify([&](RoomCallbacks& r) { r.OnInstantiate(copy); });
            break;
        }
        case MessageId::ObjectDestroyed: {
            const int viewId = message.Int();
            // The erase count is 0 for an object already taken out by Destroy() or with its
            // leaving owner; no OnNetworkDestroy follows then.
            if (!message.Ok() || _objects.erase(viewId) == 0)
                return;
            Notify([viewId](RoomCallbacks& r) { r.OnNetworkDestroy(viewId); });
            break;
        }
        case MessageId::ObjectState: {
            ObjectState state;
            state.ViewId = message.Int();
            state.Time = message.Int();
            state.Position = message.Vector();
            state.Rotation = message.Vector();
            state.Velocity = message.Vector();
            // States travel unreliably and so may overtake the object's creation or trail its
            // removal; without an entry in _objects they are dropped.
            if (!message.Ok() || !_objects.contains(state.ViewId))
                return;
            Notify([&](RoomCallbacks& r) { r.OnObjectState(state); });
            break;
        }
        default:
            Log::Warning("RoomClient: unexpected " + std::string(message.Spec()->Name) +
                         " from the room");
            break;
    }
}

// Ends found on this side map directly. For Remote the server's reason is in event.Data, and
// reasons not listed become Refused. TicketRefused and SeatTaken are among these, which is why
// HandleLinkEnded() looks at Data itself for those two.
DisconnectCause RoomClient::CauseOf(const ConnectionPump::Event& event) {
    using End = ConnectionPump::EndCause;
    switch (event.Cause) {
        case End::Closed:
            return DisconnectCause::DisconnectByClient;
        case End::Timeout:
            return DisconnectCause::ServerTimeout;
        case End::Unreachable:
            return DisconnectCause::ServerUnreachable;
        case End::BadAddress:
            return DisconnectCause::InvalidSettings;
        case End::Background:
            return DisconnectCause::BackgroundTimeout;
        case End::Remote:
            break;
    }
    switch (static_cast<DisconnectReason>(event.Data)) {
        case DisconnectReason::ServerShutdown:
            return DisconnectCause::ServerShutdown;
        case DisconnectReason::CcuLimit:
            return DisconnectCause::MaxCcuReached;
        case DisconnectReason::RateLimited:
            return DisconnectCause::RateLimited;
        case DisconnectReason::ProtocolMismatch:
            return DisconnectCause::ProtocolMismatch;
        default:
            return DisconnectCause::Refused;
    }
}

void RoomClient::HandleLinkEnded(const ConnectionPump::Event& event) {
    const DisconnectCause cause = CauseOf(event);
    // The state at the moment of the end tells which step was cut short, and so the outcome: a
    // leave returns to the endpoint, a failed entry returns there quietly, and the rest end in
    // Disconnected. It is kept because _state changes below.
    const ClientState state = _state;
    _link = 0;
    _linkRole = LinkRole::None;
    _deadline.reset();
    const bool seatTaken = state == ClientState::InRoom &&
                           event.Cause == ConnectionPump::EndCause::Remote &&
                           static_cast<DisconnectReason>(event.Data) == DisconnectReason::SeatTaken;
    if (seatTaken) {
        // Ends as a leave of its own would: the game goes back to its menu and plays on.
        Log::Info("RoomClient: a player took this bot's seat; back to the endpoint");
        _state = ClientState::LeavingRoom;
    }
    if (_state == ClientState::LeavingRoom) {
        ClearRoom();
        Notify([](RoomCallbacks& r) { r.OnLeftRoom(); });
        if (_state == ClientState::LeavingRoom)
            ConnectToMaster(true);  // unless a handler acted
        return;
    }
    if (state == ClientState::ConnectingToRoom) {
        // The seat could not be taken; back to the endpoint quietly, the failure says it all.
        ClearRoom();
        const bool refused =
            static_cast<DisconnectReason>(event.Data) == DisconnectReason::TicketRefused;
        const int code = static_cast<int>(refused ? JoinFailedCode::TicketRefused
                                                  : JoinFailedCode::WorkerUnreachable);
        ConnectToMaster(false);
        const std::string text = std::string("Cannot reach the room: ") + ToString(cause);
        Notify([&](RoomCallbacks& r) { r.OnJoinRoomFailed(code, text); });
        return;
    }
    ClearRoom();
    // Set before the callbacks, since ConnectUsingSettings() accepts a call in this state alone; a
    // handler of OnDisconnected may then reconnect at once.
    _state = ClientState::Disconnected;
    if (state == ClientState::Disconnecting) {
        Notify([](RoomCallbacks& r) { r.OnDisconnected(DisconnectCause::DisconnectByClient); });
        return;
    }
    // Comes in addition to the general report: a refusal before the first Welcome raises
    // OnMaxCcuReached and then OnConnectFailed with MaxCcuReached.
    if (cause == DisconnectCause::MaxCcuReached) {
        Notify([](RoomCallbacks& r) { r.OnMaxCcuReached(); });
    }
    // The flag covers the whole session, so a return from a room that cannot reach the endpoint is
    // OnDisconnected, not OnConnectFailed.
    if (_welcomedOnce) {
        Log::Warning(std::string("RoomClient: disconnected: ") + ToString(cause));
        Notify([cause](RoomCallbacks& r) { r.OnDisconnected(cause); });
    } else {
        Log::Warning(std::string("RoomClient: cannot connect: ") + ToString(cause));
        Notify([cause](RoomCallbacks& r) { r.OnConnectFailed(cause); });
    }
}

void RoomClient::SetNickName(std::string nickName) {
    // The name is sent by JoinOrCreateRoom(), so a change counts from the next join. The limit is
    // in bytes: 64 ASCII letters fit, but only 21 characters of three bytes, since the 22nd would
    // end at byte 66.
    _nickName = Truncate(std::move(nickName), MaxNickNameBytes);
}

bool RoomClient::JoinOrCreateRoom(const std::string& roomName, const RoomOptions& options) {
    // A client in a room has to leave first and wait for OnConnectedToMaster before it can join
    // another.
    if (_state != ClientState::ConnectedToMaster) {
        Log::Warning("RoomClient: JoinOrCreateRoom needs a connection to master");
        return false;
    }
    if (roomName.empty() || roomName.size() > MaxRoomNameBytes || options.MaxPlayers < 0 ||
        options.MaxPlayers > 255) {
        Log::Error(
            "RoomClient: JoinOrCreateRoom: room name of 1 to 128 bytes and 0 to 255 "
            "players wanted");
        return false;
    }
    Writer join(MessageId::JoinOrCreate);
    join.String(roomName)
        .Int(options.MaxPlayers)
        .Bool(options.IsOpen)
        .String(_nickName)
        .Bool(_isBot);
    Send(Channel::Reliable, join.Bytes());
    // True means asked, not joined: the answer comes through Service(), and the deadline armed
    // below bounds the wait for it.
    _state = ClientState::Joining;
    ArmDeadline();
    return true;
}

bool RoomClient::LeaveRoom(bool /*becomeInactive*/) {
    // Also calls off an entry that is still under way, not just a stay in the room.
    if (_state != ClientState::InRoom && _state != ClientState::ConnectingToRoom)
        return false;
    // Closing the link with this reason is the whole leave; there is no separate message.
    // OnLeftRoom and the way back to the endpoint follow when the end event reaches
    // HandleLinkEnded().
    _pump->Disconnect(_link, static_cast<std::uint32_t>(DisconnectReason::LeaveRoom));
    _state = ClientState::LeavingRoom;
    return true;
}

const RoomPlayer* RoomClient::LocalPlayer() const {
    return InRoom() ? FindPlayer(_localActor) : nullptr;
}

std::vector<RoomPlayer> RoomClient::Players() const {
    std::vector<RoomPlayer> players;
    if (!InRoom())
        return players;
    for (const auto& [actor, player] : _players)
        players.push_back(player);
    return players;
}

// The pointer leads into _players and dies with the entry when the player leaves or ClearRoom()
// runs. Players() returns copies for longer use.
const RoomPlayer* RoomClient::FindPlayer(int actorNumber) const {
    const auto found = _players.find(actorNumber);
    return found == _players.end() ? nullptr : &found->second;
}

bool RoomClient::IsMasterClient() const {
    // InRoom() is needed here: after ClearRoom() both numbers are 0 and would compare equal.
    return InRoom() && _localActor == _masterActor;
}

bool RoomClient::RaiseEvent(std::uint8_t code, const Value& content,
                            const RaiseEventOptions& options) {
    if (!InRoom())
        return false;
    if (options.TargetActors.size() > 255)
        return false;
    std::vector<std::int32_t> targets(options.TargetActors.begin(), options.TargetActors.end());
    Writer event(MessageId::RaiseEvent);
    event.Int(code).IntList(targets).AnyValue(content);
    // Measured on the encoded message, so the code and the target list count towards the limit
    // along with the content.
    if (event.Bytes().size() > DefaultMaxMessageBytes) {
        Log::Error("RoomClient: event " + std::to_string(code) + " of " +
                   std::to_string(event.Bytes().size()) + " bytes is too large to send");
        return false;
    }
    Send(options.Reliable ? Channel::Reliable : Channel::Unreliable, event.Bytes());
    return true;
}

Subscription RoomClient::AddEventHandler(EventHandler handler) {
    return _eventHandlers.Add(std::move(handler));
}

bool RoomClient::SetRoomProperties(const Properties& changes) {
    if (!InRoom())
        return false;
    Writer set(MessageId::SetRoomProperties);
    set.Table(changes);
    // Two limits apply: the change must fit a message, and so must the table after it. A small
    // change can therefore be refused when the table is nearly full.
    if (set.Bytes().size() > DefaultMaxMessageBytes || !FitsAfter(_roomProperties, changes)) {
        Log::Error("RoomClient: room properties too large to send");
        return false;
    }
    // Applied here without waiting for the server, so the caller reads its own change at once; no
    // callback is raised by this call.
    Merge(_roomProperties, changes);
    Send(Channel::Reliable, set.Bytes());
    return true;
}

bool RoomClient::SetPlayerProperties(int actorNumber, const Properties& changes) {
    if (!InRoom())
        return false;
    const auto found = _players.find(actorNumber);
    // A player may change its own properties; those of another player take the master client.
    if (found == _players.end() || (actorNumber != _localActor && !IsMasterClient()))
        return false;
    Writer set(MessageId::SetPlayerProperties);
    set.Int(actorNumber).Table(changes);
    if (set.Bytes().size() > DefaultMaxMessageBytes ||
        !FitsAfter(found->second.CustomProperties, changes)) {
        Log::Error("RoomClient: player properties too large to send");
        return false;
    }
    Merge(found->second.CustomProperties, changes);
    Send(Channel::Reliable, set.Bytes());
    return true;
}

Result<NetworkObjectInfo> RoomClient::Instantiate(const std::string& path, const Float3& position,
                                                  const Float3& rotation) {
    if (!InRoom())
        return Error{"Instantiate outside a room"};
    if (path.empty() || path.size() > 128)
        return Error{"Instantiate: template path of 1 to 128 bytes"};
    // Serials run from 1 to ViewIdsPerActor - 1, which keeps the id ranges of actors apart. If
    // ViewIdsPerActor were 1000, actor 3 would get 3001 to 3999 and the next call would fail.
    // Destroy() does not give a serial back.
    if (_nextViewSerial + 1 >= ViewIdsPerActor)
        return Error{"Instantiate: no view ids left"};
    NetworkObjectInfo object;
    object.ViewId = _localActor * ViewIdsPerActor + ++_nextViewSerial;
    object.Owner = _localActor;
    object.Path = path;
    object.Position = position;
    object.Rotation = rotation;
    object.IsMine = true;
    Writer message(MessageId::Instantiate);
    message.Int(object.ViewId).String(path).Vector(position).Vector(rotation);
    Send(Channel::Reliable, message.Bytes());
    // Registered without waiting for the server, so SendState() and Destroy() accept the id right
    // after this call. No OnInstantiate is raised here; the caller builds its object from the
    // returned info.
    _objects.emplace(object.ViewId, object);
    return object;
}

bool RoomClient::Destroy(int viewId) {
    const auto found = _objects.find(viewId);
    if (!InRoom() || found == _objects.end())
        return false;
    // The owner may remove its object, and the master client any object in the table.
    if (!found->second.IsMine && !IsMasterClient())
        return false;
    // Gone from the table at once and without OnNetworkDestroy, so the caller has to remove its
    // own copy of the object.
    _objects.erase(found);
    Writer message(MessageId::DestroyObject);
    message.Int(viewId);
    Send(Channel::Reliable, message.Bytes());
    return true;
}

bool RoomClient::SendState(int viewId, const Float3& position, const Float3& rotation,
                           const Float3& velocity) {
    // This stamp is from the steady clock, while the other overload takes the caller's time; using
    // both for one object would mix two time scales.
    return SendState(viewId, ClockMs(), position, rotation, velocity);
}

bool RoomClient::SendState(int viewId, std::int32_t timeMs, const Float3& position,
                           const Float3& rotation, const Float3& velocity) {
    const auto found = _objects.find(viewId);
    if (!InRoom() || found == _objects.end() || !found->second.IsMine)
        return false;
    Writer message(MessageId::SendState);
    // Masked again because callers can pass any int32: a stamp of -1 goes out as 2147483647.
    message.Int(viewId).Int(timeMs & 0x7FFFFFFF).Vector(position).Vector(rotation).Vector(velocity);
    Send(Channel::Unreliable, message.Bytes());
    return true;
}

const NetworkObjectInfo* RoomClient::FindObject(int viewId) const {
    const auto found = _objects.find(viewId);
    return found == _objects.end() ? nullptr : &found->second;
}

Subscription RoomClient::AddReceiver(RoomCallbacks& receiver) {
    RoomCallbacks* target = &receiver;
    // The lambda holds a bare pointer and does not own the receiver, which must live for as long
    // as it is registered.
    return _receivers.Add([target](const Notification& call) { call(*target); });
}

void RoomClient::Send(Channel channel, const std::vector<std::uint8_t>& bytes) {
    // Without a link the bytes are dropped silently, so a true result from the callers does not
    // mean that a message was delivered.
    if (_pump && _link)
        _pump->Send(_link, channel, bytes);
}

// Clears silently: the objects of the room get no OnNetworkDestroy, so receivers clean up when
// they hear of the leave or disconnect. _state and _link are left to the caller.
void RoomClient::ClearRoom() {
    _roomName.clear();
    _maxPlayers = 0;
    _roomProperties.clear();
    _players.clear();
    _objects.clear();
    _localActor = 0;
    _masterActor = 0;
    // View ids are built from the actor number and this serial, so both start anew with each room.
    _nextViewSerial = 0;
}

// IsMaster and IsLocal in the table are derived from the two actor numbers, so this has to follow
// a change to either.
void RoomClient::UpdateMasterFlags() {
    for (auto& [actor, player] : _players) {
        player.IsMaster = actor == _masterActor;
        player.IsLocal = actor == _localActor;
    }
}

// Callers capture their locals by reference, so the receivers' calls have to be finished before
// this returns.
void RoomClient::Notify(const Notification& call) {
    _receivers.Invoke(call);
}

}  // namespace Platform::Rooms
