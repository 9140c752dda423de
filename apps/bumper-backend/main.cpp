// The game backend server: HTTP/JSON over one SQLite file or a PostgreSQL database.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "base/ThreadName.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/BackendService.h"
#include "services/backend/ReceiptVerifier.h"
#include "services/backend/ServerLog.h"
#include "services/backend/StoreOpener.h"

using namespace Services::Backend;

namespace {

// "127.0.0.1:8080", "[::1]:0", "localhost:9000".
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    // The last colon is the separator, so the colons of an IPv6 address stay in the host:
    // "[::1]:0" splits into "[::1]" and "0". Text without a colon, or with nothing before it such
    // as ":8080", is refused.
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    // Brackets only serve the ADDR:PORT notation and are taken off before binding; HostText puts
    // them back for printing. A bare "[]" is too short to match and stays as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    try {
        // stoi stops quietly at the first character that is not part of a number, so the count it
        // used is compared with the length of the port text. For "host:80x" it uses 2 of 3
        // characters and the address is refused.
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        if (used != listen.size() - colon - 1)
            return false;
    } catch (const std::exception&) {
        // stoi throws when there is no number, as in "host:", and when the number does not fit an
        // int.
        return false;
    }
    // Zero is allowed because it asks the system for a free port. Host and port may already have
    // been written when the result is false, so callers must not use them then.
    return port >= 0 && port <= 65535;
}

// A colon in the host means an IPv6 address: "::1" becomes "[::1]", so that the port printed after
// it can be told apart. Names and IPv4 addresses pass unchanged.
std::string HostText(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "bumper-backend: the Bumper Rally game backend (HTTP/JSON over SQLite or PostgreSQL)"};
    std::string listen = "127.0.0.1:8080";
    std::string metrics;
    std::string seed;
    // The parser writes straight into these option structs, so the defaults shown in the help are
    // the ones the structs are built with. They must stay alive until parsing is done.
    BackendHttpServerOptions http;
    StoreLocation location;
    bool quiet = false;
    BackendServiceOptions serviceOptions;
    app.add_option("--listen", listen,
                   "Address and port to listen on, ADDR:PORT; port 0 picks a free one")
        ->capture_default_str();
    app.add_option("--db", location.Db,
                   "SQLite database file (created when missing), or postgresql://… of a "
                   "PostgreSQL database that several backends may share")
        ->required();
    app.add_option("--seed", seed,
                   "Seed folder (assets/backend) to write into the database before serving");
    app.add_option("--metrics", metrics,
                   "Operator address ADDR:PORT serving /healthz and /metrics (not served on "
                   "--listen)");
    app.add_option("--workers", http.WorkerThreads,
                   "Threads that run the requests the I/O threads leave (an idle or slow "
                   "connection holds none)")
        ->capture_default_str();
    app.add_option("--io-threads", http.IoThreads,
                   "Threads that read and write the connections: one accepts, the others serve a "
                   "share each and run its reads")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--max-queued", http.MaxQueuedRequests,
                   "Requests waiting for a worker; more are answered 503 ServerBusy")
        ->capture_default_str();
    app.add_option("--max-connections", http.MaxConnections,
                   "Open connections at most; more are answered 503 and closed")
        ->capture_default_str();
    app.add_option("--max-connections-per-address", http.MaxConnectionsPerAddress,
                   "Open connections at most from one peer address")
        ->capture_default_str();
    app.add_option("--header-timeout", http.HeaderTimeoutSeconds,
                   "Seconds for a request's headers to arrive, from its first byte")
        ->capture_default_str();
    app.add_option("--request-timeout", http.RequestTimeoutSeconds,
                   "Seconds for a whole request to arrive, from its first byte")
        ->capture_default_str();
    app.add_option("--keep-alive-timeout", http.KeepAliveTimeoutSeconds,
                   "Seconds a kept connection may idle between requests")
        ->capture_default_str();
    app.add_option("--readers", location.SqliteReaders, "SQLite reader connections")
        ->capture_default_str();
    app.add_option("--pg-connections", location.PostgresConnections,
                   "Most PostgreSQL connections this process opens")
        ->capture_default_str();
    app.add_option("--max-body", http.MaxBodyBytes, "Largest request body in bytes")
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "Log errors only");
    app.add_flag("--dev-store-key", serviceOptions.AcceptDevelopmentStoreKey,
                 "Accept receipts signed with the development store key, whose private half "
                 "ships with the game: for development servers only");
    app.add_option("--logins-per-minute", serviceOptions.LoginsPerMinute,
                   "Logins a minute from one client address (0: no limit); as many at once")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--accounts-per-hour", serviceOptions.AccountsPerHour,
                   "New accounts an hour from one client address (0: no limit)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--max-sessions", serviceOptions.SessionsPerPlayer,
                   "Sessions one player keeps; a login past it ends the oldest (0: no limit)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--events-per-day", serviceOptions.EventsPerPlayer.MaxEvents,
                   "Analytics events one player may store a day (0: no limit)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--event-bytes-per-day", serviceOptions.EventsPerPlayer.MaxBytes,
                   "Bytes of analytics events one player may store a day (0: no limit)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--max-event-bytes", serviceOptions.MaxEventBytes,
                   "Largest analytics event, name and body")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--event-disk-reserve", location.SqliteEventDiskReserveBytes,
                   "Free disk bytes below which analytics events are refused, kept for money "
                   "and saves")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    ServerLog::SetVerbose(!quiet);
    // Derived after parsing, and before the service takes the options. As many logins are allowed
    // at once as in a minute, but at least one: 30 gives 30, while 0.5 gives 1, since a burst
    // below one would leave no room for a whole login.
    serviceOptions.LoginBurst = std::max(1.0, serviceOptions.LoginsPerMinute);
    if (serviceOptions.AcceptDevelopmentStoreKey) {
        // Even with --quiet: anyone can sign receipts for this key and make gold.
        std::fprintf(stderr,
                     "bumper-backend: WARNING: --dev-store-key: receipts signed with the "
                     "development store key are accepted; its private half is public, so anyone "
                     "can grant themselves real-money items. Never on a production server.\n");
    }

    std::string host;
    int port = 0;
    // Both addresses are checked before the database is opened, so a mistyped one ends the process
    // with the usage code 2 and nothing has been created or seeded.
    if (!SplitListen(listen, host, port)) {
        std::fprintf(stderr, "bumper-backend: --listen must be ADDR:PORT, got '%s'\n",
                     listen.c_str());
        return 2;
    }
    std::string metricsHost;
    int metricsPort = 0;
    // An empty --metrics means no operator address. The host and port are filled only when the
    // option was given, and later code tests the same condition before using them.
    if (!metrics.empty() && !SplitListen(metrics, metricsHost, metricsPort)) {
        std::fprintf(stderr, "bumper-backend: --metrics must be ADDR:PORT, got '%s'\n",
                     metrics.c_str());
        return 2;
    }
    // Each connection is a descriptor: take all the system allows, for --max-connections.
    rlimit files{};
    // A process may raise its soft limit up to the hard one without privileges: with 1024 soft and
    // 4096 hard it gets 4096. The result is not checked, because the server can still run with the
    // old limit, just with fewer connections.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals go to one waiting thread, not to whichever thread they hit; block them before any
    // thread starts so every thread inherits the mask.
    sigset_t stopSignals;
    // This set is used twice, for the mask here and for sigwait in the waiter thread. The two must
    // agree: a signal that is waited for has to be blocked, or its default action would end the
    // process.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto opened = OpenStoreAt(location);
    if (!opened) {
        std::fprintf(stderr, "bumper-backend: %s\n", opened.Error().Message.c_str());
        return 1;
    }
    // Shared ownership, because the metrics callback below keeps its own reference to the store.
    std::shared_ptr<Store> store = std::move(opened).Value();
    BackendService service(store, serviceOptions);

    // Seeding comes before binding, so no client can connect to a database that still lacks its
    // titles.
    if (!seed.empty()) {
        const auto report = BackendSeed::Apply(*store, seed, service.NowMs() / 1000);
        for (const auto& step : report.Steps)
            ServerLog::Info("seed: " + step);
        for (const auto& error : report.Errors)
            ServerLog::Error("seed: " + error);
        // Only a seed in which no step succeeded stops the start. If some steps were written, the
        // errors are logged and the server goes on, whereas the seed command of bumper-admin
        // derives its exit code from the report.
        if (report.Steps.empty()) {
            std::fprintf(stderr, "bumper-backend: seeding from %s failed\n", seed.c_str());
            return 1;
        }
    }

    // Runs after seeding so that titles written a moment ago are included. It is only a notice:
    // when the titles can't be listed it is skipped and the start continues.
    if (!serviceOptions.AcceptDevelopmentStoreKey) {
        if (auto titles = store->ListTitles(); titles) {
            for (const auto& title : titles.Value()) {
                if (ReceiptVerifier::IsDevelopmentKey(title.StorePublicKey))
                    std::fprintf(stderr,
                                 "bumper-backend: title %s holds only the development store key: "
                                 "its receipts are refused until the store's key is installed "
                                 "(bumper-admin store-key --db FILE --title %s --file KEY.pem)\n",
                                 title.TitleId.c_str(), title.TitleId.c_str());
            }
        }
    }

    // Must be set before the server is built from these options. The lambda holds the shared
    // pointer by value, so the store lives at least as long as the callback.
    http.ExtraMetrics = [store] { return StoreMetricsText(*store); };
    BackendHttpServer server(service, http);
    // Binding is separate from serving so that a port in use is reported as a start-up error, and
    // so that the real port is known for the line printed below when 0 was asked for.
    auto bound = server.Bind(host, port);
    if (!bound) {
        std::fprintf(stderr, "bumper-backend: %s\n", bound.Error().Message.c_str());
        return 1;
    }
    std::optional<int> operatorPort;
    if (!metrics.empty()) {
        // This inner bound hides the outer one only within the block; the outer one still holds
        // the client port for the printed line. The operator port is carried out through
        // operatorPort.
        auto bound = server.BindOperator(metricsHost, metricsPort);
        if (!bound) {
            std::fprintf(stderr, "bumper-backend: --metrics: %s\n", bound.Error().Message.c_str());
            return 1;
        }
        operatorPort = bound.Value();
    }
    // Scripts and tests read these lines to find the server.
    std::printf("bumper-backend listening on %s:%d\n", HostText(host).c_str(), bound.Value());
    if (operatorPort)
        std::printf("metrics http://%s:%d/metrics\n", HostText(metricsHost).c_str(), *operatorPort);
    // Output to a pipe is buffered in full, and Serve below blocks. Without the flush a script
    // waiting for the port would not see the line while the server runs.
    std::fflush(stdout);

    // The thread refers to server, so it has to be joined before main returns and destroys it.
    // Since sigwait takes the signal in an ordinary thread, logging and Stop can be called here,
    // which a signal handler could not do freely.
    std::thread waiter([&server, stopSignals] {
        Base::SetThreadName("stop-signals");
        int signal = 0;
        sigwait(&stopSignals, &signal);
        ServerLog::Info(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        server.Stop();
    });
    // Blocks the main thread until the server ends, normally because the waiter called Stop.
    server.Serve();
    // Serve also returns when the server fails; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // If the server ended by itself, the waiter wakes from the SIGTERM sent above, logs "stopping
    // on SIGTERM" and calls Stop on a server that has already returned, so Stop has to tolerate
    // that.
    waiter.join();
    ServerLog::Info("stopped");
    return 0;
}
