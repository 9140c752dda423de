#include "apps/bumper/EmbeddedBackend.h"

#include "platform/core/Log.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/BackendService.h"
#include "services/backend/SqliteStore.h"

using namespace Services::Backend;

EmbeddedBackend::~EmbeddedBackend() {
    if (_server)
        _server->Stop();
}

Platform::Result<std::unique_ptr<EmbeddedBackend>> EmbeddedBackend::Start(
    const std::filesystem::path& database, const std::filesystem::path& seedFolder) {
    const bool firstUse = !std::filesystem::exists(database);
    std::unique_ptr<EmbeddedBackend> backend(new EmbeddedBackend());

    SqliteStoreOptions storeOptions;
    storeOptions.Path = database.string();
    storeOptions.Readers = 2;
    auto opened = SqliteStore::Open(storeOptions);
    if (!opened)
        return Platform::Error{"embedded backend: " + opened.Error().Message};
    backend->_store = std::move(opened).Value();
    backend->_service = std::make_unique<BackendService>(backend->_store);

    if (firstUse) {
        const SeedReport report = BackendSeed::Apply(*backend->_store, seedFolder.string(),
                                                     backend->_service->NowMs() / 1000);
        for (const auto& error : report.Errors)
            Platform::Log::Error("EmbeddedBackend: seed: " + error);
        if (report.Steps.empty()) {
            backend.reset();
            // So the next start seeds again.
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(database.string() + suffix);
            return Platform::Error{"embedded backend: cannot seed from " + seedFolder.string()};
        }
    }

    BackendHttpServerOptions http;
    http.WorkerThreads = 8;  // one game client and its few kept connections
    http.KeepAliveTimeoutSeconds = 2;
    backend->_server = std::make_unique<BackendHttpServer>(*backend->_service, http);
    auto bound = backend->_server->Bind("127.0.0.1", 0);
    if (!bound)
        return Platform::Error{"embedded backend: " + bound.Error().Message};
    backend->_server->Start();
    backend->_url = "http://127.0.0.1:" + std::to_string(bound.Value());
    Platform::Log::Info("EmbeddedBackend: serving " + database.string() + " on " + backend->_url);
    return backend;
}
