#pragma once

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "services/rooms/EnetHost.h"

namespace Services::Rooms {

/// The I/O thread of one room-server host, shared by the matchmaker and the game workers. Each
/// turn the server handles its mailbox, then the host's traffic, and every 100 ms its
/// housekeeping; when stopped it shuts its peers down before the thread ends. The server gives
/// HandleMailbox(), Housekeeping(now), ShutdownPeers() and the EnetHost::ServiceEvents handlers.
class EnetServerThread {
public:
    using Clock = std::chrono::steady_clock;

    EnetServerThread() = default;
    EnetServerThread(const EnetServerThread&) = delete;
    EnetServerThread& operator=(const EnetServerThread&) = delete;
    ~EnetServerThread() { Stop(); }

    /// The bound host; owned, destroyed by Stop.
    ENetHost* Host = nullptr;

    /// Runs `server`'s turns on a new thread; `server` outlives the thread (its Stop joins).
    template <typename Server>
    void Start(Server& server) {
        _thread = std::thread([this, &server] { Run(server); });
    }
    /// Ends the turns, joins the thread and destroys the host. Idempotent.
    void Stop() {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        if (Host) {
            enet_host_destroy(Host);
            Host = nullptr;
        }
    }

private:
    static constexpr enet_uint32 ServiceWaitMs = 1;  // short, so mailbox work goes out fast
    static constexpr int EventsPerTurn = 4096;       // then look at the mailbox again
    static constexpr auto HousekeepingEvery = std::chrono::milliseconds(100);

    template <typename Server>
    void Run(Server& server) {
        auto lastHousekeeping = Clock::now();
        while (!_stop.load(std::memory_order_relaxed)) {
            server.HandleMailbox();
            EnetHost::ServiceEvents(Host, server, ServiceWaitMs, EventsPerTurn);
            const auto now = Clock::now();
            if (now - lastHousekeeping >= HousekeepingEvery) {
                lastHousekeeping = now;
                server.Housekeeping(now);
            }
        }
        server.ShutdownPeers();
    }

    std::thread _thread;
    std::atomic<bool> _stop{false};
};

}  // namespace Services::Rooms
