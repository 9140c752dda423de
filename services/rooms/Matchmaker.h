#pragma once

#include <enet/enet.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Result.h"
#include "protocol/rooms/Endpoint.h"
#include "protocol/rooms/Reader.h"
#include "services/rooms/AddressLimit.h"
#include "services/rooms/GameWorker.h"
#include "services/rooms/Mailbox.h"
#include "services/rooms/PeerHost.h"
#include "services/rooms/RoomServerConfig.h"
#include "services/rooms/SeatRequest.h"
#include "services/rooms/UserLimit.h"

namespace Services::Rooms {

/// The matchmaking endpoint: the address clients connect to. It admits users under the
/// concurrent-user limit, asks the worker that owns a room (a stable hash of game version and
/// room name) for a seat, and answers the joiner with that worker's address and a ticket. When
/// seats run short, users idle here (welcomed, not joining) make way for newcomers, oldest first:
/// players in rooms never do.
class Matchmaker {
    friend class EnetHost;
    friend class EnetServerThread;

public:
    using Clock = std::chrono::steady_clock;

    Matchmaker(const RoomServerConfig& config, ServerCounters& counters, UserLimit& users,
               AddressLimit& addresses, std::vector<GameWorker*> workers);
    ~Matchmaker();
    Matchmaker(const Matchmaker&) = delete;
    Matchmaker& operator=(const Matchmaker&) = delete;

    Base::Result<void> Bind(const std::string& host, std::uint16_t port);
    /// Starts the thread, kept to `cpus` unless that is empty.
    void Start(std::vector<int> cpus = {});
    void Stop();
    const Protocol::Rooms::Endpoint& Address() const { return _host.Address(); }

    /// Thread-safe: a worker's answer to a seat request.
    void Post(SeatAnswer answer) {
        _answers.Post(std::move(answer));
        _host.Loop().Wake();
    }

    /// The worker owning a room: FNV-1a of version, a zero byte and name, modulo the count.
    static std::size_t WorkerFor(std::string_view gameVersion, std::string_view roomName,
                                 std::size_t workerCount);

private:
    struct Peer : HostedPeer {
        using HostedPeer::HostedPeer;
        std::string GameVersion;
        bool Welcomed = false;
        Clock::time_point WelcomedAt;
        bool Redirected = false;
        Clock::time_point RedirectedAt;
        std::uint64_t PendingRequest = 0;
        bool AwaitingSlot = false;  // said hello while every slot was taken
        Clock::time_point AwaitingSince;
    };

    void HandleMailbox();
    void HandleConnect(ENetPeer* enet);
    void HandleReceive(ENetPeer* enet, ENetPacket* packet, enet_uint8 channel);
    void HandleDisconnect(ENetPeer* enet);
    void HandleDisconnect(ENetPeer* enet, enet_uint32) { HandleDisconnect(enet); }
    void HandleHello(Peer& peer, Protocol::Rooms::Reader& message);
    void HandleJoin(Peer& peer, Protocol::Rooms::Reader& message);
    void Welcome(Peer& peer);
    /// Welcomes the hellos waiting for a slot that one has come free for, and refuses those
    /// that have waited the limits' SlotGraceSeconds.
    void AdmitAwaiting(Clock::time_point now);
    void Housekeeping(Clock::time_point now);
    /// Drops idle users, oldest first, until at most `keep` users are left or none is idle.
    void DropIdleUsers(std::int64_t keep);
    /// Seats kept free by dropping idle users: a tenth of the limit (none below 10 users).
    int IdleReserve() const { return _config.MaxCcu / 10; }
    void ShutdownPeers();
    void SendJoinFailed(Peer& peer, std::int32_t code, const std::string& message);
    std::string AdvertisedHost(const GameWorker& worker) const;

    const RoomServerConfig& _config;
    ServerCounters& _counters;
    UserLimit& _users;
    std::vector<GameWorker*> _workers;
    Mailbox<SeatAnswer> _answers;
    struct Pending {
        ENetPeer* Asker = nullptr;
        std::size_t Worker = 0;
    };
    std::unordered_map<std::uint64_t, Pending> _pending;  // by seat request id
    std::uint64_t _nextRequest = 0;
    std::vector<ENetPeer*> _awaitingSlot;  // in the order of their hellos
    PeerHost<Peer> _host;                  // last: its thread ends before the members above go
};

}  // namespace Services::Rooms
