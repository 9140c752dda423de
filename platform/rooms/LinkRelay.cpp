/*
 * Relays UDP datagrams between clients and a target host, delaying or dropping them to imitate a
 * poor link. Each listen port leads to the same port number on the target, and each client gets an
 * upstream socket of its own, by which replies are matched to it. One thread does all the traffic:
 * it sends what is due, lets idle clients go, polls the sockets and puts what it receives into a
 * queue ordered by due time. Other threads change the impairments or read the client list under
 * the mutex, while the thread runs.
 */
#include "platform/rooms/LinkRelay.h"
#include "base/ThreadName.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <queue>
#include <random>

#include "protocol/rooms/Endpoint.h"

namespace Platform::Rooms {
namespace {

using Clock = std::chrono::steady_clock;

// Larger than the biggest UDP payload over IPv4, so no datagram is cut short.
constexpr std::size_t MaxDatagram = 65536;
constexpr int MaxWaitMs = 5;  // the thread looks at the stop flag at least this often

// Takes dotted IPv4 addresses only; a host name gives false.
bool MakeAddress(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

std::uint64_t KeyOf(const sockaddr_in& address) {
    return (static_cast<std::uint64_t>(ntohl(address.sin_addr.s_addr)) << 16) |
           ntohs(address.sin_port);
}

std::string NameOf(const sockaddr_in& address) {
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, ip, sizeof(ip));
    return std::string(ip) + ":" + std::to_string(ntohs(address.sin_port));
}

// "IP:PORT" to its key; nullopt when it is not one.
std::optional<std::uint64_t> ParseKey(const std::string& client) {
    const auto endpoint = Protocol::Rooms::Endpoint::Parse(client);
    sockaddr_in address{};
    if (!endpoint || !MakeAddress(endpoint->Host, endpoint->Port, address))
        return std::nullopt;
    return KeyOf(address);
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Non-blocking, because Run reads each socket until nothing is left and a blocking read would stop
// the thread there. Returns -1 on failure and leaves no descriptor open.
int OpenSocket(const sockaddr_in* bindTo) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (bindTo && bind(fd, reinterpret_cast<const sockaddr*>(bindTo), sizeof(*bindTo)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// What the relay thread works with. It lives on the stack of Run and needs no lock.
struct LinkRelay::State {
    // One sender on one listen port. The same address on two ports makes two clients, each with
    // its own upstream socket.
    struct Client {
        std::size_t Port = 0;  // index into the listen sockets
        sockaddr_in Address{};
        int Upstream = -1;
        Clock::time_point LastHeard;
    };
    struct Packet {
        Clock::time_point Due;
        std::uint64_t Order = 0;  // keeps equal due times in arrival order
        int Socket = -1;
        sockaddr_in To{};
        bool Up = false;
        std::vector<std::uint8_t> Bytes;
    };
    // A priority queue keeps its greatest element on top, so the comparison is turned round to
    // bring the earliest due time there. With equal times, order 3 leaves before order 4.
    struct Later {
        bool operator()(const Packet& a, const Packet& b) const {
            return a.Due != b.Due ? a.Due > b.Due : a.Order > b.Order;
        }
    };

    std::vector<Client> Clients;
    std::vector<sockaddr_in> Targets;  // by port index
    std::priority_queue<Packet, std::vector<Packet>, Later> Waiting;
    // Sum of the sizes in Waiting; raised and lowered with each push and pop so that the limit can
    // be checked without a walk.
    std::size_t QueuedBytes = 0;
    std::uint64_t NextOrder = 0;
    std::mt19937 Random;
};

LinkRelay::LinkRelay(LinkRelayConfig config) : _config(std::move(config)) {}

LinkRelay::~LinkRelay() {
    Stop();
}

Result<void> LinkRelay::Start() {
    if (_thread.joinable())
        return Error{"LinkRelay: already running"};
    if (_config.Ports.empty())
        return Error{"LinkRelay: no port to relay"};
    sockaddr_in probe{};
    // Only the host is checked here, so the port number does not matter. Run can then build its
    // targets without checking again.
    if (!MakeAddress(_config.TargetHost, 1, probe))
        return Error{"LinkRelay: target host '" + _config.TargetHost + "' is not an IPv4 address"};
    for (std::uint16_t port : _config.Ports) {
        sockaddr_in address{};
        if (!MakeAddress(_config.ListenHost, port, address)) {
            // Closes the sockets opened for earlier ports, so a failed start leaves nothing behind
            // and may be tried again.
            Stop();
            return Error{"LinkRelay: listen host '" + _config.ListenHost +
                         "' is not an IPv4 address"};
        }
        const int fd = OpenSocket(&address);
        if (fd < 0) {
            Stop();
            return Error{"LinkRelay: cannot listen on " + _config.ListenHost + ":" +
                         std::to_string(port)};
        }
        // Kept in the order of the configured ports: Run uses one index for the socket, its port
        // and its target.
        _listenSockets.push_back(fd);
    }
    // Reset before the thread starts, since an earlier Stop left it set and Run would return at
    // once.
    _stop = false;
    _thread = std::thread([this] {
        SetThreadName("link-relay");
        Run();
    });
    return {};
}

void LinkRelay::Stop() {
    // The thread must have ended before the sockets are closed, as it uses them without a lock.
    // Calling this again, or without a start, does nothing harmful: there is nothing to join or
    // close.
    _stop = true;
    if (_thread.joinable())
        _thread.join();
    for (int fd : _listenSockets)
        close(fd);
    _listenSockets.clear();
}

void LinkRelay::SetImpairment(const LinkImpairment& up, const LinkImpairment& down) {
    // Holds for packets received from now on; those already waiting keep their due time. Clients
    // with settings of their own are not affected.
    std::lock_guard lock(_mutex);
    _config.Up = up;
    _config.Down = down;
}

bool LinkRelay::SetImpairment(const std::string& client, const LinkImpairment& up,
                              const LinkImpairment& down) {
    const auto key = ParseKey(client);
    if (!key)
        return false;
    std::lock_guard lock(_mutex);
    // The client need not have been seen yet. The entry goes by address alone, so it covers that
    // client on all listen ports.
    _ofClient[*key] = {up, down};
    return true;
}

void LinkRelay::ClearImpairment(const std::string& client) {
    if (const auto key = ParseKey(client)) {
        std::lock_guard lock(_mutex);
        _ofClient.erase(*key);
    }
}

std::vector<std::string> LinkRelay::ClientAddresses() const {
    std::lock_guard lock(_mutex);
    return _seen;
}

void LinkRelay::Run() {
    State state;
    state.Random.seed(_config.Seed);
    for (std::uint16_t port : _config.Ports) {
        sockaddr_in target{};
        MakeAddress(_config.TargetHost, port, target);
        state.Targets.push_back(target);
    }
    std::vector<std::uint8_t> buffer(MaxDatagram);

    // Decides the fate of one received packet: dropped, or sent on after its delay.
    const auto schedule = [&](bool up, const sockaddr_in& client, int fromSocket,
                              const sockaddr_in& to, std::size_t size) {
        LinkImpairment impairment;
        {
            // Looked up for each packet and copied out, so a change takes effect with the next
            // packet and the lock is not held while queueing.
            std::lock_guard lock(_mutex);
            const auto own = _ofClient.find(KeyOf(client));
            if (own != _ofClient.end()) {
                impairment = up ? own->second.Up : own->second.Down;
            } else {
                impairment = up ? _config.Up : _config.Down;
            }
        }
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Both numbers are drawn even if the packet is then lost, so each packet uses up the same
        // share of the seeded sequence whatever the settings are.
        const double lossDraw = unit(state.Random);
        const double jitterDraw = unit(state.Random) * 2.0 - 1.0;
        // The draw is at least 0 and below 1, so a loss of 0 drops nothing by chance and 1 drops
        // everything. A packet that would push the queue over its byte limit is dropped too.
        if (lossDraw < impairment.Loss || state.QueuedBytes + size > _config.MaxQueuedBytes) {
            ++_counters.Dropped;
            return;
        }
        // With a delay of 50 and jitter of 20, a jitter draw of 0.5 gives 60 ms. Jitter can let a
        // later packet overtake an earlier one; a negative sum becomes 0.
        const double delayMs = std::max(0.0, impairment.DelayMs + jitterDraw * impairment.JitterMs);
        State::Packet packet;
        packet.Due = Clock::now() + std::chrono::microseconds(std::llround(delayMs * 1000.0));
        packet.Order = state.NextOrder++;
        packet.Socket = fromSocket;
        packet.To = to;
        packet.Up = up;
        // Copied because the next read overwrites the shared buffer.
        packet.Bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
        state.QueuedBytes += size;
        state.Waiting.push(std::move(packet));
    };

    std::vector<pollfd> polled;
    while (!_stop.load(std::memory_order_relaxed)) {
        auto now = Clock::now();
        while (!state.Waiting.empty() && state.Waiting.top().Due <= now) {
            const State::Packet& packet = state.Waiting.top();
            sendto(packet.Socket, packet.Bytes.data(), packet.Bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&packet.To), sizeof(packet.To));
            ++_counters.Forwarded;
            (packet.Up ? _counters.BytesUp : _counters.BytesDown) += packet.Bytes.size();
            state.QueuedBytes -= packet.Bytes.size();
            // Comes last, since the reference above points into the queue.
            state.Waiting.pop();
        }
        // A client gone quiet lets its upstream socket go; its late packets have nowhere to go.
        const auto idle = std::chrono::duration<double>(_config.ClientIdleSeconds);
        std::erase_if(state.Clients, [&](const State::Client& client) {
            if (now - client.LastHeard < idle)
                return false;
            close(client.Upstream);
            return true;
        });

        int waitMs = MaxWaitMs;
        if (!state.Waiting.empty()) {
            const auto until = std::chrono::duration_cast<std::chrono::microseconds>(
                state.Waiting.top().Due - now);
            // Rounded up so the thread does not wake just before the packet is due and spin: 1200
            // microseconds wait 2 ms, 9000 are cut to 5.
            waitMs = std::clamp(static_cast<int>((until.count() + 999) / 1000), 0, MaxWaitMs);
        }
        polled.clear();
        // Listen sockets come first, then clients in list order; the code below tells them apart
        // by index. Clients are removed only before this point, so the indexes hold for the whole
        // round.
        for (int fd : _listenSockets)
            polled.push_back({fd, POLLIN, 0});
        for (const State::Client& client : state.Clients)
            polled.push_back({client.Upstream, POLLIN, 0});
        if (poll(polled.data(), polled.size(), waitMs) <= 0)
            continue;

        // Clients may be added below; their sockets are polled from the next round.
        const std::size_t clientsPolled = state.Clients.size();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (!(polled[i].revents & POLLIN))
                continue;
            const bool fromClient = i < _listenSockets.size();
            for (;;) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof(from);
                const ssize_t got = recvfrom(polled[i].fd, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &fromLength);
                // Nothing left to read, or an error; go on to the next socket. An empty datagram
                // gives 0 and is relayed like others.
                if (got < 0)
                    break;
                const auto size = static_cast<std::size_t>(got);
                if (fromClient) {
                    auto found = std::find_if(
                        state.Clients.begin(), state.Clients.end(), [&](const State::Client& c) {
                            return c.Port == i && SameAddress(c.Address, from);
                        });
                    if (found == state.Clients.end()) {
                        // A full table turns away new clients only. The loop goes on reading, as
                        // known clients may have datagrams behind this one.
                        if (state.Clients.size() >= _config.MaxClients) {
                            ++_counters.Dropped;
                            continue;
                        }
                        sockaddr_in local{};
                        MakeAddress(_config.TargetHost, 0, local);
                        const int upstream = OpenSocket(&local);
                        if (upstream < 0) {
                            ++_counters.Dropped;
                            continue;
                        }
                        state.Clients.push_back({i, from, upstream, Clock::now()});
                        ++_counters.Clients;
                        std::string name = NameOf(from);
                        std::lock_guard lock(_mutex);
                        // A client that returns after idling, or uses a second port, is listed
                        // once.
                        if (std::find(_seen.begin(), _seen.end(), name) == _seen.end())
                            _seen.push_back(std::move(name));
                        // Adding may have moved the list, so the old iterator cannot be used.
                        found = state.Clients.end() - 1;
                    }
                    // Only the client's own datagrams count as life; replies from the target do
                    // not keep it.
                    found->LastHeard = Clock::now();
                    // Sent from the client's upstream socket, so that the target's replies arrive
                    // there.
                    schedule(true, from, found->Upstream, state.Targets[i], size);
                } else {
                    const std::size_t index = i - _listenSockets.size();
                    if (index >= clientsPolled)
                        break;
                    const State::Client& client = state.Clients[index];
                    // Sent from the listen socket the client wrote to, so the reply comes from the
                    // address it expects.
                    schedule(false, client.Address, _listenSockets[client.Port], client.Address,
                             size);
                }
            }
        }
    }
    // Packets still waiting are discarded with the state; the listen sockets are left to Stop.
    for (const State::Client& client : state.Clients)
        close(client.Upstream);
}

}  // namespace Platform::Rooms
