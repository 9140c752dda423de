// The real-time room server: a matchmaking endpoint and its game-server workers.
#include <httplib.h>
#include <signal.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "base/Log.h"
#include "base/ThreadName.h"
#include "protocol/rooms/Endpoint.h"
#include "services/rooms/RoomServer.h"

namespace {

// hardware_concurrency may return 0 when the count is unknown. The clamp makes that 1 worker,
// while 2 cores give 2 and 16 give 4.
int DefaultWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

// Prints the complaint itself, so the caller only has to choose the exit code when the result is
// empty.
std::optional<Protocol::Rooms::Endpoint> ParseOrComplain(const std::string& flag,
                                                         const std::string& text) {
    auto endpoint = Protocol::Rooms::Endpoint::Parse(text);
    if (!endpoint)
        std::cerr << "bumper-rooms: " << flag << " wants HOST:PORT, got '" << text << "'\n";
    return endpoint;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bumper-rooms: the Bumper Rally room server (ENet over UDP)"};
    std::string listen = "127.0.0.1:5055";
    std::string metrics;
    std::string publicHost;
    Services::Rooms::RoomServerConfig config;
    // Set before the options are added, so that capture_default_str shows this machine's value in
    // the help.
    config.Workers = DefaultWorkers();
    app.add_option("--listen", listen,
                   "Matchmaking endpoint ADDR:PORT; port 0 picks a free one. Worker i listens on "
                   "PORT+1+i (ephemeral when PORT is 0)")
        ->capture_default_str();
    app.add_option("--workers", config.Workers, "Game-server workers, one thread and port each")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_flag("--pin-workers", config.PinWorkers,
                 "Keep worker i on the i-th CPU the process may use (as taskset gives it) and the "
                 "endpoint on the CPUs left over; give one CPU per worker, e.g. taskset -c 1-4 "
                 "with --workers 4");
    app.add_option("--max-ccu", config.MaxCcu,
                   "Concurrent users admitted at most. Sizes the peer tables: the endpoint's "
                   "holds N+64, each worker's N*1.5/workers+64 (at most 4095); for R rooms of "
                   "4 give about 4R plus the users idle in the menu")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--max-per-address", config.MaxPeersPerAddress,
                   "Connections from one IP address at most (endpoint and workers together)")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--public-host", publicHost,
                   "Host sent to clients in redirects (default: the listen host)");
    app.add_option("--max-message", config.Limits.MaxMessageBytes,
                   "Largest message accepted from a client, in bytes")
        ->check(CLI::Range(256, 1 << 20))
        ->capture_default_str();
    app.add_option("--metrics", metrics, "Serve counters as text at http://ADDR:PORT/metrics");
    CLI11_PARSE(app, argc, argv);

    const auto endpoint = ParseOrComplain("--listen", listen);
    if (!endpoint)
        return 2;
    config.ListenHost = endpoint->Host;
    config.ListenPort = endpoint->Port;
    config.PublicHost = publicHost;

    // Signals are taken by sigwait below, so block them before any thread starts.
    sigset_t signals;
    // A thread inherits the signal mask of its creator, so this one block also covers the threads
    // started later. Were a signal open in one of them, SIGTERM would be delivered there and end
    // the process without the orderly stop at the end of main.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Services::Rooms::RoomServer server(config);
    if (auto started = server.Start(); !started) {
        std::cerr << "bumper-rooms: " << started.ErrorText() << "\n";
        return 1;
    }

    // Both stay empty without --metrics. The thread reads http through a reference, so the pointer
    // must not be reset or moved while the thread runs.
    std::unique_ptr<httplib::Server> http;
    std::thread httpThread;
    if (!metrics.empty()) {
        const auto where = ParseOrComplain("--metrics", metrics);
        if (!where)
            return 2;
        http = std::make_unique<httplib::Server>();
        // Runs on the HTTP server's threads and reads the room server by reference, so requests
        // must have ended before the room server goes away.
        http->Get("/metrics", [&server](const httplib::Request&, httplib::Response& response) {
            response.set_content(server.Counters().ToText(), "text/plain; version=0.0.4");
        });
        // bind_to_any_port returns the chosen port or a negative number, bind_to_port only true or
        // false. Both are brought to one form here: the port, or -1 on failure.
        const int port = where->Port == 0
                             ? http->bind_to_any_port(where->Host)
                             : (http->bind_to_port(where->Host, where->Port) ? where->Port : -1);
        if (port < 0) {
            std::cerr << "bumper-rooms: cannot bind metrics on " << metrics << "\n";
            return 1;
        }
        // Binding has already happened on the main thread, where a failure can still end the
        // program with exit code 1. Only the blocking accept loop moves to this thread.
        httpThread = std::thread([&http] {
            Base::SetThreadName("rooms-http");
            http->listen_after_bind();
        });
        std::cout << "metrics http://" << where->Host << ":" << port << "/metrics" << std::endl;
    }

    // Asked of the server instead of repeating --listen, because with port 0 the real port is
    // known only after Start.
    std::cout << "listening on " << server.Address().ToString() << std::endl;
    std::string workers;
    for (const auto& worker : server.WorkerAddresses())
        workers += " " + worker.ToString();
    Base::Log::Info("bumper-rooms: " + std::to_string(config.Workers) + " workers on" + workers +
                    ", at most " + std::to_string(config.MaxCcu) + " users");

    // SIGUSR1 prints the counters and the wait goes on; SIGINT and SIGTERM leave the loop. Since
    // sigwait hands the signal to ordinary code, printing and allocating are allowed here, unlike
    // in a signal handler.
    for (;;) {
        int received = 0;
        if (sigwait(&signals, &received) != 0)
            continue;
        if (received == SIGUSR1) {
            std::cout << server.Counters().ToText() << std::flush;
            continue;
        }
        break;
    }
    Base::Log::Info("bumper-rooms: shutting down");
    if (http) {
        // stop() makes listen_after_bind return, without which join would wait forever. Both come
        // before server.Stop(), because the metrics handler reads the server's counters. The join
        // is also required by std::thread: destroying a joinable one terminates the process.
        http->stop();
        httpThread.join();
    }
    server.Stop();
    return 0;
}
