#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Result.h"

namespace Platform::Rooms {

/// What the relay does to the packets of one direction.
struct LinkImpairment {
    double DelayMs = 0;   ///< one way, milliseconds
    double JitterMs = 0;  ///< each packet's delay is DelayMs plus a uniform draw in ±JitterMs
                          ///< (never below 0); packets may overtake each other, as on a real link
    double Loss = 0;      ///< share of packets dropped, 0 to 1
};

/// Where the relay listens and what it forwards to. Each port is listened on at ListenHost
/// and forwarded to the same port at TargetHost, so a room server whose public host is the
/// relay's ListenHost leads its clients' redirects to its workers through the relay too.
struct LinkRelayConfig {
    std::string ListenHost = "127.0.0.2";  ///< another loopback address: no root needed
    std::string TargetHost = "127.0.0.1";
    std::vector<std::uint16_t> Ports;        ///< the endpoint's and every worker's
    LinkImpairment Up;                       ///< client to server (guarded by the mutex)
    LinkImpairment Down;                     ///< server to client (guarded by the mutex)
    std::uint32_t Seed = 1;                  ///< of the loss and jitter draws
    std::size_t MaxClients = 256;            ///< further client addresses are ignored
    std::size_t MaxQueuedBytes = 16u << 20;  ///< packets beyond this wait are dropped
    double ClientIdleSeconds = 60;           ///< a silent client's upstream socket is closed
};

/// A UDP relay that puts a bad link between clients and a room server on one machine: delay,
/// jitter and loss in both directions. Our own rather than network namespaces with a switch
/// and packet filters: it needs no root, so tests and CI can use it, and one knob changes the
/// link while a test runs (a link that drops everything for a while). Each client address gets its
/// own upstream socket, so the server sees one peer per client. One thread; Start and Stop from one
/// thread, the impairment may be changed from any thread while it runs.
class LinkRelay {
public:
    struct Counters {
        std::atomic<std::uint64_t> Forwarded{0};  ///< packets sent on, both directions
        std::atomic<std::uint64_t> Dropped{0};    ///< lost on purpose, or over a bound
        std::atomic<std::uint64_t> BytesUp{0};    ///< payload bytes sent on to the server
        std::atomic<std::uint64_t> BytesDown{0};  ///< payload bytes sent on to clients
        std::atomic<std::uint64_t> Clients{0};    ///< client addresses seen
    };

    explicit LinkRelay(LinkRelayConfig config);
    ~LinkRelay();  // stops; packets still waiting are dropped
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    /// Binds every port and starts the thread; an error names the port that could not be bound.
    Result<void> Start();
    void Stop();

    /// Takes effect for packets received from now on.
    void SetImpairment(const LinkImpairment& up, const LinkImpairment& down);
    /// Gives one client ("IP:PORT", as ClientAddresses() names it) an impairment of its own
    /// over the general one, e.g. a link that drops for one player while the others play on.
    /// False when the address is not an IPv4 "IP:PORT".
    bool SetImpairment(const std::string& client, const LinkImpairment& up,
                       const LinkImpairment& down);
    /// The client follows the general impairment again.
    void ClearImpairment(const std::string& client);
    /// Every client address seen, "IP:PORT", in the order each first sent something.
    std::vector<std::string> ClientAddresses() const;
    const Counters& Stats() const { return _counters; }
    const LinkRelayConfig& Config() const { return _config; }

private:
    struct State;
    void Run();

    LinkRelayConfig _config;
    struct Impairments {
        LinkImpairment Up, Down;
    };
    mutable std::mutex _mutex;                       // guards the three below
    std::map<std::uint64_t, Impairments> _ofClient;  // by address and port
    std::vector<std::string> _seen;                  // of ClientAddresses()
    Counters _counters;
    std::atomic<bool> _stop{false};
    std::vector<int> _listenSockets;
    std::thread _thread;
};

}  // namespace Platform::Rooms
