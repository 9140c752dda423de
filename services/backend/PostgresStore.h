#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "services/backend/PostgresConnection.h"
#include "services/backend/Store.h"

namespace Services::Backend {

struct PostgresStoreOptions {
    std::string Url;               // postgresql://… as libpq reads it; may hold a password
    std::size_t Connections = 32;  // most connections this process opens
    /// How long a title's settings and currencies, read once, answer later calls of this process
    /// (a seed made elsewhere shows after at most this long); 0 reads them every time.
    std::chrono::milliseconds SettingsCacheAge{2000};
    /// Test hook called at named points inside write transactions ("balance_change" before each
    /// balance row); throwing from it fails the transaction there.
    std::function<void(const char* point)> FailPoint;
};

/// The Store on a PostgreSQL server that several backend processes share. It keeps nothing
/// another process would need: every answer comes from the database. Each call is one
/// transaction on a pooled connection at READ COMMITTED; read-modify-write calls lock the rows
/// they decide on (the balances, or the player's row for statistics and user data), and the
/// once-only rules are the database's unique keys. Money and receipts commit synchronously;
/// other writes skip waiting for the disk, so a crash of the database server may lose the last
/// few hundred milliseconds of them, never money.
class PostgresStore final : public Store {
public:
    /// Connects, checks the database and brings its schema up to date; an error names the
    /// server (without its password) and the cause.
    static Outcome<std::unique_ptr<PostgresStore>> Open(const PostgresStoreOptions& options);
    ~PostgresStore() override;

    struct Stats {
        std::uint64_t Transactions = 0;  // write transactions committed
        std::uint64_t Retries = 0;       // runs again after a lost race or a lost connection
    };
    Stats GetStats() const { return {_transactions.load(), _retries.load()}; }

    Outcome<std::optional<TitleRecord>> FindTitle(const std::string& titleId) override;
    Outcome<std::vector<TitleRecord>> ListTitles() override;
    Outcome<std::vector<CurrencyRecord>> Currencies(const std::string& titleId) override;
    Outcome<std::optional<StatisticDefinition>> FindStatistic(const std::string& titleId,
                                                              const std::string& name) override;
    Outcome<LoginRecord> Login(const std::string& titleId, const std::string& customId, bool create,
                               const std::vector<CurrencyRecord>& deposits,
                               const NewSession& session) override;
    Outcome<std::optional<SessionRecord>> FindSession(const std::string& ticketHash) override;
    Outcome<std::map<std::string, std::int64_t>> Balances(std::int64_t playerId) override;
    Outcome<std::map<std::string, std::int64_t>> ChangeBalances(
        std::int64_t playerId, const std::vector<BalanceChange>& changes,
        const LedgerNote& note) override;
    Outcome<std::vector<LedgerEntry>> Ledger(std::int64_t playerId, std::size_t limit) override;
    Outcome<std::map<std::string, std::string>> UserData(
        std::int64_t playerId, const std::vector<std::string>& keys) override;
    Outcome<Done> UpdateUserData(std::int64_t playerId,
                                 const std::map<std::string, std::string>& data,
                                 const UserDataLimits& limits, std::int64_t at) override;
    Outcome<std::map<std::string, std::string>> TitleData(
        const std::string& titleId, const std::vector<std::string>& keys) override;
    Outcome<Done> SetTitleData(const std::string& titleId, const std::string& key,
                               const std::string& value, std::int64_t at) override;
    Outcome<std::optional<std::vector<Protocol::Backend::CatalogItem>>> CatalogItems(
        const std::string& titleId, const std::string& version) override;
    Outcome<std::vector<Protocol::Backend::StatisticValue>> UpdateStatistics(
        std::int64_t playerId, const std::vector<StatisticPlan>& plans, std::int64_t atMs) override;
    Outcome<std::map<std::string, StoredStatistic>> Statistics(std::int64_t playerId) override;
    Outcome<std::vector<LeaderboardRow>> Leaderboard(const std::string& titleId,
                                                     const std::string& statistic,
                                                     std::size_t count) override;
    Outcome<Done> SetBot(std::int64_t playerId, bool bot) override;
    Outcome<Done> SetDisplayName(std::int64_t playerId, const std::string& name) override;
    Outcome<Protocol::Backend::GrantResponse> RedeemReceipt(
        const std::string& titleId, const std::string& storeId, std::int64_t playerId,
        const std::string& productId, const Protocol::Backend::GrantResponse& draft,
        std::int64_t at) override;
    /// StorageLow when the database server has no room for the events (their tablespace full).
    /// The backend cannot see that disk; keeping money apart from events is the operator's.
    Outcome<Done> WriteEvents(const std::string& titleId, std::int64_t playerId,
                              const std::vector<StoredEvent>& events, std::int64_t atMs,
                              const EventQuota& quota) override;
    Outcome<std::int64_t> CountEvents(const std::string& titleId) override;
    Outcome<Done> SetStorePublicKey(const std::string& titleId, const std::string& pem) override;
    Outcome<Done> Seed(const TitleSeed& seed, std::int64_t at) override;
    Outcome<std::vector<PlayerRecord>> ListPlayers(const std::string& titleId, std::size_t limit,
                                                   std::size_t offset) override;
    Outcome<std::optional<PlayerRecord>> FindPlayer(const std::string& titleId,
                                                    const std::string& customId) override;
    Outcome<std::optional<PlayerRecord>> FindPlayerById(std::int64_t playerId) override;
    /// Buckets in the database, so that every backend on it counts against one limit.
    std::unique_ptr<RateLimiter> MakeRateLimiter(const std::string& name, double perMinute,
                                                 double burst) override;

private:
    class SharedRateLimiter;

    explicit PostgresStore(const PostgresStoreOptions& options);

    /// How a call runs: one statement on its own, a read-only snapshot, a write transaction, or
    /// one that does not wait for the disk (no money in it).
    enum class Mode { Single, Snapshot, Write, RelaxedWrite };
    template <typename T>
    Outcome<T> Run(Mode mode, const std::function<Outcome<T>(PostgresConnection&)>& work);
    Outcome<std::map<std::string, std::int64_t>> Apply(PostgresConnection& db,
                                                       std::int64_t playerId,
                                                       const std::vector<BalanceChange>& changes,
                                                       const LedgerNote& note);

    /// A title's settings as last read, for SettingsCacheAge.
    struct CachedTitle {
        std::chrono::steady_clock::time_point ReadAt;
        std::optional<TitleRecord> Title;
        std::optional<std::vector<CurrencyRecord>> Currencies;
    };
    template <typename T>
    Outcome<T> Cached(const std::string& titleId, std::optional<T> CachedTitle::*field,
                      const std::function<Outcome<T>()>& read);

    PostgresStoreOptions _options;
    PostgresPool _pool;
    std::mutex _cacheMutex;
    std::map<std::string, CachedTitle> _cache;
    std::atomic<std::uint64_t> _transactions{0};
    std::atomic<std::uint64_t> _retries{0};
};

}  // namespace Services::Backend
