/*
 * Runs the backend inside this process: Start opens the database, seeds it where titles are
 * missing and serves it over HTTP on a free loopback port, whose URL it keeps. The store, the
 * service and the HTTP server are built in that order, each on the one before. A step that fails
 * returns an error, and the half-built object is destroyed on the way out. Grant and MarkBot call
 * the service directly instead of going through HTTP, so they need an object that Start has
 * returned.
 */
#include "apps/bumper/EmbeddedBackend.h"

#include <charconv>

#include "base/Log.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/BackendService.h"
#include "services/backend/SqliteStore.h"

using namespace Services::Backend;

// _server is null when Start failed before creating it. Otherwise it is stopped here, before the
// members are destroyed, because it was built on the service and works with it.
EmbeddedBackend::~EmbeddedBackend() {
    if (_server)
        _server->Stop();
}

Platform::Result<std::unique_ptr<EmbeddedBackend>> EmbeddedBackend::Start(
    const std::filesystem::path& database, const std::filesystem::path& seedFolder) {
    std::unique_ptr<EmbeddedBackend> backend(new EmbeddedBackend());

    SqliteStoreOptions storeOptions;
    storeOptions.Path = database.string();
    storeOptions.Readers = 2;
    auto opened = SqliteStore::Open(storeOptions);
    if (!opened)
        return Platform::Error{"embedded backend: " + opened.Error().Message};
    backend->_store = std::move(opened).Value();
    BackendServiceOptions serviceOptions;
    // The sandbox store signs with the development key, and one player on 127.0.0.1 needs no
    // rate limits.
    serviceOptions.AcceptDevelopmentStoreKey = true;
    serviceOptions.LoginsPerMinute = 0;
    serviceOptions.AccountsPerHour = 0;
    backend->_service = std::make_unique<BackendService>(backend->_store, serviceOptions);

    // Seeded whenever a title of the seed is missing, not only when the file is new: a start
    // killed before its seed committed, or a seed that failed on a full disk, leaves a database
    // without titles, and the next start repairs it.
    const SeedReport report = BackendSeed::ApplyIfMissing(*backend->_store, seedFolder.string(),
                                                          backend->_service->NowMs() / 1000);
    // Errors are logged without ending the start by themselves; the two checks below decide
    // whether the database can be used.
    for (const auto& error : report.Errors)
        Platform::Log::Error("EmbeddedBackend: seed: " + error);
    // Gives up early only when the seed reported failure and lists no step at all. A partly
    // applied seed goes on to the check of the titles.
    if (!report.Ok() && report.Steps.empty())
        return Platform::Error{"embedded backend: cannot seed from " + seedFolder.string()};
    // The deciding check: no title of the seed may be missing now, whether it was just written or
    // was there before. A check that itself fails counts as a failed start too.
    auto missing = BackendSeed::MissingTitles(*backend->_store, seedFolder.string());
    if (!missing.Ok() || !missing.Value().empty())
        return Platform::Error{"embedded backend: titles not seeded in " + database.string()};

    BackendHttpServerOptions http;
    http.WorkerThreads = 8;  // one game client and its few kept connections
    http.IoThreads = 2;
    http.KeepAliveTimeoutSeconds = 2;
    backend->_server = std::make_unique<BackendHttpServer>(*backend->_service, http);
    // Port 0 lets the system choose a free port, so several clients can run side by side. Bind
    // returns the chosen number, from which the URL is made, and comes before Start so that a
    // failure can still be returned to the caller.
    auto bound = backend->_server->Bind("127.0.0.1", 0);
    if (!bound)
        return Platform::Error{"embedded backend: " + bound.Error().Message};
    backend->_server->Start();
    backend->_url = "http://127.0.0.1:" + std::to_string(bound.Value());
    Platform::Log::Info("EmbeddedBackend: serving " + database.string() + " on " + backend->_url);
    return backend;
}

Platform::Result<std::int64_t> EmbeddedBackend::Grant(const std::string& titleId,
                                                      const std::string& playerId,
                                                      const std::string& code,
                                                      std::int64_t amount) {
    std::int64_t id = 0;
    // from_chars stops at the first character that is not a digit without calling it an error, so
    // the end is compared as well: "12" gives 12, while "12x" stops after 12 and is refused. An
    // empty id, a number out of range and other malformed text get the same answer.
    const auto [end, error] =
        std::from_chars(playerId.data(), playerId.data() + playerId.size(), id);
    if (playerId.empty() || error != std::errc() || end != playerId.data() + playerId.size())
        return Platform::Error{"no player has signed in"};
    auto balances = _service->OperatorGrant(titleId, id, code, amount, "debug button");
    if (!balances)
        return Platform::Error{balances.Error().Message};
    // The caller gets the balance of this one code out of those returned; a code that is not among
    // them reads as 0, not as an error.
    const auto found = balances.Value().find(code);
    return found == balances.Value().end() ? std::int64_t{0} : found->second;
}

Platform::Result<void> EmbeddedBackend::MarkBot(const std::string& titleId,
                                                const std::string& customId) {
    auto marked = _service->OperatorMarkBot(titleId, customId);
    // Only the message is passed on, so callers deal with Platform::Error and not with the
    // service's own error type.
    if (!marked)
        return Platform::Error{marked.Error().Message};
    return {};
}
