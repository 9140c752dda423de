#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/backend/ErrorCode.h"
#include "protocol/backend/Messages.h"
#include "services/backend/AddressRateLimiter.h"

namespace Services::Backend {

using Protocol::Backend::Done;
using Protocol::Backend::ErrorReport;
using Protocol::Backend::Outcome;

/// Largest balance and largest single change, far below where int64 arithmetic could overflow.
inline constexpr std::int64_t kMaxBalance = 1'000'000'000'000;

/// A title's settings.
struct TitleRecord {
    std::string TitleId;
    std::string DisplayName;
    bool AllowClientAddCurrency = false;  // debug currency buttons on a development title
    std::string StorePublicKey;           // PEM, verifies store receipts; empty: no store
    std::string StoreCatalogVersion;      // catalogue that store products are matched in
    std::int64_t TicketLifetimeSeconds = 86400;
    std::int64_t MaxUserDataValueBytes = 32 * 1024;
    std::int64_t MaxUserDataTotalBytes = 256 * 1024;  // keys and values of one account
    std::int64_t MaxUserDataKeys = 64;
};

struct CurrencyRecord {
    std::string Code;
    std::string DisplayName;
    std::int64_t InitialDeposit = 0;  // given to every new account
};

enum class Aggregation { Sum, Max, Last };

struct StatisticDefinition {
    std::string Name;
    Aggregation Mode = Aggregation::Sum;
    std::optional<std::int64_t> MaxChange;  // largest |change| of one update
    std::int64_t MinIntervalMs = 0;         // shortest time between two updates
    std::optional<std::int64_t> MinChange;  // smallest change of one update; -MaxChange if none
};

struct StoredStatistic {
    std::int64_t Value = 0;
    std::int64_t UpdatedAtMs = 0;
};

struct SessionRecord {
    std::int64_t PlayerId = 0;
    std::string TitleId;
    std::int64_t ExpiresAt = 0;  // Unix seconds
};

/// What login stores for a new ticket: only its hash.
struct NewSession {
    std::string TicketHash;  // raw digest bytes
    std::int64_t IssuedAt = 0;
    std::int64_t ExpiresAt = 0;
    /// The player's sessions kept, this one included; older ones are dropped first. 0: all.
    std::size_t KeepAtMost = 0;
};

struct LoginRecord {
    std::int64_t PlayerId = 0;
    bool NewlyCreated = false;
};

struct BalanceChange {
    std::string Code;
    std::int64_t Delta = 0;
};

/// Why a balance changed, kept on every ledger row.
struct LedgerNote {
    std::string Reason;  // "initial_deposit", "subtract", "add", "purchase", "receipt", "operator"
    std::string Reference;  // item id, order id, operator note
    std::int64_t At = 0;    // Unix seconds
};

struct LedgerEntry {
    std::int64_t EntryId = 0;
    std::int64_t PlayerId = 0;
    std::string Code;
    std::int64_t Delta = 0;
    std::int64_t BalanceAfter = 0;
    std::string Reason;
    std::string Reference;
    std::int64_t At = 0;
};

struct PlayerRecord {
    std::int64_t PlayerId = 0;
    std::string TitleId;
    std::string CustomId;
    std::int64_t CreatedAt = 0;
    std::int64_t LastLoginAt = 0;
    std::string DisplayName;  // empty until the player sets one
};

/// One player's place on a leaderboard.
struct LeaderboardRow {
    std::int64_t PlayerId = 0;
    std::string DisplayName;  // empty when none was set
    std::int64_t Value = 0;
};

struct UserDataLimits {
    std::int64_t MaxValueBytes = 0;
    std::int64_t MaxTotalBytes = 0;
    std::int64_t MaxKeys = 0;
};

/// One statistic to update: the store reads the current value inside its transaction and
/// Decide answers the new value or refuses.
struct StatisticPlan {
    std::string Name;
    std::function<Outcome<std::int64_t>(const std::optional<StoredStatistic>& current)> Decide;
};

struct StoredEvent {
    std::string Name;
    std::int64_t ClientTimeMs = 0;
    std::string Body;  // JSON text
};

/// What one player may store in analytics events per window; 0: no limit.
struct EventQuota {
    std::int64_t WindowMs = 86'400'000;
    std::int64_t MaxEvents = 0;
    std::int64_t MaxBytes = 0;  // names and bodies
};

/// Everything a seed writes for one title.
struct TitleSeed {
    TitleRecord Title;
    std::vector<CurrencyRecord> Currencies;
    std::map<std::string, std::vector<Protocol::Backend::CatalogItem>> Catalogs;  // by version
    std::vector<StatisticDefinition> Statistics;
    std::map<std::string, std::string> TitleData;
};

/// What the backend keeps. Every call is atomic; every change of a balance writes a ledger row
/// in the same transaction; a balance never goes below zero. Thread-safe. Failures of the
/// storage itself answer Internal and change nothing.
class Store {
public:
    virtual ~Store() = default;

    virtual Outcome<std::optional<TitleRecord>> FindTitle(const std::string& titleId) = 0;
    virtual Outcome<std::vector<TitleRecord>> ListTitles() = 0;
    virtual Outcome<std::vector<CurrencyRecord>> Currencies(const std::string& titleId) = 0;
    virtual Outcome<std::optional<StatisticDefinition>> FindStatistic(const std::string& titleId,
                                                                      const std::string& name) = 0;

    /// Finds the account of the custom id (creating it with the deposits when `create` and none
    /// exists; AccountNotFound otherwise) and stores the session. Custom ids reach the store
    /// hashed (SessionTickets::CustomIdHash), here and in FindPlayer and PlayerRecord.
    virtual Outcome<LoginRecord> Login(const std::string& titleId, const std::string& customId,
                                       bool create, const std::vector<CurrencyRecord>& deposits,
                                       const NewSession& session) = 0;
    virtual Outcome<std::optional<SessionRecord>> FindSession(const std::string& ticketHash) = 0;

    virtual Outcome<std::map<std::string, std::int64_t>> Balances(std::int64_t playerId) = 0;
    /// Applies all changes or none: InsufficientFunds when a balance would go below zero,
    /// BalanceLimit above kMaxBalance. Answers the new balances of the codes changed.
    virtual Outcome<std::map<std::string, std::int64_t>> ChangeBalances(
        std::int64_t playerId, const std::vector<BalanceChange>& changes,
        const LedgerNote& note) = 0;
    virtual Outcome<std::vector<LedgerEntry>> Ledger(std::int64_t playerId, std::size_t limit) = 0;

    /// Values of the keys that exist; every key when `keys` is empty.
    virtual Outcome<std::map<std::string, std::string>> UserData(
        std::int64_t playerId, const std::vector<std::string>& keys) = 0;
    /// Sets the keys given, leaves the others; UserDataTooLarge past the limits.
    virtual Outcome<Done> UpdateUserData(std::int64_t playerId,
                                         const std::map<std::string, std::string>& data,
                                         const UserDataLimits& limits, std::int64_t at) = 0;

    /// Installs the key that verifies a title's store receipts (PEM; the caller has checked it).
    virtual Outcome<Done> SetStorePublicKey(const std::string& titleId, const std::string& pem) = 0;

    virtual Outcome<std::map<std::string, std::string>> TitleData(
        const std::string& titleId, const std::vector<std::string>& keys) = 0;
    virtual Outcome<Done> SetTitleData(const std::string& titleId, const std::string& key,
                                       const std::string& value, std::int64_t at) = 0;

    /// The items of a catalogue version in catalogue order; nullopt when the version is unknown.
    virtual Outcome<std::optional<std::vector<Protocol::Backend::CatalogItem>>> CatalogItems(
        const std::string& titleId, const std::string& version) = 0;

    /// Updates all statistics or none, each decided against its current value.
    virtual Outcome<std::vector<Protocol::Backend::StatisticValue>> UpdateStatistics(
        std::int64_t playerId, const std::vector<StatisticPlan>& plans, std::int64_t atMs) = 0;
    virtual Outcome<std::map<std::string, StoredStatistic>> Statistics(std::int64_t playerId) = 0;
    /// At most `count` players of the title holding a value of the statistic: highest value
    /// first, equal values by player id (the older account first). Bots are left out.
    virtual Outcome<std::vector<LeaderboardRow>> Leaderboard(const std::string& titleId,
                                                             const std::string& statistic,
                                                             std::size_t count) = 0;
    /// Marks the account as a bot's, or a player's again. A bot only stays off the leaderboards.
    virtual Outcome<Done> SetBot(std::int64_t playerId, bool bot) = 0;
    /// Stores the player's display name as given; the caller has checked it.
    virtual Outcome<Done> SetDisplayName(std::int64_t playerId, const std::string& name) = 0;

    /// Grants `draft.Granted` once per (store, order id), whatever the title: fills the
    /// balances, stores and answers the result. The same order of the same player answers the
    /// stored result and grants nothing; of another player, ReceiptOfOtherPlayer. Order ids
    /// compare byte for byte.
    virtual Outcome<Protocol::Backend::GrantResponse> RedeemReceipt(
        const std::string& titleId, const std::string& storeId, std::int64_t playerId,
        const std::string& productId, const Protocol::Backend::GrantResponse& draft,
        std::int64_t at) = 0;

    /// Stores the events, all or none, within the player's quota: EventQuotaExceeded (with
    /// RetryAfterSeconds) past it. A store may refuse analytics with StorageLow to keep its
    /// disk for money and saves.
    virtual Outcome<Done> WriteEvents(const std::string& titleId, std::int64_t playerId,
                                      const std::vector<StoredEvent>& events, std::int64_t atMs,
                                      const EventQuota& quota) = 0;
    virtual Outcome<std::int64_t> CountEvents(const std::string& titleId) = 0;

    /// Writes a title's seed in one transaction: settings, currencies, statistics and title
    /// data are set (replacing what was there under the same names), each catalogue version
    /// given is replaced whole. Accounts are not touched. Running it twice changes nothing more.
    virtual Outcome<Done> Seed(const TitleSeed& seed, std::int64_t at) = 0;

    virtual Outcome<std::vector<PlayerRecord>> ListPlayers(const std::string& titleId,
                                                           std::size_t limit,
                                                           std::size_t offset) = 0;
    virtual Outcome<std::optional<PlayerRecord>> FindPlayer(const std::string& titleId,
                                                            const std::string& customId) = 0;
    virtual Outcome<std::optional<PlayerRecord>> FindPlayerById(std::int64_t playerId) = 0;

    /// A limit per client address named `name` ("logins", "accounts"): `perMinute` tokens a
    /// minute up to `burst`; 0 limits nothing. This one counts in this process, which suits a
    /// store that one process serves; a store that several share counts where all of them see.
    virtual std::unique_ptr<RateLimiter> MakeRateLimiter(const std::string& name, double perMinute,
                                                         double burst) {
        (void)name;
        return std::make_unique<AddressRateLimiter>(perMinute, burst);
    }
};

}  // namespace Services::Backend
