#pragma once

#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/ThreadName.h"
#include "services/rooms/CpuPinning.h"
#include "services/rooms/EnetHost.h"

namespace Services::Rooms {

/// The I/O thread of one room-server host, shared by the matchmaker and the game workers. Each
/// turn the server handles its mailbox, then the host's traffic, and every 100 ms its
/// housekeeping; when stopped it shuts its peers down before the thread ends. The server gives
/// HandleMailbox(), Housekeeping(now), ShutdownPeers() and the EnetHost::ServiceEvents handlers.
/// Between turns the thread sleeps on its socket and a wake-up descriptor: a datagram, Wake()
/// or Stop() end the sleep, so a host without peers costs nothing between housekeeping passes.
class EnetServerThread {
public:
    using Clock = std::chrono::steady_clock;

    EnetServerThread() : _wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    EnetServerThread(const EnetServerThread&) = delete;
    EnetServerThread& operator=(const EnetServerThread&) = delete;
    ~EnetServerThread() {
        Stop();
        if (_wake >= 0)
            close(_wake);
    }

    /// The bound host; owned, destroyed by Stop.
    ENetHost* Host = nullptr;

    /// Runs `server`'s turns on a new thread of that name, kept to `cpus` unless that is empty;
    /// `server` outlives the thread (its Stop joins).
    template <typename Server>
    void Start(Server& server, std::string name, std::vector<int> cpus = {}) {
        _thread = std::thread([this, &server, name] {
            Base::SetThreadName(name);
            Run(server);
        });
        // Pinned from here so that it holds when Start returns.
        if (!cpus.empty() && !PinThread(_thread.native_handle(), cpus))
            Base::Log::Warning(name + ": cannot pin the thread to its CPUs; it runs unpinned");
    }
    /// Thread-safe: ends the current sleep so the mailbox is read now.
    void Wake() {
        if (_wake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = write(_wake, &one, sizeof one);
        }
    }
    /// Ends the turns, joins the thread and destroys the host. Idempotent.
    void Stop() {
        _stop = true;
        Wake();
        if (_thread.joinable())
            _thread.join();
        if (Host) {
            enet_host_destroy(Host);
            Host = nullptr;
        }
    }

private:
    // With peers, ENet's retransmissions and pings want a pass at least this often.
    static constexpr int ServiceWaitMs = 1;
    static constexpr int EventsPerTurn = 4096;  // then look at the mailbox again
    static constexpr auto HousekeepingEvery = std::chrono::milliseconds(100);

    template <typename Server>
    void Run(Server& server) {
        auto lastHousekeeping = Clock::now();
        while (!_stop.load(std::memory_order_relaxed)) {
            server.HandleMailbox();
            EnetHost::ServiceEvents(Host, server, 0, EventsPerTurn);
            const auto now = Clock::now();
            if (now - lastHousekeeping >= HousekeepingEvery) {
                lastHousekeeping = now;
                server.Housekeeping(now);
            }
            int waitMs = ServiceWaitMs;
            if (Host->connectedPeers == 0) {
                const auto untilHousekeeping = std::chrono::ceil<std::chrono::milliseconds>(
                    lastHousekeeping + HousekeepingEvery - Clock::now());
                waitMs = static_cast<int>(std::max<std::int64_t>(0, untilHousekeeping.count()));
            }
            Sleep(waitMs);
        }
        server.ShutdownPeers();
    }

    void Sleep(int waitMs) {
        pollfd fds[2] = {{Host->socket, POLLIN, 0}, {_wake, POLLIN, 0}};
        if (poll(fds, _wake >= 0 ? 2 : 1, waitMs) > 0 && (fds[1].revents & POLLIN)) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(_wake, &count, sizeof count);
        }
    }

    std::thread _thread;
    std::atomic<bool> _stop{false};
    int _wake = -1;
};

}  // namespace Services::Rooms
