#pragma once

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Result.h"
#include "protocol/rooms/Endpoint.h"
#include "services/rooms/AddressLimit.h"
#include "services/rooms/Mailbox.h"
#include "services/rooms/PeerHost.h"
#include "services/rooms/Room.h"
#include "services/rooms/RoomServerConfig.h"
#include "services/rooms/SeatRequest.h"
#include "services/rooms/TokenBucket.h"
#include "services/rooms/UserLimit.h"

namespace Services::Rooms {

/// A game-server worker: one thread, one ENet host and port, and the rooms the endpoint assigns
/// to it. Seats are reserved on request from the endpoint; a client then connects here and
/// presents its ticket.
class GameWorker {
    friend class EnetHost;
    friend class EnetServerThread;

public:
    using Clock = std::chrono::steady_clock;
    using AnswerSink = std::function<void(SeatAnswer)>;  // called on the worker's thread

    GameWorker(int index, const RoomServerConfig& config, ServerCounters& counters,
               UserLimit& users, AddressLimit& addresses);
    ~GameWorker();
    GameWorker(const GameWorker&) = delete;
    GameWorker& operator=(const GameWorker&) = delete;

    /// Binds the worker's host; its port is known when this returns.
    Base::Result<void> Bind(const std::string& host, std::uint16_t port);
    /// Starts the thread, kept to `cpus` unless that is empty; answers to seat requests go to
    /// `answers`.
    void Start(AnswerSink answers, std::vector<int> cpus = {});
    /// Disconnects every peer with a shutdown reason and joins the thread.
    void Stop();

    /// The bound address of this worker's host.
    const Protocol::Rooms::Endpoint& Address() const { return _host.Address(); }
    /// Thread-safe: queues a seat request for the worker's thread.
    void Post(SeatRequest request) {
        _requests.Post(std::move(request));
        _host.Loop().Wake();
    }

private:
    struct Peer : HostedPeer {
        Peer(ENetPeer* enet, Clock::time_point now, const RoomLimits& limits)
            : HostedPeer(enet, now, limits),
              Unreliable(limits.UnreliableBurst, limits.UnreliablePerSecond, now) {}
        TokenBucket Unreliable;
        Room* InRoom = nullptr;
        int Actor = 0;
    };
    struct Reservation {
        std::string RoomKey;
        std::string NickName;
        bool IsBot = false;
        Clock::time_point ExpiresAt;
    };

    void HandleMailbox();
    void HandleConnect(ENetPeer* enet);
    void HandleReceive(ENetPeer* enet, ENetPacket* packet, enet_uint8 channel);
    void HandleDisconnect(ENetPeer* enet, enet_uint32 data);
    void HandleEnter(Peer& peer, Protocol::Rooms::Reader& message);
    void Housekeeping(Clock::time_point now);
    void DropRoomIfEmpty(const std::string& key);
    /// A player found the room `key` full: the newest bot in it leaves at once, or else a bot's
    /// reservation is cancelled, so that a seat is free. False when the room holds no bot.
    bool TakeBotSeat(const std::string& key, Room& room);
    void ShutdownPeers();

    const int _index;
    const RoomServerConfig& _config;
    ServerCounters& _counters;
    UserLimit& _users;
    AnswerSink _answers;
    Mailbox<SeatRequest> _requests;
    std::unordered_map<std::string, std::unique_ptr<Room>> _rooms;  // by RoomKey
    std::unordered_map<std::string, Reservation> _reservations;     // by ticket
    PeerHost<Peer> _host;  // last: its thread ends before the members above go
};

}  // namespace Services::Rooms
