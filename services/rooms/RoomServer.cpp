/*
 * Brings up and tears down the matchmaking endpoint and its workers as one unit. Start builds all
 * the objects, then binds every port, then starts the threads, so a port that is taken is found
 * before any of these threads runs. Worker threads post their seat answers into the matchmaker,
 * and both sides share the counters and limits made in the constructor, which outlive a stop. Stop
 * ends the threads first and frees the objects afterwards.
 */
#include "services/rooms/RoomServer.h"

#include <sodium.h>

#include "services/rooms/AddressLimit.h"
#include "services/rooms/CpuPinning.h"
#include "services/rooms/GameWorker.h"
#include "services/rooms/Matchmaker.h"
#include "services/rooms/UserLimit.h"

namespace Services::Rooms {

RoomServer::RoomServer(RoomServerConfig config)
    : _config(std::move(config)), _counters(std::make_unique<ServerCounters>()) {
    if (_config.Workers < 1)
        _config.Workers = 1;
    _users = std::make_unique<UserLimit>(_config.MaxCcu, *_counters);
    _addresses = std::make_unique<AddressLimit>(_config.MaxPeersPerAddress);
}

RoomServer::~RoomServer() {
    Stop();
}

Base::Result<void> RoomServer::Start() {
    if (_running)
        return {};
    if (sodium_init() < 0)
        return Base::Error{"libsodium cannot start"};
    // Worker ports run from ListenPort + 1 to ListenPort + Workers: 65530 with 5 workers ends at
    // 65535 and passes, with 6 it is refused.
    if (_config.ListenPort != 0 && _config.ListenPort + _config.Workers > 65535) {
        return Base::Error{"no room above port " + std::to_string(_config.ListenPort) + " for " +
                           std::to_string(_config.Workers) + " workers"};
    }
    std::vector<GameWorker*> workers;
    for (int i = 0; i < _config.Workers; ++i) {
        _workers.push_back(
            std::make_unique<GameWorker>(i, _config, *_counters, *_users, *_addresses));
        workers.push_back(_workers.back().get());
    }
    _matchmaker = std::make_unique<Matchmaker>(_config, *_counters, *_users, *_addresses, workers);
    auto bound = _matchmaker->Bind(_config.ListenHost, _config.ListenPort);
    for (int i = 0; bound && i < _config.Workers; ++i) {
        // A fixed endpoint port puts worker i on the port i + 1 above it, for firewalls.
        const std::uint16_t port =
            _config.ListenPort == 0 ? 0 : static_cast<std::uint16_t>(_config.ListenPort + 1 + i);
        bound = _workers[i]->Bind(_config.ListenHost, port);
    }
    if (!bound) {
        // The matchmaker was given plain pointers to the workers, so it goes first. With both
        // emptied, Start can be called again.
        _matchmaker.reset();
        _workers.clear();
        return bound;
    }
    Matchmaker* matchmaker = _matchmaker.get();
    CpuLayout layout;
    if (_config.PinWorkers)
        layout = LayOutCpus(ProcessCpus(), _config.Workers);
    // Without pinning the layout is empty and each worker gets an empty CPU list.
    for (std::size_t i = 0; i < _workers.size(); ++i) {
        _workers[i]->Start([matchmaker](SeatAnswer answer) { matchmaker->Post(std::move(answer)); },
                           i < layout.Workers.size() ? layout.Workers[i] : std::vector<int>{});
    }
    _matchmaker->Start(layout.Rest);
    _running = true;
    return {};
}

void RoomServer::Stop() {
    if (!_running)
        return;
    // Workers may post answers until they are stopped, so the matchmaker object is kept until
    // after the loop.
    _matchmaker->Stop();
    for (auto& worker : _workers)
        worker->Stop();
    _matchmaker.reset();
    _workers.clear();
    _running = false;
}

Protocol::Rooms::Endpoint RoomServer::Address() const {
    return _matchmaker ? _matchmaker->Address() : Protocol::Rooms::Endpoint{};
}

std::vector<Protocol::Rooms::Endpoint> RoomServer::WorkerAddresses() const {
    std::vector<Protocol::Rooms::Endpoint> addresses;
    for (const auto& worker : _workers)
        addresses.push_back(worker->Address());
    return addresses;
}

}  // namespace Services::Rooms
