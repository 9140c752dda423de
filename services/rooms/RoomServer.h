#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "protocol/rooms/Endpoint.h"
#include "services/rooms/RoomServerConfig.h"
#include "services/rooms/ServerCounters.h"

namespace Services::Rooms {

class GameWorker;
class Matchmaker;
class UserLimit;
class AddressLimit;

/// The room server in one process: the matchmaking endpoint and its game-server workers, each
/// on its own thread. Start and Stop from one thread (a main, a test, the client's embedded
/// mode); counters may be read from any thread.
class RoomServer {
public:
    explicit RoomServer(RoomServerConfig config);
    ~RoomServer();  // stops
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    /// Binds the endpoint and every worker, then starts their threads. An error names what
    /// could not be bound; nothing keeps running then.
    Base::Result<void> Start();
    /// Disconnects every client with a shutdown reason and joins the threads. Idempotent.
    void Stop();
    bool Running() const { return _running; }

    /// The matchmaking endpoint clients connect to (the bound port when 0 was asked for).
    Protocol::Rooms::Endpoint Address() const;
    std::vector<Protocol::Rooms::Endpoint> WorkerAddresses() const;
    const RoomServerConfig& Config() const { return _config; }
    const ServerCounters& Counters() const { return *_counters; }

private:
    RoomServerConfig _config;
    std::unique_ptr<ServerCounters> _counters;
    std::unique_ptr<UserLimit> _users;
    std::unique_ptr<AddressLimit> _addresses;
    std::vector<std::unique_ptr<GameWorker>> _workers;
    std::unique_ptr<Matchmaker> _matchmaker;
    bool _running = false;
};

}  // namespace Services::Rooms
