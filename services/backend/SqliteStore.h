#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/backend/GroupCommitWriter.h"
#include "services/backend/SqliteReaderPool.h"
#include "services/backend/Store.h"
#include "services/backend/WalCheckpointer.h"

namespace Services::Backend {

struct SqliteStoreOptions {
    std::string Path;            // the database file; created when missing
    std::size_t Readers = 16;    // reader connections beside the one writer
    std::size_t MaxBatch = 512;  // most writes committed together
    /// Test hook called at named points inside write transactions ("balance_change" before each
    /// balance row); throwing from it fails the transaction there.
    std::function<void(const char* point)> FailPoint;
    /// Analytics events are refused (StorageLow) while the database's file system has less
    /// free space than this, so that money and saves can still be written.
    std::int64_t EventDiskReserveBytes = 64 << 20;
    /// Free bytes of the database's file system; statvfs when empty (tests step their own).
    std::function<std::int64_t()> FreeBytes;
};

/// The default Store: one SQLite file in WAL mode, one group-committing writer connection and a
/// pool of readers. Money and receipts are answered only once their commit is synced to disk.
class SqliteStore final : public Store {
public:
    /// Opens the file and brings its schema up to date; an error names the file and the cause.
    static Outcome<std::unique_ptr<SqliteStore>> Open(const SqliteStoreOptions& options);
    ~SqliteStore() override;

    GroupCommitWriter::Stats WriterStats() const { return _writer->GetStats(); }
    /// Writes waiting for the writer's next transaction.
    std::size_t WritesQueued() const { return _writer->Queued(); }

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

private:
    SqliteStore(const SqliteStoreOptions& options, std::unique_ptr<SqliteConnection> writer,
                std::unique_ptr<WalCheckpointer> checkpointer);

    std::int64_t FreeBytes() const;
    template <typename T>
    Outcome<T> Read(const std::function<Outcome<T>(SqliteConnection&)>& read);
    template <typename T>
    Outcome<T> Write(Durability durability,
                     const std::function<Outcome<T>(SqliteConnection&)>& write);
    Outcome<std::map<std::string, std::int64_t>> Apply(SqliteConnection& db, std::int64_t playerId,
                                                       const std::vector<BalanceChange>& changes,
                                                       const LedgerNote& note);

    SqliteStoreOptions _options;
    SqliteReaderPool _readers;
    std::unique_ptr<WalCheckpointer> _checkpointer;  // outlives the writer, which it hooks
    std::unique_ptr<GroupCommitWriter> _writer;
};

}  // namespace Services::Backend
