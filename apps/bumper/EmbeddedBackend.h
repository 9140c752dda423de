#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Result.h"

namespace Services::Backend {
class BackendHttpServer;
class BackendService;
class SqliteStore;
}  // namespace Services::Backend

/// The backend inside the client: the same service and HTTP layer an operator runs, on
/// 127.0.0.1 with an ephemeral port, over a SQLite file in the profile's data folder that is
/// seeded from assets/backend on first use.
class EmbeddedBackend {
public:
    ~EmbeddedBackend();

    /// Opens (and on first use seeds) the database and starts serving; the error says why not.
    static Platform::Result<std::unique_ptr<EmbeddedBackend>> Start(
        const std::filesystem::path& database, const std::filesystem::path& seedFolder);
    /// "http://127.0.0.1:PORT".
    const std::string& Url() const { return _url; }
    /// The operator's grant for the client's debug buttons: adds `amount` of the currency to
    /// the player (the backend's id as the login answered it), answering the new balance.
    Platform::Result<std::int64_t> Grant(const std::string& titleId, const std::string& playerId,
                                         const std::string& code, std::int64_t amount);

    /// The operator's mark of a bot's account (by its custom id): it stays off the leaderboard.
    /// Fails until the account has logged in once.
    Platform::Result<void> MarkBot(const std::string& titleId, const std::string& customId);

private:
    EmbeddedBackend() = default;

    std::shared_ptr<Services::Backend::SqliteStore> _store;
    std::unique_ptr<Services::Backend::BackendService> _service;
    std::unique_ptr<Services::Backend::BackendHttpServer> _server;
    std::string _url;
};
