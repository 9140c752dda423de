#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "protocol/backend/ErrorCode.h"
#include "services/backend/BackendMetrics.h"

namespace Services::Backend {

class BackendService;

struct BackendHttpServerOptions {
    /// Threads that run the calls that write, and the reads the I/O threads leave. A connection
    /// holds none while it is idle or being read.
    std::size_t WorkerThreads = 64;
    /// Requests read and waiting for a worker; more are answered 503 ServerBusy at once.
    std::size_t MaxQueuedRequests = 1024;
    /// Threads that read and write the sockets (event-driven, any number of connections each).
    /// One accepts; each of the others serves a share of the connections and runs their calls
    /// that only read as it reads them, which spares the hand-over to a worker. Calls that write
    /// wait for the writer's commit on the pool. One thread does it all and runs no call.
    std::size_t IoThreads = 8;
    std::size_t MaxBodyBytes = 1024 * 1024;  // larger bodies answer BodyTooLarge (413), chunked too
    std::size_t MaxHeaderBytes = 16 * 1024;  // request line and headers together
    std::size_t MaxConnections = 15000;      // open at once; more are answered 503 and closed
    std::size_t MaxConnectionsPerAddress = 256;  // open at once from one peer address
    std::size_t KeepAliveMaxCount = 100000;      // requests per connection before it is closed
    int KeepAliveTimeoutSeconds = 5;             // idle time before a kept connection is closed
    int HeaderTimeoutSeconds = 5;    // from the first byte of a request (or from the accept)
                                     // until its headers are in
    int RequestTimeoutSeconds = 15;  // from the first byte of a request until its body is in,
                                     // and again for writing the answer
    /// More exposition text for /metrics (e.g. the store's commit counters).
    std::function<std::string()> ExtraMetrics;
};

/// The HTTP face of BackendService: POST a call's JSON body to its path, get its JSON answer.
/// GET /healthz and /metrics are served only on the operator address (BindOperator). It only
/// maps bodies to calls; sockets are served event-driven, calls run on the I/O threads and past
/// them on a bounded pool.
class BackendHttpServer {
public:
    /// `service` must outlive the server.
    BackendHttpServer(BackendService& service, BackendHttpServerOptions options = {});
    ~BackendHttpServer();

    /// Binds the players' address; port 0 picks a free one. Answers the bound port.
    Protocol::Backend::Outcome<int> Bind(const std::string& host, int port);
    /// Binds the operator address that serves /healthz and /metrics; answers the bound port.
    Protocol::Backend::Outcome<int> BindOperator(const std::string& host, int port);
    /// Serves on threads of its own until Stop. Bind first.
    void Start();
    /// Stops accepting, closes idle connections, lets requests under way be answered and joins.
    /// Idempotent; may be called from any thread but the server's own.
    void Stop();
    /// Serves on the calling thread (and IoThreads - 1 more) until Stop is called elsewhere.
    void Serve();

    int Port() const { return _port; }
    int OperatorPort() const { return _operatorPort; }
    BackendMetrics& Metrics() { return _metrics; }

private:
    struct Impl;

    BackendMetrics _metrics;
    std::unique_ptr<Impl> _impl;
    std::thread _thread;
    int _port = 0;
    int _operatorPort = 0;
};

}  // namespace Services::Backend
