#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/BackendService.h"
#include "services/backend/BackendTestSupport.h"
#include "services/backend/SqliteStore.h"
#include "support/PortHold.h"
#include "support/PumpUntil.h"

namespace TestSupport {

/// A real backend on 127.0.0.1 in this process, over a SQLite file of its own. Its port stays
/// the same across Stop and Start, so a client can meet it down and then up again.
class LiveBackend {
public:
    /// Seeded from the game's own seed folder (assets/backend).
    static std::unique_ptr<LiveBackend> FromAssets() {
        auto backend = std::unique_ptr<LiveBackend>(new LiveBackend());
        const auto report = Services::Backend::BackendSeed::Apply(
            *backend->Store, std::string(BUMPER_SOURCE_DIR) + "/assets/backend",
            backend->Service->NowMs() / 1000);
        if (!report.Ok())
            throw std::runtime_error("seed: " + report.Errors.front());
        backend->Start();
        return backend;
    }
    /// Seeded with the backend tests' small titles ("title-a", "title-b").
    static std::unique_ptr<LiveBackend> FromTestSeed() {
        auto backend = std::unique_ptr<LiveBackend>(new LiveBackend());
        for (const char* title : {"title-a", "title-b"})
            if (!backend->Store->Seed(BackendTest::MakeSeed(title, true), 1))
                throw std::runtime_error("seed");
        backend->Start();
        return backend;
    }
    ~LiveBackend() { Stop(); }

    void Start() {
        if (_server)
            return;
        _down.reset();
        Services::Backend::BackendHttpServerOptions options;
        options.KeepAliveTimeoutSeconds = 1;  // Stop waits for idle kept connections
        _server = std::make_unique<Services::Backend::BackendHttpServer>(*Service, options);
        auto bound = _server->Bind("127.0.0.1", Port);
        if (!bound)
            throw std::runtime_error("bind: " + bound.Error().Message);
        Port = bound.Value();
        _server->Start();
    }
    void Stop() {
        if (!_server)
            return;
        _server->Stop();
        _server.reset();
        _down = std::make_unique<PortHold>(Port);
    }
    bool Running() const { return _server != nullptr; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }

    /// A client of this backend delivering on the engine's queue.
    std::shared_ptr<Platform::Backend::BackendClient> Client(Platform::Engine& engine) const {
        Platform::Backend::BackendClientOptions options;
        options.BaseUrl = Url();
        options.ConnectTimeoutSeconds = 1;
        options.RequestTimeoutSeconds = 5;
        return std::make_shared<Platform::Backend::BackendClient>(options, engine.Queue());
    }

    BackendTest::TempDir Dir;
    std::shared_ptr<Services::Backend::SqliteStore> Store;
    std::unique_ptr<Services::Backend::BackendService> Service;
    int Port = 0;
    /// How far the backend's clock runs ahead of the system's: tests step it (a race won twice
    /// needs the drive between the wins).
    std::atomic<std::int64_t> AheadMs{0};

private:
    LiveBackend() {
        Services::Backend::SqliteStoreOptions options;
        options.Path = (Dir.Path / "backend.db").string();
        auto opened = Services::Backend::SqliteStore::Open(options);
        if (!opened)
            throw std::runtime_error(opened.Error().Message);
        Store = std::move(opened).Value();
        Services::Backend::BackendServiceOptions serviceOptions;  // as the embedded backend
        serviceOptions.NowMs = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() +
                   AheadMs.load();
        };
        serviceOptions.AcceptDevelopmentStoreKey = true;
        serviceOptions.LoginsPerMinute = 0;
        serviceOptions.AccountsPerHour = 0;
        Service = std::make_unique<Services::Backend::BackendService>(Store, serviceOptions);
    }

    std::unique_ptr<Services::Backend::BackendHttpServer> _server;
    std::unique_ptr<PortHold> _down;  // while stopped
};

}  // namespace TestSupport
