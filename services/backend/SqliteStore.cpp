/*
 * Keeps titles, players, sessions, money, statistics, receipts and events in one SQLite file.
 * Selects go through Read, which leases a connection from the reader pool; changes go through
 * Write, which hands a callback and a durability to the one group commit writer. The callback
 * answers with an Outcome, and a refusal in it is passed to the writer as false. Balances and
 * their ledger chains change in Apply, which runs inside a write callback so that the money moves
 * together with the account or receipt it belongs to. Open has to migrate the file before the
 * first Read.
 */
#include "services/backend/SqliteStore.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <queue>

#include "protocol/backend/MessagesJson.h"
#include "services/backend/SchemaMigrations.h"
#include "services/backend/ServerLog.h"

namespace Services::Backend {

using Protocol::Backend::CatalogItem;
using Protocol::Backend::CurrencyAmount;
using Protocol::Backend::ErrorCode;
using Protocol::Backend::GrantResponse;
using Protocol::Backend::MakeError;
using Protocol::Backend::StatisticValue;

namespace {

// These names are the ones the CHECK on statistic_definitions.aggregation admits, and
// AggregationFrom reads them back. A new mode needs both functions and a migration step that
// widens the CHECK.
const char* AggregationName(Aggregation mode) {
    switch (mode) {
        case Aggregation::Sum:
            return "sum";
        case Aggregation::Max:
            return "max";
        case Aggregation::Last:
            return "last";
    }
    return "sum";
}

Aggregation AggregationFrom(const std::string& name) {
    if (name == "max")
        return Aggregation::Max;
    if (name == "last")
        return Aggregation::Last;
    // Any name other than the two above counts as a sum, the same fallback AggregationName uses
    // for a value its cases do not cover.
    return Aggregation::Sum;
}

// Columns are read by position, so the selects in FindTitle and ListTitles must list these nine
// columns in this order. SQLite converts types on reading, so a shifted column would give wrong
// values rather than an error.
TitleRecord ReadTitle(const SqliteStatement& row) {
    TitleRecord title;
    title.TitleId = row.Text(0);
    title.DisplayName = row.Text(1);
    title.AllowClientAddCurrency = row.Int(2) != 0;
    title.StorePublicKey = row.Text(3);
    title.StoreCatalogVersion = row.Text(4);
    title.TicketLifetimeSeconds = row.Int(5);
    title.MaxUserDataValueBytes = row.Int(6);
    title.MaxUserDataTotalBytes = row.Int(7);
    title.MaxUserDataKeys = row.Int(8);
    return title;
}

// Shares its column order with the selects of ListPlayers, FindPlayer and FindPlayerById:
// player_id, title_id, custom_id, created_at, last_login_at, display_name. Change all of them
// together.
PlayerRecord ReadPlayer(const SqliteStatement& row) {
    return PlayerRecord{row.Int(0), row.Text(1), row.Text(2), row.Int(3), row.Int(4), row.Text(5)};
}

// Dates the migration steps in Open. The other methods take their time from the caller, so one
// request can use a single moment throughout.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The key-value rows of one owner (a player or a title): all of them when `keys` is empty,
// else those of `keys` that exist, read in one snapshot.
template <typename Owner>
std::map<std::string, std::string> ReadKeyValues(SqliteConnection& db, const char* selectAll,
                                                 const char* selectOne, const Owner& owner,
                                                 const std::vector<std::string>& keys) {
    std::map<std::string, std::string> data;
    if (keys.empty()) {
        auto select = db.Prepare(selectAll);
        // The type of Owner picks the Bind overload: a player id goes in as an integer, a title id
        // as text.
        select.Bind(1, owner);
        while (select.Step())
            data[select.Text(0)] = select.Text(1);
        return data;
    }
    // Each key is a select of its own, so without the transaction a commit between two of them
    // could mix old and new values. The single select above sees one state by itself.
    SqliteReadTransaction snapshot(db);
    for (const auto& key : keys) {
        // Declared inside the loop so that its destructor resets the cached statement before the
        // next pass prepares the same text.
        auto select = db.Prepare(selectOne);
        select.Bind(1, owner).Bind(2, key);
        if (select.Step())
            data[key] = select.Text(0);
    }
    return data;
}

}  // namespace

Outcome<std::unique_ptr<SqliteStore>> SqliteStore::Open(const SqliteStoreOptions& options) {
    try {
        auto writer = std::make_unique<SqliteConnection>(options.Path, true);
        // Migration comes before any reader: the pool opens the file without the create flag, and
        // the selects name columns that later steps add, such as players.display_name and
        // players.is_bot.
        SchemaMigrations::Migrate(*writer, NowSeconds());
        auto checkpointer = std::make_unique<WalCheckpointer>(options.Path);
        checkpointer->Attach(*writer);
        return std::unique_ptr<SqliteStore>(
            new SqliteStore(options, std::move(writer), std::move(checkpointer)));
    } catch (const std::exception& e) {
        // Whatever was already built is released by its unique_ptr on the way here, so a failed
        // open leaves no connection behind.
        return MakeError(ErrorCode::Internal,
                         "cannot open store " + options.Path + ": " + e.what());
    }
}

// Expects a writer whose schema is already migrated. Moving the unique_ptr leaves the connection
// at its address, so the object given to Attach in Open is the one the group writer goes on using.
SqliteStore::SqliteStore(const SqliteStoreOptions& options,
                         std::unique_ptr<SqliteConnection> writer,
                         std::unique_ptr<WalCheckpointer> checkpointer)
    : _options(options),
      _readers(options.Path, options.Readers),
      _checkpointer(std::move(checkpointer)),
      _writer(std::make_unique<GroupCommitWriter>(std::move(writer), options.MaxBatch)) {}

SqliteStore::~SqliteStore() = default;

// Runs the callback on a leased connection that goes back to the pool when this returns. A
// callback must not call another reading method of the store: Acquire blocks while every
// connection is lent, so with a limit of one the inner call would wait for the outer one. Anything
// thrown, by Acquire too, becomes an Internal error, while an error Outcome from the callback
// passes through unchanged.
template <typename T>
Outcome<T> SqliteStore::Read(const std::function<Outcome<T>(SqliteConnection&)>& read) {
    try {
        auto lease = _readers.Acquire();
        return read(*lease);
    } catch (const std::exception& e) {
        ServerLog::Error(std::string("SqliteStore: read failed: ") + e.what());
        // The cause goes to the server's log only; clients learn that nothing happened.
        return MakeError(ErrorCode::Internal, "storage failure, nothing was changed");
    }
}

// Hands the callback to the writer and waits for its status. The callback's answer travels in
// `result`, beside the status, so a caller gets its value or refusal only when the writer reports
// Committed.
template <typename T>
Outcome<T> SqliteStore::Write(Durability durability,
                              const std::function<Outcome<T>(SqliteConnection&)>& write) {
    std::optional<Outcome<T>> result;
    const auto status = _writer->Run(durability, [&](SqliteConnection& db) {
        // emplace replaces an earlier answer, so if the callback is run again the last run counts.
        // The returned bool tells the writer whether this task's changes are wanted.
        result.emplace(write(db));
        return result->Ok();
    });
    // `result` is still empty when the callback never ran or threw, so it has to be tested before
    // it is read below.
    if (!status.Committed || !result) {
        ServerLog::Error("SqliteStore: write failed: " + status.Error);
        return MakeError(ErrorCode::Internal, "storage failure, nothing was changed");
    }
    return std::move(*result);
}

// Applies the changes in order, each building on the one before. With a balance of 100, changes of
// -30 and +50 in one currency write ledger rows with balances 70 and 120, the second pointing to
// the first. A refusal can come after earlier changes were already written, so callers must return
// the error from their write callback and never go on to commit. The map returned holds the
// currencies named in `changes`, not the player's whole purse.
Outcome<std::map<std::string, std::int64_t>> SqliteStore::Apply(
    SqliteConnection& db, std::int64_t playerId, const std::vector<BalanceChange>& changes,
    const LedgerNote& note) {
    std::map<std::string, std::int64_t> after;
    std::map<std::string, std::optional<std::int64_t>> newest;  // each currency's chain head
    for (const auto& change : changes) {
        // The hook runs before any statement of this change, so a throw in the second change finds
        // the first already written in the open transaction.
        if (_options.FailPoint)
            _options.FailPoint("balance_change");
        // The row is read once per currency; later changes to it use the running values in the two
        // maps. The select is also reset at the end of this block, before the row is written.
        if (!after.contains(change.Code)) {
            auto select = db.Prepare(
                "SELECT amount, last_entry_id FROM balances WHERE player_id = ? AND currency = ?");
            select.Bind(1, playerId).Bind(2, change.Code);
            const bool found = select.Step();
            // A player without a row for this currency holds 0, and the upsert below creates the
            // row.
            after[change.Code] = found ? select.Int(0) : 0;
            // last_entry_id is NULL while the currency has no ledger entry, for instance after an
            // initial deposit of 0. The test matters because Int would read NULL as entry 0.
            newest[change.Code] =
                found && !select.IsNull(1) ? std::optional(select.Int(1)) : std::nullopt;
        }
        const std::int64_t current = after[change.Code];
        // A reference into the map, so the assignment after the ledger insert is what the next
        // change to this currency sees. References into a std::map survive later insertions.
        std::optional<std::int64_t>& head = newest[change.Code];
        // Checked before adding. With the stored balance between 0 and kMaxBalance, the sum then
        // stays between -kMaxBalance and twice kMaxBalance, and negating the change for the
        // message below cannot overflow either.
        if (change.Delta < -kMaxBalance || change.Delta > kMaxBalance)
            return MakeError(ErrorCode::InvalidAmount, "change of " + std::to_string(change.Delta));
        const std::int64_t next = current + change.Delta;
        // A balance may reach exactly 0 but not less. With 30 held, a change of -50 gives -20 and
        // is refused as balance 30, asked 50.
        if (next < 0) {
            return MakeError(ErrorCode::InsufficientFunds,
                             change.Code + " balance " + std::to_string(current) + ", asked " +
                                 std::to_string(-change.Delta));
        }
        if (next > kMaxBalance) {
            return MakeError(ErrorCode::BalanceLimit,
                             change.Code + " balance " + std::to_string(current) +
                                 " cannot grow by " + std::to_string(change.Delta));
        }
        // A change of 0 leaves no ledger row, yet the balance row is still written. That way a
        // currency with no initial deposit shows up in Balances with 0 instead of being absent.
        if (change.Delta != 0) {
            db.Prepare(
                  "INSERT INTO ledger (player_id, currency, delta, balance_after, reason, "
                  "reference, created_at, previous_entry_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                .Bind(1, playerId)
                .Bind(2, change.Code)
                .Bind(3, change.Delta)
                .Bind(4, next)
                .Bind(5, note.Reason)
                .Bind(6, note.Reference)
                .Bind(7, note.At)
                .Bind(8, head)
                .Run();
            // Must directly follow the insert, since a later insert into a rowid table would move
            // the id. The new entry keeps the old head as previous_entry_id, or NULL as the first
            // of its chain, and becomes the head itself.
            head = db.LastInsertId();
        }
        // Amount and chain head are stored in the same row and statement, so the balance and the
        // entry that explains it stay in step. Ledger starts its walk from this last_entry_id.
        db.Prepare(
              "INSERT INTO balances (player_id, currency, amount, last_entry_id) "
              "VALUES (?, ?, ?, ?) ON CONFLICT (player_id, currency) "
              "DO UPDATE SET amount = excluded.amount, last_entry_id = excluded.last_entry_id")
            .Bind(1, playerId)
            .Bind(2, change.Code)
            .Bind(3, next)
            .Bind(4, head)
            .Run();
        after[change.Code] = next;
    }
    return after;
}

// An unknown title is a successful Outcome with an empty optional; an error here means the storage
// failed. The other Find methods answer the same way.
Outcome<std::optional<TitleRecord>> SqliteStore::FindTitle(const std::string& titleId) {
    return Read<std::optional<TitleRecord>>(
        [&](SqliteConnection& db) -> Outcome<std::optional<TitleRecord>> {
            auto select = db.Prepare(
                "SELECT title_id, display_name, allow_client_add_currency, store_public_key, "
                "store_catalog_version, ticket_lifetime_seconds, max_user_data_value_bytes, "
                "max_user_data_total_bytes, max_user_data_keys FROM titles WHERE title_id = ?");
            select.Bind(1, titleId);
            if (!select.Step())
                return std::optional<TitleRecord>{};
            return std::optional<TitleRecord>(ReadTitle(select));
        });
}

Outcome<std::vector<TitleRecord>> SqliteStore::ListTitles() {
    return Read<std::vector<TitleRecord>>(
        [&](SqliteConnection& db) -> Outcome<std::vector<TitleRecord>> {
            std::vector<TitleRecord> titles;
            auto select = db.Prepare(
                "SELECT title_id, display_name, allow_client_add_currency, store_public_key, "
                "store_catalog_version, ticket_lifetime_seconds, max_user_data_value_bytes, "
                "max_user_data_total_bytes, max_user_data_keys FROM titles ORDER BY title_id");
            while (select.Step())
                titles.push_back(ReadTitle(select));
            return titles;
        });
}

// An unknown title and a title without currencies both give an empty list.
Outcome<std::vector<CurrencyRecord>> SqliteStore::Currencies(const std::string& titleId) {
    return Read<std::vector<CurrencyRecord>>(
        [&](SqliteConnection& db) -> Outcome<std::vector<CurrencyRecord>> {
            std::vector<CurrencyRecord> currencies;
            auto select = db.Prepare(
                "SELECT code, display_name, initial_deposit FROM currencies WHERE title_id = ? "
                "ORDER BY code");
            select.Bind(1, titleId);
            while (select.Step())
                currencies.push_back({select.Text(0), select.Text(1), select.Int(2)});
            return currencies;
        });
}

Outcome<std::optional<StatisticDefinition>> SqliteStore::FindStatistic(const std::string& titleId,
                                                                       const std::string& name) {
    using R = std::optional<StatisticDefinition>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        auto select = db.Prepare(
            "SELECT name, aggregation, max_change, min_interval_ms, min_change FROM "
            "statistic_definitions WHERE title_id = ? AND name = ?");
        select.Bind(1, titleId).Bind(2, name);
        if (!select.Step())
            return R{};
        StatisticDefinition definition;
        definition.Name = select.Text(0);
        definition.Mode = AggregationFrom(select.Text(1));
        // NULL means no limit and leaves the field untouched. Read without the test it would
        // become 0, which is a limit of its own. min_change below works the same way.
        if (!select.IsNull(2))
            definition.MaxChange = select.Int(2);
        definition.MinIntervalMs = select.Int(3);
        if (!select.IsNull(4))
            definition.MinChange = select.Int(4);
        return R(definition);
    });
}

// customId must be in the form SessionTickets::CustomIdHash gives, because that is what
// players.custom_id holds since the fourth migration step. The account, its first deposits and the
// session are written in one callback, so a login never leaves an account without its money.
Outcome<LoginRecord> SqliteStore::Login(const std::string& titleId, const std::string& customId,
                                        bool create, const std::vector<CurrencyRecord>& deposits,
                                        const NewSession& session) {
    // A new account gets money, so its transaction must be synced; an existing one only gets a
    // session. Accounts are never deleted, so "exists" seen here stays true.
    auto existing = FindPlayer(titleId, customId);
    if (!existing)
        return existing.Error();
    // The lookup above ran on a reader and may be out of date by now, but only in one direction:
    // an account reported missing may exist meanwhile. That costs a full sync that was not needed
    // and never skips one that was.
    const Durability durability = existing.Value() ? Durability::Normal : Durability::Full;
    return Write<LoginRecord>(durability, [&](SqliteConnection& db) -> Outcome<LoginRecord> {
        LoginRecord record;
        {
            // Looked up again inside the write, because another login may have created the account
            // since FindPlayer. Inserting on the old answer would break UNIQUE (title_id,
            // custom_id) and fail the login.
            auto select =
                db.Prepare("SELECT player_id FROM players WHERE title_id = ? AND custom_id = ?");
            select.Bind(1, titleId).Bind(2, customId);
            if (select.Step())
                record.PlayerId = select.Int(0);
        }
        // 0 stands for no row found; SQLite numbers new rows from 1.
        if (record.PlayerId == 0) {
            if (!create)
                return MakeError(ErrorCode::AccountNotFound,
                                 "no account for this custom identifier");
            db.Prepare(
                  "INSERT INTO players (title_id, custom_id, created_at, last_login_at) VALUES (?, "
                  "?, ?, ?)")
                .Bind(1, titleId)
                .Bind(2, customId)
                .Bind(3, session.IssuedAt)
                .Bind(4, session.IssuedAt)
                .Run();
            // Taken before Apply, whose ledger inserts move the connection's last insert id.
            record.PlayerId = db.LastInsertId();
            record.NewlyCreated = true;
            // Deposits of 0 are included on purpose: Apply turns them into balance rows without a
            // ledger entry.
            std::vector<BalanceChange> changes;
            for (const auto& currency : deposits)
                changes.push_back({currency.Code, currency.InitialDeposit});
            auto applied =
                Apply(db, record.PlayerId, changes, {"initial_deposit", "", session.IssuedAt});
            if (!applied)
                return applied.Error();
        } else {
            db.Prepare("UPDATE players SET last_login_at = ? WHERE player_id = ?")
                .Bind(1, session.IssuedAt)
                .Bind(2, record.PlayerId)
                .Run();
            // A cap of 0 means no cap, so only sessions that have run out are removed. One that
            // expires exactly at IssuedAt counts as expired.
            if (session.KeepAtMost == 0)  // else the cap's delete below takes them too
                db.Prepare("DELETE FROM sessions WHERE player_id = ? AND expires_at <= ?")
                    .Bind(1, record.PlayerId)
                    .Bind(2, session.IssuedAt)
                    .Run();
        }
        db.Prepare(
              "INSERT INTO sessions (ticket_hash, player_id, title_id, issued_at, expires_at) "
              "VALUES (?, ?, ?, ?, ?)")
            .BindBlob(1, session.TicketHash.data(), session.TicketHash.size())
            .Bind(2, record.PlayerId)
            .Bind(3, titleId)
            .Bind(4, session.IssuedAt)
            .Bind(5, session.ExpiresAt)
            .Run();
        // A new account has just the session inserted above, so there is nothing to trim. The new
        // session is left out of the count, hence the offset of KeepAtMost - 1. With a cap of 3
        // and others expiring at 40, 30, 20 and 10, offset 2 finds 20; 20 and 10 go, while 40, 30
        // and the new one stay. With too few others the inner select gives no row, the comparison
        // is NULL, and only expired sessions are deleted.
        if (session.KeepAtMost > 0 && !record.NewlyCreated) {
            // The expired, and the oldest past the cap, those nearest their expiry: from the first
            // session too many, walked to from the newest along sessions_by_player_age, down.
            // Expired ones rank below every live one, so they never take a live one's place. One
            // statement, no sort, no temporary table.
            db.Prepare(
                  "DELETE FROM sessions WHERE player_id = ?1 AND ticket_hash != ?2 "
                  "AND (expires_at <= ?4 OR (expires_at, issued_at, ticket_hash) <= ("
                  "SELECT expires_at, issued_at, ticket_hash FROM sessions "
                  "WHERE player_id = ?1 AND ticket_hash != ?2 "
                  "ORDER BY expires_at DESC, issued_at DESC, ticket_hash DESC LIMIT 1 OFFSET ?3))")
                .Bind(1, record.PlayerId)
                .BindBlob(2, session.TicketHash.data(), session.TicketHash.size())
                .Bind(3, static_cast<std::int64_t>(session.KeepAtMost - 1))
                .Bind(4, session.IssuedAt)
                .Run();
        }
        return record;
    });
}

// Expiry is not tested here. A session past its end is still found until a later login of the
// player removes it, so the caller has to compare the returned expiry with its own clock.
Outcome<std::optional<SessionRecord>> SqliteStore::FindSession(const std::string& ticketHash) {
    using R = std::optional<SessionRecord>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        auto select = db.Prepare(
            "SELECT player_id, title_id, expires_at FROM sessions WHERE ticket_hash = ?");
        // Bound as a blob because ticket_hash is stored as raw digest bytes; SQLite never finds a
        // text value equal to a blob.
        select.BindBlob(1, ticketHash.data(), ticketHash.size());
        if (!select.Step())
            return R{};
        return R(SessionRecord{select.Int(0), select.Text(1), select.Int(2)});
    });
}

Outcome<std::map<std::string, std::int64_t>> SqliteStore::Balances(std::int64_t playerId) {
    using R = std::map<std::string, std::int64_t>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        R balances;
        auto select = db.Prepare("SELECT currency, amount FROM balances WHERE player_id = ?");
        select.Bind(1, playerId);
        while (select.Step())
            balances[select.Text(0)] = select.Int(1);
        return balances;
    });
}

// Full durability, as for every write here that can move money. Either all changes are kept or the
// first refusal is returned, and the answer lists only the currencies named in `changes`.
Outcome<std::map<std::string, std::int64_t>> SqliteStore::ChangeBalances(
    std::int64_t playerId, const std::vector<BalanceChange>& changes, const LedgerNote& note) {
    using R = std::map<std::string, std::int64_t>;
    return Write<R>(Durability::Full,
                    [&](SqliteConnection& db) { return Apply(db, playerId, changes, note); });
}

Outcome<std::vector<LedgerEntry>> SqliteStore::Ledger(std::int64_t playerId, std::size_t limit) {
    using R = std::vector<LedgerEntry>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        // The heads and each entry come from separate selects; the transaction lets them all see
        // the same state of the file.
        SqliteReadTransaction snapshot(db);
        // The newest entry of every currency's chain; the newest of those is the next answer.
        std::priority_queue<std::int64_t> next;
        {
            auto heads = db.Prepare(
                "SELECT last_entry_id FROM balances "
                "WHERE player_id = ? AND last_entry_id IS NOT NULL");
            heads.Bind(1, playerId);
            while (heads.Step())
                next.push(heads.Int(0));
        }
        R entries;
        // Merges the chains by always taking the largest id. With one currency's chain 9, 5, 1,
        // another's 8, 2 and a limit of 4, the queue starts as 9 and 8; taking 9 adds 5, taking 8
        // adds 2, and the answer is 9, 8, 5, 2. This relies on each entry pointing to a smaller
        // id, as Apply's inserts do. Memory and lookups depend on the limit and the number of
        // currencies, not on the length of the history.
        while (entries.size() < limit && !next.empty()) {
            const std::int64_t id = next.top();
            next.pop();
            auto select = db.Prepare(
                "SELECT entry_id, player_id, currency, delta, balance_after, reason, reference, "
                "created_at, previous_entry_id FROM ledger WHERE entry_id = ?");
            select.Bind(1, id);
            // A gap in the chain is an error, not the end of it: stopping here would pass a
            // shortened history off as complete. Read logs the message and answers Internal.
            if (!select.Step())
                throw SqliteError(SQLITE_CORRUPT, "ledger entry " + std::to_string(id) +
                                                      " of player " + std::to_string(playerId) +
                                                      " is missing");
            entries.push_back({select.Int(0), select.Int(1), select.Text(2), select.Int(3),
                               select.Int(4), select.Text(5), select.Text(6), select.Int(7)});
            // NULL marks the currency's first entry; its chain then drops out of the merge.
            if (!select.IsNull(8))
                next.push(select.Int(8));
        }
        return entries;
    });
}

// Requested keys that do not exist are simply absent from the answer, and an empty list of keys
// asks for everything.
Outcome<std::map<std::string, std::string>> SqliteStore::UserData(
    std::int64_t playerId, const std::vector<std::string>& keys) {
    using R = std::map<std::string, std::string>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        return ReadKeyValues(db, "SELECT key, value FROM user_data WHERE player_id = ?",
                             "SELECT value FROM user_data WHERE player_id = ? AND key = ?",
                             playerId, keys);
    });
}

Outcome<Done> SqliteStore::UpdateUserData(std::int64_t playerId,
                                          const std::map<std::string, std::string>& data,
                                          const UserDataLimits& limits, std::int64_t at) {
    // The values are written first and the account is measured afterwards, so replaced values
    // count with their new size and no difference has to be worked out. A refusal therefore
    // depends on the writer undoing a task that answers false.
    return Write<Done>(Durability::Normal, [&](SqliteConnection& db) -> Outcome<Done> {
        for (const auto& [key, value] : data) {
            db.Prepare(
                  "INSERT INTO user_data (player_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
                  "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, "
                  "updated_at = excluded.updated_at")
                .Bind(1, playerId)
                .Bind(2, key)
                .Bind(3, value)
                .Bind(4, at)
                .Run();
        }
        // length() of text counts characters; the cast to BLOB makes it count bytes, so a two-byte
        // letter counts as 2. COALESCE turns the NULL sum of an account without rows into 0.
        auto totals = db.Prepare(
            "SELECT COUNT(*), COALESCE(SUM(length(CAST(key AS BLOB)) + length(CAST(value AS "
            "BLOB))), 0) "
            "FROM user_data WHERE player_id = ?");
        totals.Bind(1, playerId);
        // An aggregate without GROUP BY gives exactly one row, even for no data, so the answer of
        // Step needs no test.
        totals.Step();
        const std::int64_t count = totals.Int(0);
        const std::int64_t bytes = totals.Int(1);
        // The limit itself is allowed. With a limit of 3 and keys a, b and c stored, writing b
        // again gives 3 and passes, while adding d gives 4 and refuses the whole update, including
        // any other key in it.
        if (count > limits.MaxKeys) {
            return MakeError(ErrorCode::UserDataTooLarge,
                             "the account would hold " + std::to_string(count) + " keys, limit " +
                                 std::to_string(limits.MaxKeys));
        }
        if (bytes > limits.MaxTotalBytes) {
            return MakeError(ErrorCode::UserDataTooLarge,
                             "the account would hold " + std::to_string(bytes) + " bytes, limit " +
                                 std::to_string(limits.MaxTotalBytes));
        }
        return Done{};
    });
}

Outcome<std::map<std::string, std::string>> SqliteStore::TitleData(
    const std::string& titleId, const std::vector<std::string>& keys) {
    using R = std::map<std::string, std::string>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        return ReadKeyValues(db, "SELECT key, value FROM title_data WHERE title_id = ?",
                             "SELECT value FROM title_data WHERE title_id = ? AND key = ?", titleId,
                             keys);
    });
}

Outcome<Done> SqliteStore::SetTitleData(const std::string& titleId, const std::string& key,
                                        const std::string& value, std::int64_t at) {
    return Write<Done>(Durability::Full, [&](SqliteConnection& db) -> Outcome<Done> {
        // Asked first so that an unknown title gets its own error. Left to the foreign key, the
        // insert would fail and the caller would see only a storage failure.
        auto title = db.Prepare("SELECT 1 FROM titles WHERE title_id = ?");
        title.Bind(1, titleId);
        if (!title.Step())
            return MakeError(ErrorCode::UnknownTitle, titleId);
        // The WHERE clause skips the update when the value is the same, so updated_at tells when
        // the content last changed, not when it was last sent.
        db.Prepare(
              "INSERT INTO title_data (title_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (title_id, key) DO UPDATE SET value = excluded.value, "
              "updated_at = excluded.updated_at WHERE value IS NOT excluded.value")
            .Bind(1, titleId)
            .Bind(2, key)
            .Bind(3, value)
            .Bind(4, at)
            .Run();
        return Done{};
    });
}

Outcome<std::optional<std::vector<CatalogItem>>> SqliteStore::CatalogItems(
    const std::string& titleId, const std::string& version) {
    using R = std::optional<std::vector<CatalogItem>>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        // Items and amounts are two selects, and Seed replaces a catalog by deleting and inserting
        // again. The snapshot keeps the items of one seeding from being joined with the amounts of
        // another.
        SqliteReadTransaction snapshot(db);
        std::vector<CatalogItem> items;
        std::map<std::string, std::size_t> index;
        {
            auto select = db.Prepare(
                "SELECT item_id, display_name, consumable FROM catalog_items "
                "WHERE title_id = ? AND catalog_version = ? ORDER BY position, item_id");
            select.Bind(1, titleId).Bind(2, version);
            while (select.Step()) {
                // Remembers each item's place in the list, so the amounts, which arrive sorted by
                // item id, can be attached without disturbing the display order.
                index[select.Text(0)] = items.size();
                items.push_back({select.Text(0), select.Text(1), {}, {}, select.Int(2) != 0});
            }
        }
        // A version without items is indistinguishable from an unknown one; both give the empty
        // optional.
        if (items.empty())
            return R{};
        auto amounts = db.Prepare(
            "SELECT item_id, kind, currency, amount FROM catalog_amounts "
            "WHERE title_id = ? AND catalog_version = ? ORDER BY item_id, kind, position");
        amounts.Bind(1, titleId).Bind(2, version);
        while (amounts.Step()) {
            auto it = index.find(amounts.Text(0));
            if (it == index.end())
                continue;
            auto& item = items[it->second];
            // The CHECK on catalog_amounts.kind admits only price and grant, so whatever is not a
            // price is a bundled currency. Rows arrive by position, which keeps each list in its
            // seeded order.
            CurrencyAmount amount{amounts.Text(2), amounts.Int(3)};
            (amounts.Text(1) == "price" ? item.Prices : item.BundledCurrencies)
                .push_back(std::move(amount));
        }
        return R(std::move(items));
    });
}

Outcome<std::vector<StatisticValue>> SqliteStore::UpdateStatistics(
    std::int64_t playerId, const std::vector<StatisticPlan>& plans, std::int64_t atMs) {
    using R = std::vector<StatisticValue>;
    return Write<R>(Durability::Normal, [&](SqliteConnection& db) -> Outcome<R> {
        R values;
        // Reading, deciding and writing happen inside one write callback, so Decide works on the
        // value that is about to be replaced. A name that occurs twice in `plans` sees the result
        // of its first occurrence.
        for (const auto& plan : plans) {
            std::optional<StoredStatistic> current;
            {
                auto select = db.Prepare(
                    "SELECT value, updated_at_ms FROM player_statistics WHERE player_id = ? AND "
                    "name = ?");
                select.Bind(1, playerId).Bind(2, plan.Name);
                if (select.Step())
                    current = StoredStatistic{select.Int(0), select.Int(1)};
            }
            // Decide gets an empty optional for a statistic the player does not have yet. Its
            // error is returned as it is and ends the whole update, so earlier plans of the same
            // call are not kept on their own.
            auto next = plan.Decide(current);
            if (!next)
                return next.Error();
            // updated_at_ms moves on every accepted update, even if the value stays the same, so
            // the next Decide sees the time of the last accepted call.
            db.Prepare(
                  "INSERT INTO player_statistics (player_id, name, value, updated_at_ms) VALUES "
                  "(?, ?, ?, ?) "
                  "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, "
                  "updated_at_ms = excluded.updated_at_ms")
                .Bind(1, playerId)
                .Bind(2, plan.Name)
                .Bind(3, next.Value())
                .Bind(4, atMs)
                .Run();
            values.push_back({plan.Name, next.Value()});
        }
        return values;
    });
}

Outcome<std::map<std::string, StoredStatistic>> SqliteStore::Statistics(std::int64_t playerId) {
    using R = std::map<std::string, StoredStatistic>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        R values;
        auto select = db.Prepare(
            "SELECT name, value, updated_at_ms FROM player_statistics WHERE player_id = ?");
        select.Bind(1, playerId);
        while (select.Step())
            values[select.Text(0)] = StoredStatistic{select.Int(1), select.Int(2)};
        return values;
    });
}

Outcome<std::vector<LeaderboardRow>> SqliteStore::Leaderboard(const std::string& titleId,
                                                              const std::string& statistic,
                                                              std::size_t count) {
    using R = std::vector<LeaderboardRow>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        R rows;
        // player_statistics carries no title, so the join with players supplies it and also
        // filters out bots. Equal values rank by the lower player id: players 7 and 3 with 50 each
        // appear as 3, then 7. The sort order matches the index player_statistics_by_value;
        // changing one without the other would cost a sort.
        auto select = db.Prepare(
            "SELECT s.player_id, p.display_name, s.value FROM player_statistics s "
            "JOIN players p ON p.player_id = s.player_id "
            "WHERE s.name = ? AND p.title_id = ? AND p.is_bot = 0 "
            "ORDER BY s.value DESC, s.player_id LIMIT ?");
        select.Bind(1, statistic).Bind(2, titleId).Bind(3, static_cast<std::int64_t>(count));
        while (select.Step())
            rows.push_back({select.Int(0), select.Text(1), select.Int(2)});
        return rows;
    });
}

// An id without an account matches no row and still answers Done; SetDisplayName behaves the same
// way.
Outcome<Done> SqliteStore::SetBot(std::int64_t playerId, bool bot) {
    return Write<Done>(Durability::Normal, [&](SqliteConnection& db) -> Outcome<Done> {
        db.Prepare("UPDATE players SET is_bot = ? WHERE player_id = ?")
            .Bind(1, static_cast<std::int64_t>(bot))
            .Bind(2, playerId)
            .Run();
        return Done{};
    });
}

Outcome<Done> SqliteStore::SetDisplayName(std::int64_t playerId, const std::string& name) {
    return Write<Done>(Durability::Normal, [&](SqliteConnection& db) -> Outcome<Done> {
        db.Prepare("UPDATE players SET display_name = ? WHERE player_id = ?")
            .Bind(1, name)
            .Bind(2, playerId)
            .Run();
        return Done{};
    });
}

// Redeems an order once per store. The first call applies the grants and records the receipt in
// the same write, so neither exists without the other. A repeat by the same player gets the
// recorded answer and no second grant, and the product and draft it passes, apart from the order
// id, are ignored.
Outcome<GrantResponse> SqliteStore::RedeemReceipt(const std::string& titleId,
                                                  const std::string& storeId, std::int64_t playerId,
                                                  const std::string& productId,
                                                  const GrantResponse& draft, std::int64_t at) {
    return Write<GrantResponse>(
        Durability::Full, [&](SqliteConnection& db) -> Outcome<GrantResponse> {
            {
                // Looked up inside the write rather than on a reader, so that of two calls for one
                // order the later one sees the earlier one's row. The unique index
                // receipts_by_store enforces the same rule in the file.
                auto select = db.Prepare(
                    "SELECT player_id, result FROM receipts WHERE store_id = ? AND order_id = ?");
                select.Bind(1, storeId).Bind(2, draft.OrderId);
                if (select.Step()) {
                    if (select.Int(0) != playerId)
                        return MakeError(ErrorCode::ReceiptOfOtherPlayer, "order " + draft.OrderId);
                    // The stored JSON is the response of the first redemption, so its balances are
                    // those of that moment, not the current ones.
                    auto original = Protocol::Backend::Parse<GrantResponse>(select.Text(1));
                    if (!original)
                        return MakeError(ErrorCode::Internal, "stored receipt result unreadable");
                    return std::move(original).Value();
                }
            }
            std::vector<BalanceChange> changes;
            for (const auto& grant : draft.Granted)
                changes.push_back({grant.Code, grant.Amount});
            auto balances = Apply(db, playerId, changes, {"receipt", draft.OrderId, at});
            if (!balances)
                return balances.Error();
            // The balances are filled in before the response is serialised, so that a repeat reads
            // back exactly what the first caller received. They cover the granted currencies only.
            GrantResponse result = draft;
            result.Balances = balances.Value();
            db.Prepare(
                  "INSERT INTO receipts (title_id, order_id, player_id, product_id, result, "
                  "created_at, store_id) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)")
                .Bind(1, titleId)
                .Bind(2, draft.OrderId)
                .Bind(3, playerId)
                .Bind(4, productId)
                .Bind(5, Protocol::Backend::ToJson(result).dump())
                .Bind(6, at)
                .Bind(7, storeId)
                .Run();
            return result;
        });
}

Outcome<Done> SqliteStore::WriteEvents(const std::string& titleId, std::int64_t playerId,
                                       const std::vector<StoredEvent>& events, std::int64_t atMs,
                                       const EventQuota& quota) {
    // Tested before the writer is involved, so a full disk turns analytics away at no cost to
    // other writes. Only events are held back by this reserve; the other writes do not check it.
    if (FreeBytes() < _options.EventDiskReserveBytes)
        return MakeError(ErrorCode::StorageLow, "try again later");
    // Counts the bytes of names and bodies; the other columns and SQLite's own overhead are not
    // part of the quota.
    std::int64_t bytes = 0;
    for (const auto& event : events)
        bytes += static_cast<std::int64_t>(event.Name.size() + event.Body.size());
    const auto count = static_cast<std::int64_t>(events.size());
    return Write<Done>(Durability::Normal, [&](SqliteConnection& db) -> Outcome<Done> {
        // These defaults describe a new window that starts now with nothing used. They stay in
        // force when the player has no usage row or the stored window is over.
        std::int64_t windowStart = atMs, usedEvents = 0, usedBytes = 0;
        {
            auto select = db.Prepare(
                "SELECT window_start_ms, events, bytes FROM event_usage WHERE player_id = ?");
            select.Bind(1, playerId);
            // The window is fixed, not sliding. With a start of 5000 and a length of 1000, a call
            // at 5999 still counts towards it and one at 6000 opens a new window.
            if (select.Step() && atMs - select.Int(0) < quota.WindowMs) {
                windowStart = select.Int(0);
                usedEvents = select.Int(1);
                usedBytes = select.Int(2);
            }
        }
        // A limit of 0 switches that check off. The batch is taken or refused as a whole, and
        // reaching the limit exactly is allowed: with 90 of 100 events used, 10 more pass and 11
        // do not.
        if ((quota.MaxEvents > 0 && usedEvents + count > quota.MaxEvents) ||
            (quota.MaxBytes > 0 && usedBytes + bytes > quota.MaxBytes)) {
            auto refused = MakeError(
                ErrorCode::EventQuotaExceeded,
                std::to_string(usedEvents) + " events of " + std::to_string(usedBytes) +
                    " bytes stored in this window, limits " + std::to_string(quota.MaxEvents) +
                    " and " + std::to_string(quota.MaxBytes));
            // Milliseconds are rounded up so the client does not return before the window ends:
            // 1500 left gives 2499 / 1000 = 2 seconds. The lower bound of 1 avoids telling it to
            // retry at once.
            refused.RetryAfterSeconds =
                std::max<std::int64_t>(1, (windowStart + quota.WindowMs - atMs + 999) / 1000);
            return refused;
        }
        // The usage row and the events belong to the same write, so the count cannot drift from
        // what is stored. An expired window is overwritten in place, which keeps one row per
        // player.
        db.Prepare(
              "INSERT INTO event_usage (player_id, window_start_ms, events, bytes) "
              "VALUES (?, ?, ?, ?) ON CONFLICT (player_id) DO UPDATE SET "
              "window_start_ms = excluded.window_start_ms, events = excluded.events, "
              "bytes = excluded.bytes")
            .Bind(1, playerId)
            .Bind(2, windowStart)
            .Bind(3, usedEvents + count)
            .Bind(4, usedBytes + bytes)
            .Run();
        for (const auto& event : events) {
            db.Prepare(
                  "INSERT INTO events (title_id, player_id, name, client_time_ms, body, "
                  "received_at_ms) "
                  "VALUES (?, ?, ?, ?, ?, ?)")
                .Bind(1, titleId)
                .Bind(2, playerId)
                .Bind(3, event.Name)
                .Bind(4, event.ClientTimeMs)
                .Bind(5, event.Body)
                .Bind(6, atMs)
                .Run();
        }
        return Done{};
    });
}

// Replaces the key whatever was there before, unlike Seed, which fills in a key only while the
// title has none.
Outcome<Done> SqliteStore::SetStorePublicKey(const std::string& titleId, const std::string& pem) {
    return Write<Done>(Durability::Full, [&](SqliteConnection& db) -> Outcome<Done> {
        // Without this check an unknown title would pass unnoticed, since an UPDATE that matches
        // no row succeeds.
        auto title = db.Prepare("SELECT 1 FROM titles WHERE title_id = ?");
        title.Bind(1, titleId);
        if (!title.Step())
            return MakeError(ErrorCode::UnknownTitle, titleId);
        db.Prepare("UPDATE titles SET store_public_key = ? WHERE title_id = ?")
            .Bind(1, pem)
            .Bind(2, titleId)
            .Run();
        return Done{};
    });
}

std::int64_t SqliteStore::FreeBytes() const {
    // A function set in the options takes the place of the file system query.
    if (_options.FreeBytes)
        return _options.FreeBytes();
    struct statvfs fs {};
    // A path such as "store.db" has no parent, and statvfs needs an existing path, so the current
    // directory is asked instead.
    const std::string folder = std::filesystem::path(_options.Path).parent_path().string();
    if (statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0)
        return std::numeric_limits<std::int64_t>::max();  // unknown: do not stop analytics
    // f_bavail counts the blocks open to ordinary users, without the part reserved for root, in
    // units of f_frsize: 1000 blocks of 4096 bytes give 4,096,000.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

Outcome<std::int64_t> SqliteStore::CountEvents(const std::string& titleId) {
    return Read<std::int64_t>([&](SqliteConnection& db) -> Outcome<std::int64_t> {
        // The events table has no index on title_id, so the cost of this count grows with the
        // events of all titles.
        auto select = db.Prepare("SELECT COUNT(*) FROM events WHERE title_id = ?");
        select.Bind(1, titleId);
        select.Step();
        return select.Int(0);
    });
}

// Writes a title's whole configuration in one callback and may be run again with the same or a
// changed seed. Currencies, statistics and title data are inserted or updated, and rows the seed
// no longer names stay. Each catalog version the seed names is replaced completely; versions it
// does not name are left alone.
Outcome<Done> SqliteStore::Seed(const TitleSeed& seed, std::int64_t at) {
    return Write<Done>(Durability::Full, [&](SqliteConnection& db) -> Outcome<Done> {
        const auto& t = seed.Title;
        // The title row goes first because the tables filled below refer to it and foreign keys
        // are enforced.
        db.Prepare(
              "INSERT INTO titles (title_id, display_name, allow_client_add_currency, "
              "store_public_key, "
              "store_catalog_version, ticket_lifetime_seconds, max_user_data_value_bytes, "
              "max_user_data_total_bytes, max_user_data_keys) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
              "ON CONFLICT (title_id) DO UPDATE SET display_name = excluded.display_name, "
              "allow_client_add_currency = excluded.allow_client_add_currency, "
              // The store's key is installed by the operator: a seed sets it only where the
              // title has none.
              "store_public_key = CASE WHEN titles.store_public_key = '' THEN "
              "excluded.store_public_key ELSE titles.store_public_key END, "
              "store_catalog_version = excluded.store_catalog_version, "
              "ticket_lifetime_seconds = excluded.ticket_lifetime_seconds, "
              "max_user_data_value_bytes = excluded.max_user_data_value_bytes, "
              "max_user_data_total_bytes = excluded.max_user_data_total_bytes, "
              "max_user_data_keys = excluded.max_user_data_keys")
            .Bind(1, t.TitleId)
            .Bind(2, t.DisplayName)
            .Bind(3, static_cast<std::int64_t>(t.AllowClientAddCurrency))
            .Bind(4, t.StorePublicKey)
            .Bind(5, t.StoreCatalogVersion)
            .Bind(6, t.TicketLifetimeSeconds)
            .Bind(7, t.MaxUserDataValueBytes)
            .Bind(8, t.MaxUserDataTotalBytes)
            .Bind(9, t.MaxUserDataKeys)
            .Run();
        for (const auto& c : seed.Currencies) {
            db.Prepare(
                  "INSERT INTO currencies (title_id, code, display_name, initial_deposit) VALUES "
                  "(?, ?, ?, ?) "
                  "ON CONFLICT (title_id, code) DO UPDATE SET display_name = "
                  "excluded.display_name, "
                  "initial_deposit = excluded.initial_deposit")
                .Bind(1, t.TitleId)
                .Bind(2, c.Code)
                .Bind(3, c.DisplayName)
                .Bind(4, c.InitialDeposit)
                .Run();
        }
        for (const auto& s : seed.Statistics) {
            auto upsert = db.Prepare(
                "INSERT INTO statistic_definitions (title_id, name, aggregation, max_change, "
                "min_interval_ms, min_change) "
                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (title_id, name) DO UPDATE SET "
                "aggregation = excluded.aggregation, max_change = excluded.max_change, "
                "min_interval_ms = excluded.min_interval_ms, min_change = excluded.min_change");
            // A limit that is not set is bound as NULL, which also clears a limit stored by an
            // earlier seed. FindStatistic reads it back as not set.
            upsert.Bind(1, t.TitleId)
                .Bind(2, s.Name)
                .Bind(3, std::string_view(AggregationName(s.Mode)))
                .Bind(4, s.MaxChange)
                .Bind(5, s.MinIntervalMs)
                .Bind(6, s.MinChange)
                .Run();
        }
        // As in SetTitleData, an unchanged value keeps its old updated_at, so running the same
        // seed again does not make the data look new.
        for (const auto& [key, value] : seed.TitleData) {
            db.Prepare(
                  "INSERT INTO title_data (title_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
                  "ON CONFLICT (title_id, key) DO UPDATE SET value = excluded.value, "
                  "updated_at = excluded.updated_at WHERE value IS NOT excluded.value")
                .Bind(1, t.TitleId)
                .Bind(2, key)
                .Bind(3, value)
                .Bind(4, at)
                .Run();
        }
        for (const auto& [version, items] : seed.Catalogs) {
            db.Prepare("DELETE FROM catalog_items WHERE title_id = ? AND catalog_version = ?")
                .Bind(1, t.TitleId)
                .Bind(2, version)
                .Run();
            // Numbers the items from 0 in the order of the seed; CatalogItems sorts by this
            // position, so the order in the seed is the order shown.
            std::int64_t position = 0;
            for (const auto& item : items) {
                db.Prepare(
                      "INSERT INTO catalog_items (title_id, catalog_version, item_id, position, "
                      "display_name, "
                      "consumable) VALUES (?, ?, ?, ?, ?, ?)")
                    .Bind(1, t.TitleId)
                    .Bind(2, version)
                    .Bind(3, item.ItemId)
                    .Bind(4, position++)
                    .Bind(5, item.DisplayName)
                    .Bind(6, static_cast<std::int64_t>(item.Consumable))
                    .Run();
                // Pairs each kind the table admits with its list, so one loop writes both.
                // CatalogItems makes the same split in reverse.
                const std::pair<const char*, const std::vector<CurrencyAmount>*> kinds[] = {
                    {"price", &item.Prices}, {"grant", &item.BundledCurrencies}};
                for (const auto& [kind, amounts] : kinds) {
                    // Positions start again at 0 for each kind. The primary key holds item, kind
                    // and currency, so a currency listed twice among an item's prices fails the
                    // whole seed, while one in both prices and grants is fine.
                    std::int64_t amountPosition = 0;
                    for (const auto& amount : *amounts) {
                        db.Prepare(
                              "INSERT INTO catalog_amounts (title_id, catalog_version, item_id, "
                              "kind, position, "
                              "currency, amount) VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .Bind(1, t.TitleId)
                            .Bind(2, version)
                            .Bind(3, item.ItemId)
                            .Bind(4, std::string_view(kind))
                            .Bind(5, amountPosition++)
                            .Bind(6, amount.Code)
                            .Bind(7, amount.Amount)
                            .Run();
                    }
                }
            }
        }
        return Done{};
    });
}

// Pages by player id, and new accounts normally get higher ids, so they join at the end and do not
// shift earlier pages. SQLite still walks over the skipped rows, so a large offset costs time.
// Bots are listed too.
Outcome<std::vector<PlayerRecord>> SqliteStore::ListPlayers(const std::string& titleId,
                                                            std::size_t limit, std::size_t offset) {
    using R = std::vector<PlayerRecord>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        R players;
        auto select = db.Prepare(
            "SELECT player_id, title_id, custom_id, created_at, last_login_at, display_name FROM "
            "players "
            "WHERE title_id = ? ORDER BY player_id LIMIT ? OFFSET ?");
        select.Bind(1, titleId)
            .Bind(2, static_cast<std::int64_t>(limit))
            .Bind(3, static_cast<std::int64_t>(offset));
        while (select.Step())
            players.push_back(ReadPlayer(select));
        return players;
    });
}

// Compares customId with the stored hash, so it must be hashed already, as for Login. UNIQUE
// (title_id, custom_id) allows one match at most.
Outcome<std::optional<PlayerRecord>> SqliteStore::FindPlayer(const std::string& titleId,
                                                             const std::string& customId) {
    using R = std::optional<PlayerRecord>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        auto select = db.Prepare(
            "SELECT player_id, title_id, custom_id, created_at, last_login_at, display_name FROM "
            "players "
            "WHERE title_id = ? AND custom_id = ?");
        select.Bind(1, titleId).Bind(2, customId);
        if (!select.Step())
            return R{};
        return R(ReadPlayer(select));
    });
}

// The id alone decides, whatever title the player belongs to; a caller bound to one title has to
// compare the TitleId in the record.
Outcome<std::optional<PlayerRecord>> SqliteStore::FindPlayerById(std::int64_t playerId) {
    using R = std::optional<PlayerRecord>;
    return Read<R>([&](SqliteConnection& db) -> Outcome<R> {
        auto select = db.Prepare(
            "SELECT player_id, title_id, custom_id, created_at, last_login_at, display_name FROM "
            "players WHERE player_id = ?");
        select.Bind(1, playerId);
        if (!select.Step())
            return R{};
        return R(ReadPlayer(select));
    });
}

}  // namespace Services::Backend
