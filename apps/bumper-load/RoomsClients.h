#pragma once

#include <enet/enet.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/rooms/Endpoint.h"

namespace BumperLoad {

using Clock = std::chrono::steady_clock;

constexpr int PlayersPerRoom = 4;
constexpr int ClientsPerHost = 1500;  // per thread; each of its hosts has a peer per client
// One thread saturates a core near 1,500 clients at 30 Hz; a sixth of that leaves it room on a
// busy machine, so that the generator is not what a run measures. Threads beyond the CPUs the
// generator may use would share cores, and then cannot poll: the default stops at the CPUs.
constexpr int ClientsPerThread = 250;
constexpr int JoinsInFlightPerHost = 200;
constexpr std::uint8_t LoadEventCode = 1;
constexpr std::size_t EventBytes = 45;  // the RaiseEvent packet, within the 40-50 bytes asked

/// The flags of bumper-load rooms.
struct RoomsLoadOptions {
    int Rooms = 100;
    double Rate = 30;
    double Seconds = 10;
    double Warmup = 1;
    std::string Server;
    int ServerPid = 0;
    int Workers = 1;
    bool PinWorkers = false;
    std::string ServerCpus;
    int Threads = 0;  // 0: one per ClientsPerThread clients
    bool Relay = false;
    bool NoSpin = false;
};

/// Microseconds since `origin`.
inline std::int64_t NowUs(Clock::time_point origin) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin).count();
}

/// What the run's phases tell the client threads, and what they tell back.
enum class Phase { Joining, Warmup, Measure, Drain, Done };

struct Shared {
    Clock::time_point Origin = Clock::now();
    std::atomic<Phase> Now{Phase::Joining};
    std::atomic<std::int64_t> WindowStartUs{0};
    std::atomic<std::int64_t> WindowEndUs{0};
    std::atomic<int> Joined{0};
    std::atomic<int> Failed{0};
    std::atomic<int> LocalAddresses{0};               // loopback addresses handed to client hosts
    std::unique_ptr<std::atomic<int>[]> RoomMembers;  // joined clients per room
};

struct SimClient {
    enum class State {
        Idle,
        ConnectingMaster,
        WaitRedirect,
        ConnectingWorker,
        WaitJoined,
        InRoom,
        Gone
    };
    int Index = 0;
    int Room = 0;
    State Now = State::Idle;
    ENetPeer* Peer = nullptr;
    std::string Ticket;
    std::int32_t Seq = 0;
    std::int64_t NextSendUs = 0;
};

struct ThreadResult {
    std::uint64_t SentInWindow = 0;
    std::uint64_t ExpectedInWindow = 0;  // one per other member of the sender's room
    std::uint64_t ReceivedInWindow = 0;
    std::uint64_t ReceivedTotal = 0;
    std::uint64_t Disconnects = 0;
    double WindowCpuSeconds = 0;  // this thread's CPU during the measured window
    std::vector<std::uint32_t> LatencyUs;
    std::vector<std::uint32_t> SendLagUs;  // how late each event of the window went out
    std::map<std::string, int> Failures;   // clients that failed or dropped, by why
};

/// One thread of simulated clients: joins them through the endpoint and a worker (or straight to
/// the relay), sends their events and counts what arrives. It has an ENet host for the endpoint
/// and one for each worker its clients play on.
class ClientThread {
public:
    /// Clients firstClient .. firstClient + clientCount - 1; client i plays in room i / 4.
    /// With `spin`, the thread polls its socket instead of sleeping while traffic runs.
    ClientThread(Shared& shared, const RoomsLoadOptions& options, Protocol::Rooms::Endpoint server,
                 int firstClient, int clientCount, bool spin);

    /// Runs the clients until the phase is Done, then disconnects them.
    void Run();
    ThreadResult& Result() { return _result; }

private:
    void Connect(SimClient& client);
    void Fail(SimClient& client, const std::string& why);
    void Joined(SimClient& client);
    static void Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes);
    void SendEvent(SimClient& client, std::int64_t now);
    void Received(const std::uint8_t* data, std::size_t size, enet_uint8 channel);
    void Handle(ENetEvent& event);
    void Joining(SimClient& client, ENetPeer* peer, const std::uint8_t* data, std::size_t size);
    ENetHost* NewHost(const std::string& towards);
    ENetHost* WorkerHost(const std::string& host, std::uint16_t port);
    void Service(ENetHost* host);
    void WaitForTraffic(std::int64_t waitUs);  // sets each socket's revents

    Shared& _shared;
    const RoomsLoadOptions& _options;
    Protocol::Rooms::Endpoint _server;
    std::vector<SimClient> _clients;                // never resized: peers point into it
    ENetHost* _endpointHost = nullptr;              // also the relay's
    std::map<std::string, ENetHost*> _workerHosts;  // by the worker's address
    std::vector<ENetHost*> _hosts;                  // all of them; owned
    std::vector<pollfd> _sockets;                   // theirs, in the same order
    int _inFlight = 0;
    bool _spin = false;
    ThreadResult _result;
};

}  // namespace BumperLoad
