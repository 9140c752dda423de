// The game backend server: HTTP/JSON over one SQLite file or a PostgreSQL database.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <thread>

#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/BackendService.h"
#include "services/backend/ServerLog.h"
#include "services/backend/StoreOpener.h"

using namespace Services::Backend;

namespace {

// "127.0.0.1:8080", "[::1]:0", "localhost:9000".
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        if (used != listen.size() - colon - 1)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    return port >= 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "bumper-backend: the Bumper Rally game backend (HTTP/JSON over SQLite or PostgreSQL)"};
    std::string listen = "127.0.0.1:8080";
    std::string seed;
    BackendHttpServerOptions http;
    StoreLocation location;
    bool quiet = false;
    app.add_option("--listen", listen,
                   "Address and port to listen on, ADDR:PORT; port 0 picks a free one")
        ->capture_default_str();
    app.add_option("--db", location.Db,
                   "SQLite database file (created when missing), or postgresql://… of a "
                   "PostgreSQL database that several backends may share")
        ->required();
    app.add_option("--seed", seed,
                   "Seed folder (assets/backend) to write into the database before serving");
    app.add_option("--workers", http.WorkerThreads, "HTTP worker threads; one per open connection")
        ->capture_default_str();
    app.add_option("--readers", location.SqliteReaders, "SQLite reader connections")
        ->capture_default_str();
    app.add_option("--pg-connections", location.PostgresConnections,
                   "Most PostgreSQL connections this process opens")
        ->capture_default_str();
    app.add_option("--max-body", http.MaxBodyBytes, "Largest request body in bytes")
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "Log errors only");
    CLI11_PARSE(app, argc, argv);
    ServerLog::SetVerbose(!quiet);

    std::string host;
    int port = 0;
    if (!SplitListen(listen, host, port)) {
        std::fprintf(stderr, "bumper-backend: --listen must be ADDR:PORT, got '%s'\n",
                     listen.c_str());
        return 2;
    }

    // Signals go to one waiting thread, not to whichever thread they hit; block them before any
    // thread starts so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto opened = OpenStoreAt(location);
    if (!opened) {
        std::fprintf(stderr, "bumper-backend: %s\n", opened.Error().Message.c_str());
        return 1;
    }
    std::shared_ptr<Store> store = std::move(opened).Value();
    BackendService service(store);

    if (!seed.empty()) {
        const auto report = BackendSeed::Apply(*store, seed, service.NowMs() / 1000);
        for (const auto& step : report.Steps)
            ServerLog::Info("seed: " + step);
        for (const auto& error : report.Errors)
            ServerLog::Error("seed: " + error);
        if (report.Steps.empty()) {
            std::fprintf(stderr, "bumper-backend: seeding from %s failed\n", seed.c_str());
            return 1;
        }
    }

    http.ExtraMetrics = [store] { return StoreMetricsText(*store); };
    BackendHttpServer server(service, http);
    auto bound = server.Bind(host, port);
    if (!bound) {
        std::fprintf(stderr, "bumper-backend: %s\n", bound.Error().Message.c_str());
        return 1;
    }
    // Scripts and tests read this one line to find the server.
    const bool v6 = host.find(':') != std::string::npos;
    std::printf("bumper-backend listening on %s%s%s:%d\n", v6 ? "[" : "", host.c_str(),
                v6 ? "]" : "", bound.Value());
    std::fflush(stdout);

    std::thread waiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        ServerLog::Info(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        server.Stop();
    });
    server.Serve();
    // Serve also returns when the server fails; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    ServerLog::Info("stopped");
    return 0;
}
