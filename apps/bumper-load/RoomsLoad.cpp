// bumper-load rooms: 4-player rooms whose clients send small events to the three others at a
// fixed rate, through bumper-rooms or through a bare ENet relay, measuring delivery and latency.
#include "apps/bumper-load/RoomsLoad.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/bumper-load/ChildServer.h"
#include "apps/bumper-load/ProcessStats.h"
#include "apps/bumper-load/RangedOption.h"
#include "apps/bumper-load/RoomsClients.h"
#include "apps/bumper-load/RoomsRelay.h"
#include "base/ThreadName.h"
#include "services/rooms/CpuPinning.h"

using namespace BumperLoad;

namespace {

using Protocol::Rooms::Endpoint;

double Percentile(std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)] / 1000.0;
}

// Drives one run from start to report. This thread sends no traffic itself: it sleeps until each
// edge, moves shared.Now on, and reads the process counters, while the client threads follow the
// phase. Returns 0 when every client joined, 1 when the server did not start or some client did
// not join, and 2 for an unusable option.
int RunRoomsLoad(const RoomsLoadOptions& options) {
    enet_initialize();
    std::optional<std::vector<int>> cpus;
    if (!options.ServerCpus.empty()) {
        // Checked before a server is started, so this early return has no child to stop.
        cpus = ParseCpuList(options.ServerCpus);
        if (!cpus) {
            std::cerr << "bumper-load: --server-cpus wants a list such as 0 or 0-3, got '"
                      << options.ServerCpus << "'\n";
            return 2;
        }
    }
    const int clients = options.Rooms * PlayersPerRoom;
    // Stays empty when --server names a running server; the later checks of it make sure that only
    // a server started here is stopped.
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
            if (options.PinWorkers)
                args.push_back("--pin-workers");
        }
        child = StartServer(args, cpus);
        if (!child) {
            std::cerr << "bumper-load: cannot start " << args[0] << "\n";
            return 1;
        }
        // The child was told port 0, so the port it really got is known only now. Its pid replaces
        // whatever --server-pid said.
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

    // Each ClientThread works on this one object and also keeps a reference to the options, so
    // both must outlive the threads; the joins further down see to that.
    Shared shared;
    // make_unique value-initialises the array, so each room starts with 0 members.
    shared.RoomMembers = std::make_unique<std::atomic<int>[]>(options.Rooms);
    std::vector<std::unique_ptr<ClientThread>> workers;
    const int usableCpus = std::max(1, static_cast<int>(Services::Rooms::ProcessCpus().size()));
    // An explicit --threads wins over the default, but neither goes below what ClientsPerHost
    // demands. 1,000 rooms are 4,000 clients: the default wants 16 threads, 8 usable CPUs cut that
    // to 8, and --threads 1 is raised to 3.
    const int threadCount =
        std::max({options.Threads > 0
                      ? options.Threads
                      : std::min((clients + ClientsPerThread - 1) / ClientsPerThread, usableCpus),
                  (clients + ClientsPerHost - 1) / ClientsPerHost, 1});
    const bool spin = !options.NoSpin && threadCount <= usableCpus;
    for (int t = 0; t < threadCount; ++t) {
        // Multiplying before dividing makes neighbouring ranges meet without gap or overlap: 400
        // clients on 3 threads give 0-132, 133-265 and 266-399. A room may straddle two threads
        // (room 33 is clients 132-135), which is why its member count lives in Shared as an
        // atomic. At 400,000 clients and the 1,600 threads the default can reach, the product is
        // 640 million and still fits an int.
        const int first = clients * t / threadCount;
        const int last = clients * (t + 1) / threadCount;
        workers.push_back(
            std::make_unique<ClientThread>(shared, options, *endpoint, first, last - first, spin));
    }
    std::vector<std::thread> threads;
    // The lambda refers to the element inside `workers`, so that vector must not change while the
    // threads run. The index is copied before the new thread is added.
    for (auto& worker : workers)
        threads.emplace_back([&worker, index = threads.size()] {
            Base::SetThreadName("load-rooms-" + std::to_string(index));
            worker->Run();
        });

    const auto waitUntil = [](Clock::time_point when) { std::this_thread::sleep_until(when); };
    const auto joinDeadline = Clock::now() + std::chrono::seconds(60);
    // A client counts in Joined or in Failed, not both: one that drops after joining goes to
    // Disconnects instead. The sum therefore reaches `clients` once each has settled. After 60 s
    // the run goes on with those that made it, and the exit code tells.
    while (shared.Joined.load() + shared.Failed.load() < clients && Clock::now() < joinDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double joinSeconds = std::chrono::duration<double>(Clock::now() - shared.Origin).count();
    std::cerr << "bumper-load: " << shared.Joined.load() << " of " << clients
              << " clients joined in " << joinSeconds << " s"
              << (options.Relay ? " (bare relay)" : "") << "\n";

    // Leaving Joining also stops the threads from opening connections for clients not yet started;
    // handshakes under way may still complete.
    shared.Now = Phase::Warmup;
    waitUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(options.Warmup)));
    // Both edges of the window are known before any event reaches them, so that a sender and
    // its receivers judge each event alike (an edge set while events fly made phantom losses).
    const std::int64_t startUs = NowUs(shared.Origin) + 50'000;
    const std::int64_t endUs = startUs + static_cast<std::int64_t>(options.Seconds * 1e6);
    // The end is stored before the start because the client threads read them the other way round
    // and take a start of 0 as "no window yet". A thread that sees the start thus also sees the
    // end.
    shared.WindowEndUs = endUs;
    shared.WindowStartUs = startUs;
    waitUntil(shared.Origin + std::chrono::microseconds(startUs));
    // These counters run from the start of the process or socket, so a reading at each edge is
    // needed and the difference is what counts. A pid of 0 gives a sample of -1s, reported as null
    // below.
    const ProcessSample before = SampleProcess(serverPid);
    const auto serverDropsBefore = SocketDrops(serverPid);
    const auto ownDropsBefore = SocketDrops(getpid());
    rusage selfBefore{};
    // RUSAGE_SELF covers all threads of this process but not its children, so a server started
    // here is not counted as load.
    getrusage(RUSAGE_SELF, &selfBefore);
    const auto windowStart = Clock::now();
    // Starts the recording of send lag and of each thread's CPU time. Events are counted by their
    // send time against the two edges, not by this phase.
    shared.Now = Phase::Measure;
    waitUntil(shared.Origin + std::chrono::microseconds(endUs));
    const ProcessSample after = SampleProcess(serverPid);
    const auto serverDropsAfter = SocketDrops(serverPid);
    const auto ownDropsAfter = SocketDrops(getpid());
    rusage selfAfter{};
    getrusage(RUSAGE_SELF, &selfAfter);
    // The time that really passed, not options.Seconds: if the sleep ends late, CPU time and
    // divisor grow together and the percentages hold.
    const double window = std::chrono::duration<double>(Clock::now() - windowStart).count();
    // Clients stop sending but go on receiving, and an event sent before the end edge still counts
    // when it arrives now.
    shared.Now = Phase::Drain;
    waitUntil(Clock::now() + std::chrono::seconds(2));  // reliable stragglers of the window
    // Read before Done, because the drops are summed over sockets still held: the client threads
    // destroy their hosts on the way out, and the server is stopped after that.
    const auto serverDropsTotal = SocketDrops(serverPid);
    const auto ownDropsTotal = SocketDrops(getpid());
    shared.Now = Phase::Done;
    // The results have no lock, so they may be read only after the joins. The server is stopped
    // later still, so that the clients disconnect from a live one.
    for (auto& thread : threads)
        thread.join();
    if (child)
        StopServer(*child);

    ThreadResult total;
    double hottestThread = 0;
    for (auto& worker : workers) {
        auto& result = worker->Result();
        // Share of one core over the window: 4.5 s of CPU in 10 s is 0.45. The busiest thread is
        // kept, since an average would hide one that is full.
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
        total.SendLagUs.insert(total.SendLagUs.end(), result.SendLagUs.begin(),
                               result.SendLagUs.end());
    }
    // Percentile and the back() calls for the maximum both rely on ascending order.
    std::sort(total.LatencyUs.begin(), total.LatencyUs.end());
    std::sort(total.SendLagUs.begin(), total.SendLagUs.end());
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
    // Both counts are unsigned, so a plain subtraction would wrap if deliveries exceeded the
    // expectation. RoomMembers is not lowered when a client drops, so events it misses from then
    // on show up as lost.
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
        server["pinned_workers"] = options.PinWorkers;
    }
    if (before.CpuSeconds >= 0 && after.CpuSeconds >= 0 && window > 0) {
        // 100 is one full core, so a server with several busy workers can exceed it: 15 s of CPU
        // in a 10 s window is 150.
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
        // An unreadable count becomes null rather than 0, which would read as "no drops". The sum
        // can also fall between two readings when a socket with drops is closed; that gives 0
        // instead of a wrapped number.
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
    report["load_spins"] = spin;
    report["load_hottest_thread_cpu"] = hottestThread;  // fraction of one core
    const double lagP99 = Percentile(total.SendLagUs, 0.99);
    report["load_send_lag_ms"] = {
        {"p99", lagP99}, {"max", total.SendLagUs.empty() ? 0.0 : total.SendLagUs.back() / 1000.0}};
    report["load_socket_drops"] = delta(ownDropsBefore, ownDropsAfter);
    report["load_socket_drops_total"] = orNull(ownDropsTotal);
    // The generator, not the server, limits a run whose threads fell behind their schedule, ran
    // out of core (a polling thread always uses its whole core, so only its lateness tells) or
    // whose own sockets overflowed: its figures then say nothing about the server.
    const auto ownDrops = delta(ownDropsBefore, ownDropsAfter);
    // The lag limit is 1 ms at the 99th percentile. A sleeping thread at 0.95 of a core sets the
    // flag; a polling one at 1.0 with 0.2 ms of lag does not. Null drops fail is_number and leave
    // the flag to the other two tests.
    report["load_saturated"] = lagP99 > 1.0 || (!spin && hottestThread > 0.9) ||
                               (ownDrops.is_number() && ownDrops.get<std::uint64_t>() > 0);
    // The report is one line on stdout; progress and errors go to stderr, so a script can parse
    // the output as it is.
    std::cout << report.dump() << std::endl;
    // Losses, disconnects and saturation do not change the exit code; they show only in the
    // report.
    return shared.Joined.load() == clients ? 0 : 1;
}

}  // namespace

void RegisterRoomsLoad(CLI::App& app) {
    // CLI11 keeps references to these fields and fills them during parsing, after this function
    // has returned. The callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<RoomsLoadOptions>();
    CLI::App* rooms = app.add_subcommand(
        "rooms",
        "4-player rooms; each client sends a 45-byte event to the three others at --rate. Starts "
        "bumper-rooms (next to this program) unless --server is given");
    AddRangedOption(rooms, "--rooms", options->Rooms, "Rooms of 4 clients", 1, 100000);
    AddRangedOption(rooms, "--rate", options->Rate, "Events per second per client", 0.1, 1000.0);
    AddRangedOption(rooms, "--seconds", options->Seconds, "Length of the measured window", 0.5,
                    3600.0);
    AddRangedOption(rooms, "--warmup", options->Warmup, "Seconds of traffic before the window", 0.0,
                    600.0);
    rooms->add_option("--server", options->Server,
                      "ADDR:PORT of a running server (default: start one)");
    rooms->add_option("--server-pid", options->ServerPid,
                      "Process id of that server, to measure its CPU and memory");
    // Like --pin-workers, this matters only when bumper-rooms is started here; with --server or
    // --relay it has no effect on the server.
    AddRangedOption(rooms, "--workers", options->Workers, "Workers of the server started here", 1,
                    64);
    rooms->add_option("--server-cpus", options->ServerCpus,
                      "Pin the server started here to these CPUs (as taskset -c)");
    rooms->add_flag("--pin-workers", options->PinWorkers,
                    "Start the server with --pin-workers: each worker on one of --server-cpus");
    AddRangedOption(
        rooms, "--threads", options->Threads,
        "Client threads, each with a socket for the endpoint and one per worker (0: one per " +
            std::to_string(ClientsPerThread) + " clients, at most one per usable CPU)",
        0, 256);
    rooms->add_flag("--no-spin", options->NoSpin,
                    "Client threads sleep between passes even with a CPU each (by default they "
                    "poll while traffic runs, so that the server does not pay for waking them)");
    rooms->add_flag("--relay", options->Relay,
                    "Measure a bare ENet relay of the same traffic instead (the ceiling)");
    rooms->callback([options] {
        const int code = RunRoomsLoad(*options);
        // A callback returns nothing, so a non-zero result leaves the parse as an exception that
        // carries the exit code.
        if (code != 0)
            throw CLI::RuntimeError(code);
    });

    auto listen = std::make_shared<std::string>("127.0.0.1:0");
    // Also the command that RunRoomsLoad starts for --relay: as a process of its own, the relay
    // has CPU and memory figures apart from the generator's.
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
