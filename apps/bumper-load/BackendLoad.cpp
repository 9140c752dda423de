// bumper-load backend: many keep-alive connections, one simulated player each, measuring login,
// read user data, write user data and subtract in turn.
#include "apps/bumper-load/BackendLoad.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "base/ThreadName.h"
#include "protocol/backend/Messages.h"
#include "protocol/backend/MessagesJson.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendService.h"
#include "services/backend/ServerLog.h"
#include "services/backend/SqliteStore.h"

namespace BumperLoad {
namespace {

namespace P = Protocol::Backend;
namespace B = Services::Backend;
using Clock = std::chrono::steady_clock;

// Filled by the command line in RegisterBackendLoad and read by Run.
struct Options {
    int Connections = 64;
    double Seconds = 20;
    std::string Server;  // empty: an in-process server on a temp database
    std::string Title = "bumper-rally";
};

// During a phase each player belongs to one thread, which is why its counters need no lock;
// RunPhase reads them after joining. The ticket outlives the phases, while latencies and errors
// start afresh in each.
struct Player {
    std::unique_ptr<httplib::Client> Http;
    std::string CustomId;
    std::string Ticket;
    std::vector<std::uint32_t> LatencyMicros;
    std::uint64_t Errors = 0;
    std::string FirstError;
};

// The in-process server: a fresh database with a title whose accounts start rich enough that
// subtract never runs dry during a run.
struct LocalServer {
    std::filesystem::path Dir;
    std::shared_ptr<B::SqliteStore> Store;
    std::unique_ptr<B::BackendService> Service;
    std::unique_ptr<B::BackendHttpServer> Http;

    // Sets url only on success. On failure the members built so far are left for the destructor,
    // which copes with a partly started server.
    bool Start(int connections, const std::string& title, std::string& url) {
        // The process id keeps runs at the same time apart. Ids are reused, so a folder left
        // behind under the same name is removed first to give an empty database.
        Dir =
            std::filesystem::temp_directory_path() / ("bumper-load-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        B::SqliteStoreOptions storeOptions;
        storeOptions.Path = (Dir / "backend.db").string();
        storeOptions.Readers = 16;
        auto store = B::SqliteStore::Open(storeOptions);
        if (!store) {
            std::fprintf(stderr, "bumper-load: %s\n", store.Error().Message.c_str());
            return false;
        }
        Store = std::move(store).Value();
        B::TitleSeed seed;
        seed.Title.TitleId = title;
        // Subtract takes 1 unit of C0 per request, so even at 10000 requests a second for one
        // player a billion lasts 100000 seconds.
        seed.Currencies = {{"C0", "Coins", 1'000'000'000}, {"C1", "Gold", 1000}};
        if (!Store->Seed(seed, 0))
            return false;
        B::BackendServiceOptions serviceOptions;
        serviceOptions.LoginsPerMinute = 0;  // every simulated player comes from 127.0.0.1
        serviceOptions.AccountsPerHour = 0;
        Service = std::make_unique<B::BackendService>(Store, serviceOptions);
        B::BackendHttpServerOptions httpOptions;
        // More workers than connections, 80 for the default 64, so that a request need not wait
        // for a free worker and the figures show the cost of the calls. Run has already refused
        // counts below 1, so the cast can't wrap.
        httpOptions.WorkerThreads = static_cast<std::size_t>(connections) + 16;
        Http = std::make_unique<B::BackendHttpServer>(*Service, httpOptions);
        // Port 0 lets the system choose, so the URL has to be built from the port that Bind
        // returns.
        auto port = Http->Bind("127.0.0.1", 0);
        if (!port)
            return false;
        Http->Start();
        url = "http://127.0.0.1:" + std::to_string(port.Value());
        return true;
    }

    // Tears down from the outside in: the server stops before the service it refers to goes, the
    // store closes after that, and the files are deleted last, when nothing has them open. The
    // null and empty tests cover a Start that gave up early.
    ~LocalServer() {
        if (Http)
            Http->Stop();
        Http.reset();
        Service.reset();
        Store.reset();
        if (!Dir.empty())
            std::filesystem::remove_all(Dir);
    }
};

// Times here are milliseconds, while the samples in Player are microseconds; RunPhase converts
// them.
struct PhaseResult {
    std::string Call;
    double Seconds = 0;
    std::uint64_t Requests = 0;
    std::uint64_t Errors = 0;
    double P50 = 0, P99 = 0;
    std::string FirstError;
};

// One request; true when the answer was 200. `body` is read back for login's ticket.
bool Post(Player& player, const char* path, const std::string& body,
          std::string* answer = nullptr) {
    // Only the exchange is timed, since the body was serialised by the caller. The first request
    // of a client also includes opening its connection.
    const auto start = Clock::now();
    auto result = player.Http->Post(path, body, "application/json");
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Failed requests are recorded too, so they count in the percentiles. A value too large for 32
    // bits, about 71 minutes, is capped instead of wrapping round to a small one.
    player.LatencyMicros.push_back(
        static_cast<std::uint32_t>(std::min<long long>(micros, UINT32_MAX)));
    if (result && result->status == 200) {
        if (answer)
            *answer = std::move(result->body);
        return true;
    }
    // Only the first failure text is kept, to avoid storing thousands of equal ones. It is the
    // answer's body when the server replied, and the transport error when no reply came.
    ++player.Errors;
    if (player.FirstError.empty())
        player.FirstError =
            result ? result->body : "transport: " + httplib::to_string(result.error());
    return false;
}

// Runs step over and over on one thread per player until the time is up, then merges the results.
// The step is shared by all the threads, so it may change only the player it is given.
template <typename Step>
PhaseResult RunPhase(const std::string& call, std::vector<Player>& players, double seconds,
                     Step step) {
    for (auto& p : players) {
        p.LatencyMicros.clear();
        p.Errors = 0;
        p.FirstError.clear();
    }
    const auto start = Clock::now();
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (auto& player : players) {
        // The index is taken before the new thread is added, so names start at load-http-0.
        // References to the players and to step stay valid because the threads are joined before
        // this function returns.
        threads.emplace_back([&player, deadline, &step, index = threads.size()] {
            Base::SetThreadName("load-http-" + std::to_string(index));
            std::uint64_t i = 0;
            // The deadline is looked at only between requests, so one that is under way is
            // finished and counted. Each player has its own counter, starting at 0 in each phase.
            while (Clock::now() < deadline)
                step(player, i++);
        });
    }
    for (auto& thread : threads)
        thread.join();
    PhaseResult result;
    result.Call = call;
    // Measured after the joins, so it includes requests that ran past the deadline. If a 5 second
    // phase ends at 5.2, the rate is divided by 5.2 and is not overstated.
    result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<std::uint32_t> all;
    for (auto& p : players) {
        all.insert(all.end(), p.LatencyMicros.begin(), p.LatencyMicros.end());
        result.Errors += p.Errors;
        if (result.FirstError.empty())
            result.FirstError = p.FirstError;
    }
    result.Requests = all.size();
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        // Picks existing samples without interpolating. With 200 sorted samples the median is
        // index 100 and the 99th percentile index 198; dividing by 1000 turns microseconds into
        // milliseconds. Without samples both stay 0.
        result.P50 = all[all.size() / 2] / 1000.0;
        result.P99 = all[std::min(all.size() - 1, all.size() * 99 / 100)] / 1000.0;
    }
    return result;
}

int Run(const Options& options) {
    B::ServerLog::SetVerbose(false);
    // Checked before anything is started, because the values size the player list and divide the
    // running time.
    if (options.Connections < 1 || options.Seconds <= 0) {
        std::fprintf(stderr, "bumper-load: --connections and --seconds must be positive\n");
        return 2;
    }
    std::string url = options.Server;
    // Declared before the players, so the clients are destroyed first and the server shuts down
    // after its connections are closed.
    std::unique_ptr<LocalServer> local;
    if (url.empty()) {
        local = std::make_unique<LocalServer>();
        if (!local->Start(options.Connections, options.Title, url))
            return 1;
        std::printf("in-process server at %s, database %s\n", url.c_str(),
                    (local->Dir / "backend.db").c_str());
    }

    std::mt19937_64 random(std::random_device{}());
    // A random number in the custom ids gives each run new accounts, so repeated runs against one
    // server do not build on balances or data of an earlier run.
    const std::string run = std::to_string(random() % 1'000'000'000);
    std::vector<Player> players(static_cast<std::size_t>(options.Connections));
    for (std::size_t i = 0; i < players.size(); ++i) {
        players[i].Http = std::make_unique<httplib::Client>(url);
        players[i].Http->set_keep_alive(true);
        players[i].Http->set_tcp_nodelay(true);
        // A stuck request fails after 10 seconds without data and counts as a transport error, so
        // it can hold up the end of a phase by only about that long.
        players[i].Http->set_read_timeout(10);
        players[i].CustomId = "load-" + run + "-" + std::to_string(i);
    }
    // The four phases run one after another, so the default 20 seconds gives each 5.
    const double share = options.Seconds / 4;
    std::vector<PhaseResult> results;

    auto loginBody = [&](const Player& p) {
        return P::ToJson(P::LoginRequest{options.Title, p.CustomId, true}).dump();
    };
    results.push_back(RunPhase("login", players, share, [&](Player& p, std::uint64_t) {
        std::string answer;
        if (Post(p, "/v1/LoginWithCustomId", loginBody(p), &answer)) {
            auto login = P::Parse<P::LoginResponse>(answer);
            // A player logs in many times in this phase, and the newest ticket replaces the one
            // before. That matters because a server may end a player's oldest sessions once there
            // are too many.
            if (login)
                p.Ticket = login.Value().SessionTicket;
        }
    }));
    // The later phases send the ticket with each request, so a single player without one ends the
    // run here instead of filling the results with refused calls.
    for (const auto& p : players) {
        if (p.Ticket.empty()) {
            std::fprintf(stderr, "bumper-load: a connection could not log in: %s\n",
                         results[0].FirstError.c_str());
            return 1;
        }
    }

    // About the size of a real game-state document.
    const std::string gamestate = R"({"_type":"PlayerGamestate","Nick":"load","Life":100,"Xp":)" +
                                  std::string(900, '1') + "}";
    results.push_back(RunPhase("read_user_data", players, share, [&](Player& p, std::uint64_t) {
        P::GetUserDataRequest request;
        request.TitleId = options.Title;
        request.SessionTicket = p.Ticket;
        request.Keys = {"base_player_gamestate"};
        Post(p, "/v1/GetUserData", P::ToJson(request).dump());
    }));
    results.push_back(RunPhase("write_user_data", players, share, [&](Player& p, std::uint64_t i) {
        P::UpdateUserDataRequest request;
        request.TitleId = options.Title;
        request.SessionTicket = p.Ticket;
        // The counter at the end makes each write of a player differ from the one before, so a
        // phase does not store the same value repeatedly.
        request.Data = {{"base_player_gamestate", gamestate + std::to_string(i)}};
        Post(p, "/v1/UpdateUserData", P::ToJson(request).dump());
    }));
    B::GroupCommitWriter::Stats before;
    // The writer's counters run from the start of the store, so a snapshot is taken here and
    // subtracted afterwards. That leaves out the writes of seeding, logins and user data. They can
    // be read only from the in-process server.
    if (local)
        before = local->Store->WriterStats();
    results.push_back(RunPhase("subtract", players, share, [&](Player& p, std::uint64_t) {
        P::SubtractCurrencyRequest request;
        request.TitleId = options.Title;
        request.SessionTicket = p.Ticket;
        request.VirtualCurrency = "C0";
        request.Amount = 1;
        Post(p, "/v1/SubtractUserVirtualCurrency", P::ToJson(request).dump());
    }));
    // Shows how well concurrent writes are grouped: 6000 writes in 300 syncs print 20.0 writes per
    // sync. Without any sync the ratio is printed as 0.0 instead of dividing by zero.
    if (local) {
        const auto stats = local->Store->WriterStats();
        const auto transactions = stats.Transactions - before.Transactions;
        const auto writes = stats.Works - before.Works;
        const auto syncs = stats.LogSyncs - before.LogSyncs;
        std::printf(
            "subtract: %llu writes in %llu transactions and %llu log syncs (%.1f writes per "
            "sync)\n",
            static_cast<unsigned long long>(writes), static_cast<unsigned long long>(transactions),
            static_cast<unsigned long long>(syncs),
            syncs ? static_cast<double>(writes) / static_cast<double>(syncs) : 0.0);
    }
    for (const auto& r : results) {
        if (r.Errors)
            std::printf("%s: %llu errors, first: %s\n", r.Call.c_str(),
                        static_cast<unsigned long long>(r.Errors), r.FirstError.c_str());
    }
    // One JSON object per line and phase, after the plain error lines. Multiplying, rounding and
    // dividing keeps two decimals of the seconds and three of the milliseconds: 5.0237 becomes
    // 5.02. The rate uses the unrounded time.
    for (const auto& r : results) {
        nlohmann::ordered_json line = {
            {"call", r.Call},
            {"connections", options.Connections},
            {"seconds", std::round(r.Seconds * 100) / 100},
            {"requests", r.Requests},
            {"errors", r.Errors},
            {"rps", std::round(static_cast<double>(r.Requests) / r.Seconds)},
            {"p50_ms", std::round(r.P50 * 1000) / 1000},
            {"p99_ms", std::round(r.P99 * 1000) / 1000}};
        std::printf("%s\n", line.dump().c_str());
    }
    std::fflush(stdout);
    // Request errors do not change the exit code; they are reported in the output. Only bad
    // options, a failed start or a missing login return something else.
    return 0;
}

}  // namespace

void RegisterBackendLoad(CLI::App& app, int& exitCode) {
    // Parsing happens after this function has returned, so the options are held by a shared
    // pointer that the callback keeps alive. exitCode is captured by reference and must still
    // exist when the callback runs.
    auto options = std::make_shared<Options>();
    auto* sub = app.add_subcommand(
        "backend", "Load the game backend: login, read and write user data, subtract");
    sub->add_option("--connections", options->Connections,
                    "Simulated players, one kept connection each")
        ->capture_default_str();
    sub->add_option("--seconds", options->Seconds,
                    "Whole run; each of the four calls gets a quarter")
        ->capture_default_str();
    sub->add_option("--server", options->Server,
                    "Backend URL (default: an in-process server on a temp database)");
    sub->add_option("--title", options->Title, "Title id to log in to")->capture_default_str();
    sub->callback([options, &exitCode] { exitCode = Run(*options); });
}

}  // namespace BumperLoad
