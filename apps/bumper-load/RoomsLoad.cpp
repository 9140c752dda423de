// bumper-load rooms: 4-player rooms whose clients send small events to the three others at a
// fixed rate, through bumper-rooms or through a bare ENet relay, measuring delivery and latency.
#include "apps/bumper-load/RoomsLoad.h"

#include <enet/enet.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/rooms/Endpoint.h"
#include "protocol/rooms/Reader.h"
#include "protocol/rooms/Writer.h"

namespace {

using namespace Protocol::Rooms;
using Clock = std::chrono::steady_clock;

constexpr int PlayersPerRoom = 4;
constexpr int ClientsPerHost = 1500;  // an ENet host has at most 4095 peers; joining takes two
// One thread saturates a core near 1,500 clients at 30 Hz; a sixth of that leaves it room on a
// busy machine, so that the generator is not what a run measures.
constexpr int ClientsPerThread = 250;
constexpr int JoinsInFlightPerHost = 200;
constexpr std::uint8_t LoadEventCode = 1;
constexpr std::size_t EventBytes = 45;  // the RaiseEvent packet, within the 40-50 bytes asked

std::int64_t NowUs(Clock::time_point origin) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin).count();
}

struct LoadOptions {
    int Rooms = 100;
    double Rate = 30;
    double Seconds = 10;
    double Warmup = 1;
    std::string Server;
    int ServerPid = 0;
    int Workers = 1;
    std::string ServerCpus;
    int Threads = 0;  // 0: one per ClientsPerThread clients
    bool Relay = false;
};

// ---- the server under test, when we start it ourselves -------------------------------------

struct ChildServer {
    pid_t Pid = 0;
    std::string Address;
};

std::optional<std::vector<int>> ParseCpuList(const std::string& text) {
    std::vector<int> cpus;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        try {
            const int first = std::stoi(part.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
            if (first < 0 || last < first || last > 1023)
                return std::nullopt;
            for (int cpu = first; cpu <= last; ++cpu)
                cpus.push_back(cpu);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (cpus.empty())
        return std::nullopt;
    return cpus;
}

std::string SelfDirectory() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = 0;
    std::string text(path);
    return text.substr(0, text.rfind('/'));
}

// Starts a server process (optionally pinned, like taskset) and reads the address it prints.
std::optional<ChildServer> StartServer(const std::vector<std::string>& args,
                                       const std::optional<std::vector<int>>& cpus) {
    int output[2];
    if (pipe(output) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        if (cpus) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : *cpus)
                CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    FILE* stream = fdopen(output[0], "r");
    char line[512];
    std::optional<ChildServer> child;
    while (stream && std::fgets(line, sizeof line, stream)) {
        const std::string text(line);
        const std::string marker = "listening on ";
        if (text.rfind(marker, 0) == 0) {
            std::string address = text.substr(marker.size());
            while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
                address.pop_back();
            child = ChildServer{pid, address};
            break;
        }
    }
    if (!child) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (stream)
            fclose(stream);
        return std::nullopt;
    }
    // Keep reading its stdout in the background so it never blocks on a full pipe.
    std::thread([stream] {
        char sink[512];
        while (std::fgets(sink, sizeof sink, stream)) {
        }
        fclose(stream);
    }).detach();
    return child;
}

void StopServer(const ChildServer& child) {
    kill(child.Pid, SIGTERM);
    waitpid(child.Pid, nullptr, 0);
}

struct ProcessSample {
    double CpuSeconds = -1;
    double RssMb = -1;
    double PeakRssMb = -1;
};

ProcessSample SampleProcess(int pid) {
    ProcessSample sample;
    if (pid <= 0)
        return sample;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> values;
        for (std::string value; fields >> value;)
            values.push_back(value);
        // after the name: state is field 3, utime 14 and stime 15 (1-based over the whole line)
        if (values.size() > 12) {
            const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
            sample.CpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
        }
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            sample.RssMb = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0)
            sample.PeakRssMb = std::stod(line.substr(6)) / 1024;
    }
    return sample;
}

// Datagrams the kernel dropped at a process's UDP sockets (full receive buffer), summed from
// the drops column of /proc/net/udp and udp6 over the socket inodes the process holds.
std::optional<std::uint64_t> SocketDrops(int pid) {
    if (pid <= 0)
        return std::nullopt;
    std::unordered_set<std::string> inodes;
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    if (error && inodes.empty())
        return std::nullopt;
    std::uint64_t drops = 0;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<std::string> values;
            for (std::string value; fields >> value;)
                values.push_back(value);
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
            if (values.size() >= 13 && inodes.contains(values[9]))
                drops += std::stoull(values[12]);
        }
    }
    return drops;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// ---- the simulated clients -----------------------------------------------------------------

enum class Phase { Joining, Warmup, Measure, Drain, Done };

struct Shared {
    Clock::time_point Origin = Clock::now();
    std::atomic<Phase> Now{Phase::Joining};
    std::atomic<std::int64_t> WindowStartUs{0};
    std::atomic<std::int64_t> WindowEndUs{0};
    std::atomic<int> Joined{0};
    std::atomic<int> Failed{0};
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
    std::map<std::string, int> Failures;  // clients that failed or dropped, by why
};

class ClientThread {
public:
    ClientThread(Shared& shared, const LoadOptions& options, Endpoint server, int firstClient,
                 int clientCount)
        : _shared(shared), _options(options), _server(std::move(server)) {
        for (int i = 0; i < clientCount; ++i) {
            SimClient client;
            client.Index = firstClient + i;
            client.Room = client.Index / PlayersPerRoom;
            _clients.push_back(client);
        }
    }

    void Run() {
        _host = enet_host_create(nullptr, std::min<std::size_t>(4095, _clients.size() * 2 + 8), 2,
                                 0, 0);
        if (!_host) {
            std::cerr << "bumper-load: cannot create an ENet host\n";
            _shared.Failed += static_cast<int>(_clients.size());
            return;
        }
        std::mt19937 random(static_cast<unsigned>(_clients.front().Index + 1));
        const auto periodUs = static_cast<std::int64_t>(1e6 / _options.Rate);
        std::uniform_int_distribution<std::int64_t> phase(0, periodUs - 1);
        bool scheduled = false;
        std::size_t nextToJoin = 0;
        Phase seen = Phase::Joining;
        double cpuAtWindow = 0;
        while (_shared.Now.load() != Phase::Done) {
            const Phase phaseNow = _shared.Now.load();
            if (phaseNow != seen) {
                if (phaseNow == Phase::Measure)
                    cpuAtWindow = ThreadCpuSeconds();
                if (seen == Phase::Measure)
                    _result.WindowCpuSeconds = ThreadCpuSeconds() - cpuAtWindow;
                seen = phaseNow;
            }
            if (phaseNow == Phase::Joining) {
                while (nextToJoin < _clients.size() && _inFlight < JoinsInFlightPerHost) {
                    Connect(_clients[nextToJoin++]);
                }
            }
            const std::int64_t now = NowUs(_shared.Origin);
            if (phaseNow == Phase::Warmup || phaseNow == Phase::Measure) {
                if (!scheduled) {
                    for (auto& client : _clients)
                        client.NextSendUs = now + phase(random);
                    scheduled = true;
                }
                for (auto& client : _clients) {
                    if (client.Now != SimClient::State::InRoom)
                        continue;
                    while (client.NextSendUs <= now) {
                        SendEvent(client, now);
                        client.NextSendUs += periodUs;
                    }
                }
                enet_host_flush(_host);
            }
            ENetEvent event;
            int result = enet_host_service(_host, &event, 1);
            while (result > 0) {
                Handle(event);
                result = enet_host_service(_host, &event, 0);
            }
        }
        for (auto& client : _clients) {
            if (client.Peer)
                enet_peer_disconnect_now(
                    client.Peer, static_cast<std::uint32_t>(DisconnectReason::ClientDisconnect));
        }
        enet_host_flush(_host);
        enet_host_destroy(_host);
    }

    ThreadResult& Result() { return _result; }

private:
    void Connect(SimClient& client) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, _server.Host.c_str());
        address.port = _server.Port;
        // The bare relay groups peers by the connect data: room number + 1.
        const auto data = _options.Relay ? static_cast<enet_uint32>(client.Room + 1) : 0;
        client.Peer = enet_host_connect(_host, &address, 2, data);
        if (!client.Peer) {
            Fail(client, "cannot connect");
            return;
        }
        client.Peer->data = &client;
        client.Now = SimClient::State::ConnectingMaster;
        ++_inFlight;
    }

    void Fail(SimClient& client, const std::string& why) {
        if (client.Now == SimClient::State::Gone)
            return;
        ++_result.Failures[why];
        if (client.Now != SimClient::State::InRoom) {
            --_inFlight;
            ++_shared.Failed;
        } else {
            ++_result.Disconnects;
        }
        client.Now = SimClient::State::Gone;
        client.Peer = nullptr;
    }

    void Joined(SimClient& client) {
        client.Now = SimClient::State::InRoom;
        --_inFlight;
        ++_shared.Joined;
        ++_shared.RoomMembers[client.Room];
    }

    static void Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes) {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, 0, packet) != 0)
            enet_packet_destroy(packet);
    }

    void SendEvent(SimClient& client, std::int64_t now) {
        // 31 bits of microseconds; the receiver restores the rest (a run may outlast 35 min).
        const auto sendUs = static_cast<std::int32_t>(now & 0x7FFFFFFF);
        ValueArray payload{Value(std::int32_t{client.Index}), Value(client.Seq++), Value(sendUs),
                           Value(std::string())};
        std::vector<std::uint8_t> bytes;
        {
            Writer probe(MessageId::RaiseEvent);
            probe.Int(LoadEventCode).IntList({}).AnyValue(Value(payload));
            bytes = probe.Bytes();
        }
        // Pad the string so every event has the same size on the wire.
        const std::size_t pad = bytes.size() < EventBytes ? EventBytes - bytes.size() : 0;
        payload[3] = Value(std::string(pad, 'x'));
        Writer event(MessageId::RaiseEvent);
        event.Int(LoadEventCode).IntList({}).AnyValue(Value(payload));
        Send(client.Peer, event.Bytes());
        const std::int64_t start = _shared.WindowStartUs.load();
        const std::int64_t end = _shared.WindowEndUs.load();
        if (start > 0 && now >= start && now < end) {
            ++_result.SentInWindow;
            _result.ExpectedInWindow += _shared.RoomMembers[client.Room].load() - 1;
        }
    }

    void Received(const std::uint8_t* data, std::size_t size, enet_uint8 channel) {
        // Through the room server an event arrives as Event; through the relay as sent.
        const bool relayed = _options.Relay;
        Reader message({data, size}, relayed ? Sender::Client : Sender::Server,
                       static_cast<Channel>(channel));
        if (!message.Ok())
            return;
        if (message.Id() != (relayed ? MessageId::RaiseEvent : MessageId::Event))
            return;
        message.Int();
        if (relayed) {
            message.IntList();
        } else {
            message.Int();
        }
        const Value payload = message.AnyValue();
        const auto* values = payload.Get<ValueArray>();
        if (!values || values->size() < 3)
            return;
        const std::int64_t now = NowUs(_shared.Origin);
        const std::int64_t sentUs =
            now - ((now - (*values)[2].GetOr<std::int32_t>(0)) & 0x7FFFFFFF);
        ++_result.ReceivedTotal;
        const std::int64_t start = _shared.WindowStartUs.load();
        const std::int64_t end = _shared.WindowEndUs.load();
        if (start > 0 && sentUs >= start && sentUs < end) {
            ++_result.ReceivedInWindow;
            _result.LatencyUs.push_back(
                static_cast<std::uint32_t>(std::max<std::int64_t>(0, now - sentUs)));
        }
    }

    void Handle(ENetEvent& event) {
        auto* client = static_cast<SimClient*>(event.peer->data);
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (!client)
                    return;
                if (_options.Relay) {
                    Joined(*client);
                } else if (client->Now == SimClient::State::ConnectingMaster) {
                    Writer hello(MessageId::Hello);
                    hello.Int(ProtocolVersion).String("load");
                    Send(event.peer, hello.Bytes());
                    Writer join(MessageId::JoinOrCreate);
                    join.String("load_" + std::to_string(client->Room))
                        .Int(PlayersPerRoom)
                        .Bool(true)
                        .String("load")
                        .Bool(false);
                    Send(event.peer, join.Bytes());
                    client->Now = SimClient::State::WaitRedirect;
                } else if (client->Now == SimClient::State::ConnectingWorker) {
                    Writer enter(MessageId::Enter);
                    enter.String(client->Ticket);
                    Send(event.peer, enter.Bytes());
                    client->Now = SimClient::State::WaitJoined;
                }
                return;
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::uint8_t* data = event.packet->data;
                const std::size_t size = event.packet->dataLength;
                if (client && client->Now == SimClient::State::InRoom) {
                    Received(data, size, event.channelID);
                } else if (client) {
                    Joining(*client, event.peer, data, size);
                }
                enet_packet_destroy(event.packet);
                return;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                if (client)
                    Fail(*client, "disconnected, reason " + std::to_string(event.data));
                return;
            case ENET_EVENT_TYPE_NONE:
                return;
        }
    }

    void Joining(SimClient& client, ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
        Reader message({data, size}, Sender::Server, Channel::Reliable);
        if (!message.Ok())
            return;
        if (message.Id() == MessageId::JoinRedirect) {
            const std::string host = message.String();
            const auto port = static_cast<std::uint16_t>(message.Int());
            client.Ticket = message.String();
            peer->data = nullptr;
            enet_peer_disconnect_later(peer,
                                       static_cast<std::uint32_t>(DisconnectReason::Redirected));
            ENetAddress address{};
            enet_address_set_host_ip(&address, host.empty() ? _server.Host.c_str() : host.c_str());
            address.port = port;
            client.Peer = enet_host_connect(_host, &address, 2, 0);
            if (!client.Peer) {
                Fail(client, "cannot connect");
                return;
            }
            client.Peer->data = &client;
            client.Now = SimClient::State::ConnectingWorker;
        } else if (message.Id() == MessageId::JoinFailed) {
            const int code = message.Int();
            enet_peer_disconnect(peer, 0);
            peer->data = nullptr;
            Fail(client, "join failed " + std::to_string(code));
        } else if (message.Id() == MessageId::Joined) {
            Joined(client);
        }
    }

    Shared& _shared;
    const LoadOptions& _options;
    Endpoint _server;
    std::vector<SimClient> _clients;  // never resized: peers point into it
    ENetHost* _host = nullptr;
    int _inFlight = 0;
    ThreadResult _result;
};

double Percentile(std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)] / 1000.0;
}

int RunRoomsLoad(const LoadOptions& options) {
    enet_initialize();
    std::optional<std::vector<int>> cpus;
    if (!options.ServerCpus.empty()) {
        cpus = ParseCpuList(options.ServerCpus);
        if (!cpus) {
            std::cerr << "bumper-load: --server-cpus wants a list such as 0 or 0-3, got '"
                      << options.ServerCpus << "'\n";
            return 2;
        }
    }
    const int clients = options.Rooms * PlayersPerRoom;
    std::optional<ChildServer> child;
    std::string address = options.Server;
    int serverPid = options.ServerPid;
    if (address.empty()) {
        std::vector<std::string> args;
        if (options.Relay) {
            args = {SelfDirectory() + "/bumper-load", "rooms-relay", "--listen", "127.0.0.1:0"};
        } else {
            args = {SelfDirectory() + "/bumper-rooms", "--listen", "127.0.0.1:0", "--workers",
                    std::to_string(options.Workers), "--max-ccu", std::to_string(clients + 64),
                    // Every simulated player comes from 127.0.0.1, and holds two
                    // connections while it moves from the endpoint to its worker.
                    "--max-per-address", std::to_string(2 * clients + 64)};
        }
        child = StartServer(args, cpus);
        if (!child) {
            std::cerr << "bumper-load: cannot start " << args[0] << "\n";
            return 1;
        }
        address = child->Address;
        serverPid = child->Pid;
    }
    const auto endpoint = Endpoint::Parse(address);
    if (!endpoint) {
        std::cerr << "bumper-load: --server wants HOST:PORT, got '" << address << "'\n";
        if (child)
            StopServer(*child);
        return 2;
    }

    Shared shared;
    shared.RoomMembers = std::make_unique<std::atomic<int>[]>(options.Rooms);
    std::vector<std::unique_ptr<ClientThread>> workers;
    const int threadCount =
        std::max({options.Threads > 0 ? options.Threads
                                      : (clients + ClientsPerThread - 1) / ClientsPerThread,
                  (clients + ClientsPerHost - 1) / ClientsPerHost, 1});
    for (int t = 0; t < threadCount; ++t) {
        const int first = clients * t / threadCount;
        const int last = clients * (t + 1) / threadCount;
        workers.push_back(
            std::make_unique<ClientThread>(shared, options, *endpoint, first, last - first));
    }
    std::vector<std::thread> threads;
    for (auto& worker : workers)
        threads.emplace_back([&worker] { worker->Run(); });

    const auto waitUntil = [](Clock::time_point when) { std::this_thread::sleep_until(when); };
    const auto joinDeadline = Clock::now() + std::chrono::seconds(60);
    while (shared.Joined.load() + shared.Failed.load() < clients && Clock::now() < joinDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double joinSeconds = std::chrono::duration<double>(Clock::now() - shared.Origin).count();
    std::cerr << "bumper-load: " << shared.Joined.load() << " of " << clients
              << " clients joined in " << joinSeconds << " s"
              << (options.Relay ? " (bare relay)" : "") << "\n";

    shared.Now = Phase::Warmup;
    waitUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(options.Warmup)));
    // Both edges of the window are known before any event reaches them, so that a sender and
    // its receivers judge each event alike (an edge set while events fly made phantom losses).
    const std::int64_t startUs = NowUs(shared.Origin) + 50'000;
    const std::int64_t endUs = startUs + static_cast<std::int64_t>(options.Seconds * 1e6);
    shared.WindowEndUs = endUs;
    shared.WindowStartUs = startUs;
    waitUntil(shared.Origin + std::chrono::microseconds(startUs));
    const ProcessSample before = SampleProcess(serverPid);
    const auto serverDropsBefore = SocketDrops(serverPid);
    const auto ownDropsBefore = SocketDrops(getpid());
    rusage selfBefore{};
    getrusage(RUSAGE_SELF, &selfBefore);
    const auto windowStart = Clock::now();
    shared.Now = Phase::Measure;
    waitUntil(shared.Origin + std::chrono::microseconds(endUs));
    const ProcessSample after = SampleProcess(serverPid);
    const auto serverDropsAfter = SocketDrops(serverPid);
    const auto ownDropsAfter = SocketDrops(getpid());
    rusage selfAfter{};
    getrusage(RUSAGE_SELF, &selfAfter);
    const double window = std::chrono::duration<double>(Clock::now() - windowStart).count();
    shared.Now = Phase::Drain;
    waitUntil(Clock::now() + std::chrono::seconds(2));  // reliable stragglers of the window
    const auto serverDropsTotal = SocketDrops(serverPid);
    const auto ownDropsTotal = SocketDrops(getpid());
    shared.Now = Phase::Done;
    for (auto& thread : threads)
        thread.join();
    if (child)
        StopServer(*child);

    ThreadResult total;
    double hottestThread = 0;
    for (auto& worker : workers) {
        auto& result = worker->Result();
        hottestThread = std::max(hottestThread, window > 0 ? result.WindowCpuSeconds / window : 0);
        total.SentInWindow += result.SentInWindow;
        total.ExpectedInWindow += result.ExpectedInWindow;
        total.ReceivedInWindow += result.ReceivedInWindow;
        total.ReceivedTotal += result.ReceivedTotal;
        total.Disconnects += result.Disconnects;
        for (const auto& [why, count] : result.Failures)
            total.Failures[why] += count;
        total.LatencyUs.insert(total.LatencyUs.end(), result.LatencyUs.begin(),
                               result.LatencyUs.end());
    }
    std::sort(total.LatencyUs.begin(), total.LatencyUs.end());
    const std::uint64_t expected = total.ExpectedInWindow;
    const auto cpuSeconds = [](const rusage& r) {
        return r.ru_utime.tv_sec + r.ru_stime.tv_sec +
               (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    nlohmann::json report;
    report["target"] = options.Relay ? "bare-enet-relay" : "bumper-rooms";
    report["rooms"] = options.Rooms;
    report["clients"] = clients;
    report["joined"] = shared.Joined.load();
    report["rate_hz"] = options.Rate;
    report["seconds"] = window;
    report["event_bytes"] = EventBytes;
    report["sent"] = total.SentInWindow;
    report["expected_deliveries"] = expected;
    report["deliveries"] = total.ReceivedInWindow;
    report["deliveries_per_s"] = window > 0 ? total.ReceivedInWindow / window : 0;
    report["lost"] = expected > total.ReceivedInWindow ? expected - total.ReceivedInWindow : 0;
    report["disconnects"] = total.Disconnects;
    report["failures"] = total.Failures;
    report["latency_ms"] = {
        {"p50", Percentile(total.LatencyUs, 0.50)},
        {"p99", Percentile(total.LatencyUs, 0.99)},
        {"max", total.LatencyUs.empty() ? 0.0 : total.LatencyUs.back() / 1000.0}};
    nlohmann::json server;
    server["pid"] = serverPid;
    if (options.Relay) {
        server["workers"] = 1;
    } else if (child) {
        server["workers"] = options.Workers;
    }
    if (before.CpuSeconds >= 0 && after.CpuSeconds >= 0 && window > 0) {
        server["cpu_percent"] = 100 * (after.CpuSeconds - before.CpuSeconds) / window;
        server["rss_mb"] = after.RssMb;
        server["peak_rss_mb"] = after.PeakRssMb;
    } else {
        server["cpu_percent"] = nullptr;  // give --server-pid to measure a server started elsewhere
        server["rss_mb"] = nullptr;
    }
    if (cpus)
        server["cpus"] = options.ServerCpus;
    report["server"] = server;
    const auto delta = [](const std::optional<std::uint64_t>& from,
                          const std::optional<std::uint64_t>& to) -> nlohmann::json {
        if (!from || !to)
            return nullptr;
        return *to >= *from ? *to - *from : 0;
    };
    const auto orNull = [](const std::optional<std::uint64_t>& value) -> nlohmann::json {
        return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    };
    // Datagrams the kernel dropped at full receive buffers: in the window, and over the run.
    report["server"]["socket_drops"] = delta(serverDropsBefore, serverDropsAfter);
    report["server"]["socket_drops_total"] = orNull(serverDropsTotal);
    report["load_cpu_percent"] = 100 * (cpuSeconds(selfAfter) - cpuSeconds(selfBefore)) / window;
    report["load_threads"] = threadCount;
    report["load_hottest_thread_cpu"] = hottestThread;  // fraction of one core
    report["load_socket_drops"] = delta(ownDropsBefore, ownDropsAfter);
    report["load_socket_drops_total"] = orNull(ownDropsTotal);
    // The generator, not the server, limits a run whose thread ran out of core or whose own
    // sockets overflowed: its figures then say nothing about the server.
    const auto ownDrops = delta(ownDropsBefore, ownDropsAfter);
    report["load_saturated"] =
        hottestThread > 0.9 || (ownDrops.is_number() && ownDrops.get<std::uint64_t>() > 0);
    std::cout << report.dump() << std::endl;
    return shared.Joined.load() == clients ? 0 : 1;
}

// ---- the bare relay: the same traffic without rooms, catalogue or MessagePack ---------------

volatile sig_atomic_t relayStop = 0;

int RunRelay(const std::string& listen) {
    const auto endpoint = Endpoint::Parse(listen);
    if (!endpoint) {
        std::cerr << "bumper-load: --listen wants HOST:PORT, got '" << listen << "'\n";
        return 2;
    }
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, endpoint->Host.c_str());
    address.port = endpoint->Port;
    ENetHost* host = enet_host_create(&address, 4095, 2, 0, 0);
    if (!host) {
        std::cerr << "bumper-load: cannot bind " << listen << "\n";
        return 1;
    }
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    std::cout << "listening on " << endpoint->Host << ":" << bound.port << std::endl;
    signal(SIGTERM, [](int) { relayStop = 1; });
    signal(SIGINT, [](int) { relayStop = 1; });
    std::unordered_map<enet_uint32, std::vector<ENetPeer*>> groups;
    ENetEvent event;
    while (!relayStop) {
        int result = enet_host_service(host, &event, 1);
        while (result > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(event.data));
                groups[event.data].push_back(event.peer);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                auto& group = groups[static_cast<enet_uint32>(
                    reinterpret_cast<std::uintptr_t>(event.peer->data))];
                group.erase(std::remove(group.begin(), group.end(), event.peer), group.end());
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const auto key =
                    static_cast<enet_uint32>(reinterpret_cast<std::uintptr_t>(event.peer->data));
                for (ENetPeer* other : groups[key]) {
                    if (other != event.peer)
                        enet_peer_send(other, event.channelID, event.packet);
                }
                if (event.packet->referenceCount == 0)
                    enet_packet_destroy(event.packet);
            }
            result = enet_host_service(host, &event, 0);
        }
    }
    enet_host_destroy(host);
    return 0;
}

}  // namespace

void RegisterRoomsLoad(CLI::App& app) {
    auto options = std::make_shared<LoadOptions>();
    CLI::App* rooms = app.add_subcommand(
        "rooms",
        "4-player rooms; each client sends a 45-byte event to the three others at --rate. Starts "
        "bumper-rooms (next to this program) unless --server is given");
    rooms->add_option("--rooms", options->Rooms, "Rooms of 4 clients")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    rooms->add_option("--rate", options->Rate, "Events per second per client")
        ->check(CLI::Range(0.1, 1000.0))
        ->capture_default_str();
    rooms->add_option("--seconds", options->Seconds, "Length of the measured window")
        ->check(CLI::Range(0.5, 3600.0))
        ->capture_default_str();
    rooms->add_option("--warmup", options->Warmup, "Seconds of traffic before the window")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    rooms->add_option("--server", options->Server,
                      "ADDR:PORT of a running server (default: start one)");
    rooms->add_option("--server-pid", options->ServerPid,
                      "Process id of that server, to measure its CPU and memory");
    rooms->add_option("--workers", options->Workers, "Workers of the server started here")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    rooms->add_option("--server-cpus", options->ServerCpus,
                      "Pin the server started here to these CPUs (as taskset -c)");
    rooms
        ->add_option("--threads", options->Threads,
                     "Client threads, each with its own ENet host and socket (0: one per " +
                         std::to_string(ClientsPerThread) + " clients)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    rooms->add_flag("--relay", options->Relay,
                    "Measure a bare ENet relay of the same traffic instead (the ceiling)");
    rooms->callback([options] {
        const int code = RunRoomsLoad(*options);
        if (code != 0)
            throw CLI::RuntimeError(code);
    });

    auto listen = std::make_shared<std::string>("127.0.0.1:0");
    CLI::App* relay = app.add_subcommand("rooms-relay",
                                         "Bare ENet relay: forwards each packet to the other peers "
                                         "of its group (connect data); prints its address");
    relay->add_option("--listen", *listen, "ADDR:PORT; port 0 picks a free one")
        ->capture_default_str();
    relay->callback([listen] {
        const int code = RunRelay(*listen);
        if (code != 0)
            throw CLI::RuntimeError(code);
    });
}
