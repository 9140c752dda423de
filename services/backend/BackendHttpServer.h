#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "protocol/backend/ErrorCode.h"
#include "services/backend/BackendMetrics.h"

namespace httplib {
class Server;
}

namespace Services::Backend {

class BackendService;

struct BackendHttpServerOptions {
    std::size_t WorkerThreads = 128;         // a keep-alive connection holds one worker while open
    std::size_t MaxBodyBytes = 1024 * 1024;  // larger bodies answer BodyTooLarge (413)
    std::size_t KeepAliveMaxCount = 100000;  // requests per connection before it is closed
    int KeepAliveTimeoutSeconds = 5;  // idle time before a kept connection is closed; Stop waits
                                      // at most this long for idle connections
    int ReadTimeoutSeconds = 10;
    /// More exposition text for /metrics (e.g. the store's commit counters).
    std::function<std::string()> ExtraMetrics;
};

/// The HTTP face of BackendService: POST a call's JSON body to its path, get its JSON answer;
/// GET /healthz and /metrics for operators. It only maps bodies to calls.
class BackendHttpServer {
public:
    /// `service` must outlive the server.
    BackendHttpServer(BackendService& service, BackendHttpServerOptions options = {});
    ~BackendHttpServer();

    /// Binds the address; port 0 picks a free one. Answers the bound port.
    Protocol::Backend::Outcome<int> Bind(const std::string& host, int port);
    /// Serves on a thread of its own until Stop. Bind first.
    void Start();
    /// Stops accepting, lets requests under way finish and joins. Idempotent.
    void Stop();
    /// Serves on the calling thread until Stop is called from another thread.
    void Serve();

    int Port() const { return _port; }
    BackendMetrics& Metrics() { return _metrics; }

private:
    void Routes();

    BackendService& _service;
    BackendHttpServerOptions _options;
    std::unique_ptr<httplib::Server> _server;
    BackendMetrics _metrics;
    std::thread _thread;
    int _port = 0;
    int _listenSocket = -1;
};

}  // namespace Services::Backend
