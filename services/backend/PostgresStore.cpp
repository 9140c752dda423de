/*
 * Keeps titles, players, money, sessions, user data, statistics, receipts and events in
 * PostgreSQL. Open checks the server and brings the schema up to date on a connection of its own;
 * from then on database work goes through Run, which leases a pooled connection, opens the
 * transaction a Mode asks for and repeats lost attempts. Balances change in Apply alone, always
 * inside the caller's transaction, so a ledger row, its balance and the login or receipt behind it
 * stand or fall together. Title settings pass through a short-lived cache, which the methods that
 * write those settings clear before and after their transaction. Rate limits live in a table as
 * token buckets, so several processes share one count.
 */
#include "services/backend/PostgresStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

#include "protocol/backend/MessagesJson.h"
#include "services/backend/PostgresSchema.h"
#include "services/backend/ServerLog.h"

namespace Services::Backend {

using Protocol::Backend::CatalogItem;
using Protocol::Backend::CurrencyAmount;
using Protocol::Backend::ErrorCode;
using Protocol::Backend::GrantResponse;
using Protocol::Backend::MakeError;
using Protocol::Backend::StatisticValue;

namespace {

// A lost race or connection is run again this many times before the call fails.
constexpr int kAttempts = 8;
// The SQLSTATE WriteEvents looks for when its insert fails: this one becomes StorageLow, while
// other errors go on to Run.
constexpr const char* kDiskFull = "53100";

// Gives the text Seed stores in statistic_definitions.aggregation. AggregationFrom must know the
// same words: a word it does not know is read back as Sum, so a new mode has to be added to both
// functions.
const char* AggregationName(Aggregation mode) {
    switch (mode) {
        case Aggregation::Sum:
            return "sum";
        case Aggregation::Max:
            return "max";
        case Aggregation::Last:
            return "last";
    }
    // Reached only by a value that is none of the enumerators; it falls back to the same mode as
    // AggregationFrom.
    return "sum";
}

// The way back from AggregationName. Text other than "max" and "last" yields Sum and raises no
// error.
Aggregation AggregationFrom(const std::string& name) {
    if (name == "max")
        return Aggregation::Max;
    if (name == "last")
        return Aggregation::Last;
    return Aggregation::Sum;
}

// ReadTitle picks these columns by number, so their order here and the indexes there must change
// together. The trailing space lets callers append a WHERE or ORDER BY clause directly.
constexpr const char* kTitleColumns =
    "SELECT title_id, display_name, allow_client_add_currency, store_public_key, "
    "store_catalog_version, ticket_lifetime_seconds, max_user_data_value_bytes, "
    "max_user_data_total_bytes, max_user_data_keys FROM titles ";

// Turns one row of a kTitleColumns query into a record; the numbers are positions in that SELECT
// list.
TitleRecord ReadTitle(const PostgresResult& rows, int row) {
    TitleRecord title;
    title.TitleId = rows.Text(row, 0);
    title.DisplayName = rows.Text(row, 1);
    // Flags are kept as integers: Seed casts the bool to 0 or 1, and anything but 0 reads as true.
    title.AllowClientAddCurrency = rows.Int(row, 2) != 0;
    title.StorePublicKey = rows.Text(row, 3);
    title.StoreCatalogVersion = rows.Text(row, 4);
    title.TicketLifetimeSeconds = rows.Int(row, 5);
    title.MaxUserDataValueBytes = rows.Int(row, 6);
    title.MaxUserDataTotalBytes = rows.Int(row, 7);
    title.MaxUserDataKeys = rows.Int(row, 8);
    return title;
}

// Fills the record by position, so the order of kPlayerColumns, of the indexes here and of
// PlayerRecord's members has to agree.
PlayerRecord ReadPlayer(const PostgresResult& rows, int row) {
    return PlayerRecord{rows.Int(row, 0), rows.Text(row, 1), rows.Text(row, 2),
                        rows.Int(row, 3), rows.Int(row, 4),  rows.Text(row, 5)};
}

// Makes a size_t fit for LIMIT and OFFSET, which take signed 64-bit numbers. A caller asking for
// "everything" with the largest size_t gets the largest int64; a bare cast would give -1, which
// PostgreSQL refuses.
std::int64_t Count(std::size_t count) {
    return static_cast<std::int64_t>(
        std::min<std::size_t>(count, std::numeric_limits<std::int64_t>::max()));
}

// Wall-clock time for the migration only. The other methods are handed their time by the caller,
// and the settings cache measures age on the steady clock.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// This write may be lost in a crash of the database server; it never holds money.
void Relaxed(PostgresConnection& db) {
    // LOCAL ends with the transaction, so the pooled connection goes back with its usual setting.
    // Outside a transaction block PostgreSQL ignores the command with a warning, so it has to
    // follow a BEGIN.
    db.Exec("SET LOCAL synchronous_commit = off");
}

// Waits for the other writers of this player's statistics or user data, so checks against the
// current rows hold until this transaction ends.
void LockPlayer(PostgresConnection& db, std::int64_t playerId) {
    // NO KEY UPDATE blocks a second caller of this function but not the weaker KEY SHARE lock that
    // foreign key checks take, so inserts that merely refer to the player need not wait. For an
    // unknown player no row is found, nothing is locked and no error is raised.
    db.Query("SELECT 1 FROM players WHERE player_id = $1 FOR NO KEY UPDATE",
             PostgresParams().Add(playerId));
}

// Expects the key in column 0 and the value in column 1; no rows give an empty map.
std::map<std::string, std::string> KeyValues(const PostgresResult& rows) {
    std::map<std::string, std::string> data;
    for (int i = 0; i < rows.Rows(); ++i)
        data[rows.Text(i, 0)] = rows.Text(i, 1);
    return data;
}

}  // namespace

// Does everything that can refuse a database before a store exists, and turns exceptions from
// these steps into an Internal error. The connection used here is closed before the store and its
// pool are built.
Outcome<std::unique_ptr<PostgresStore>> PostgresStore::Open(const PostgresStoreOptions& options) {
    // Messages name the store by this redacted form, so the URL as configured does not end up in
    // them.
    const std::string where = RedactPostgresUrl(options.Url);
    try {
        PostgresConnection db(options.Url);
        // Text is compared and measured in bytes of UTF-8, as in the SQLite file.
        const auto encoding = db.Query("SHOW server_encoding").Text(0, 0);
        // Checked before Migrate, so a database with another encoding is refused without a table
        // being created in it.
        if (encoding != "UTF8") {
            return MakeError(ErrorCode::Internal, "cannot open store " + where +
                                                      ": the database's encoding is " + encoding +
                                                      ", it must be UTF8");
        }
        // Only logged: the store still opens, since a server may be run this way on purpose.
        if (db.Query("SHOW fsync").Text(0, 0) != "on")
            ServerLog::Info(
                "PostgresStore: the server runs with fsync off: no write survives a "
                "crash of its machine");
        // Runs before the pool exists, so no query of this store meets an older schema. A database
        // newer than the program makes it throw, which ends in the error below.
        PostgresSchema::Migrate(db, NowSeconds());
    } catch (const std::exception& e) {
        return MakeError(ErrorCode::Internal, "cannot open store " + where + ": " + e.what());
    }
    return std::unique_ptr<PostgresStore>(new PostgresStore(options));
}

PostgresStore::PostgresStore(const PostgresStoreOptions& options)
    : _options(options), _pool(options.Url, options.Connections) {}

PostgresStore::~PostgresStore() = default;

// Runs `work` on a leased connection in the transaction `mode` asks for and turns exceptions into
// an Outcome. Single opens no transaction, so each statement in it commits by itself. `work` may
// be called up to kAttempts times; it must build its result afresh on every call and leave nothing
// behind outside the database.
template <typename T>
Outcome<T> PostgresStore::Run(Mode mode,
                              const std::function<Outcome<T>(PostgresConnection&)>& work) {
    std::string failure;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Counts repeats, not calls: work that succeeds on its third attempt adds 2.
        if (attempt > 0)
            _retries.fetch_add(1, std::memory_order_relaxed);
        // Declared inside the loop, so each attempt gives its lease back before the next one asks
        // the pool again, and a retry after a lost connection can get another one.
        std::optional<PostgresPool::Lease> db;
        try {
            db.emplace(_pool.Acquire());
        } catch (const std::exception& e) {
            failure = e.what();  // the server is away: asking again at once would not help
            break;
        }
        // Divides failures in two: before COMMIT is sent the server will discard the work, so it
        // can be repeated; afterwards it may already be permanent.
        bool commitSent = false;
        try {
            // Snapshot gives all statements of the work one view of the database. The write modes
            // use a plain BEGIN and so the server's default isolation, normally READ COMMITTED,
            // where each statement sees what was committed before it began. The methods that lock
            // first and read afterwards depend on that fresh view.
            if (mode == Mode::Snapshot)
                (*db)->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            else if (mode == Mode::Write)
                (*db)->Exec("BEGIN");
            else if (mode == Mode::RelaxedWrite)
                (*db)->Exec("BEGIN; SET LOCAL synchronous_commit = off");
            // The work reports a refusal by returning an error and a storage failure by throwing;
            // the two take different ways out below.
            auto result = work(**db);
            // Nothing to commit or roll back here. An error returned by Single work does not undo
            // statements it has already run.
            if (mode == Mode::Single)
                return result;
            // An error result means ROLLBACK. Methods rely on this: they may write first, find a
            // limit broken and simply return the error, and their writes are gone.
            if (result.Ok()) {
                // Set before the command goes out, because Exec may throw after the server has
                // received the COMMIT.
                commitSent = true;
                (*db)->Exec("COMMIT");
                if (mode != Mode::Snapshot)
                    _transactions.fetch_add(1, std::memory_order_relaxed);
            } else {
                (*db)->Exec("ROLLBACK");
            }
            return result;
        } catch (const std::exception& e) {
            failure = e.what();
            // Ends the open transaction so the connection can serve someone else. A ROLLBACK that
            // fails as well is swallowed: the first failure is the one to report, and Healthy
            // below tells whether the connection survived.
            if (mode != Mode::Single && !commitSent) {
                try {
                    (*db)->Exec("ROLLBACK");
                } catch (const std::exception&) {
                }
            }
            // A broken connection counts as a reason to repeat even if the error's own code is not
            // retryable.
            const bool lost = !(*db)->Healthy();
            if (lost)
                _pool.DropIdle();  // they went with the same server, most likely
            // Exceptions of other types, for example from a callback the work calls, give a null
            // pointer here and are not retried.
            const auto* pg = dynamic_cast<const PostgresError*>(&e);
            if (pg && pg->UnstorableText()) {
                // A NUL character or broken UTF-8 in a client's text: its request is at fault,
                // not the storage.
                return MakeError(ErrorCode::InvalidRequest,
                                 "text that cannot be stored (a NUL character or invalid UTF-8)");
            }
            // After COMMIT was sent the outcome is unknown, so it is never run again.
            if (commitSent || !pg || !(pg->Retryable() || lost))
                break;
        }
    }
    // Reached when no connection could be had, the error was not one to repeat, or the attempts
    // ran out; `failure` then holds the last cause.
    ServerLog::Error("PostgresStore: " + failure);
    // The cause goes to the server's log only; clients learn that nothing happened.
    return MakeError(ErrorCode::Internal, "storage failure, nothing was changed");
}

// Applies the changes in order and returns the new balance of each currency they name, not of the
// player's others. It must run inside a write transaction: after an error midway the earlier
// changes are already written, and only the caller passing the error on to Run undoes them. With
// balance 100 and changes -30 and +5, it writes two ledger rows with balance_after 70 and 75 and
// returns 75.
Outcome<std::map<std::string, std::int64_t>> PostgresStore::Apply(
    PostgresConnection& db, std::int64_t playerId, const std::vector<BalanceChange>& changes,
    const LedgerNote& note) {
    std::map<std::string, std::int64_t> after;
    // The latest ledger entry of each currency, empty while it has none. Each new row stores it as
    // previous_entry_id, which links a currency's entries into a chain.
    std::map<std::string, std::optional<std::int64_t>> newest;  // each currency's chain head
    if (changes.empty())
        return after;
    // Every balance row of the call is locked before any is decided on, in one order for all
    // callers, so two transactions of one player never wait on each other in a circle.
    std::set<std::string> codes;
    // The set removes repeats, so its size can be compared with the number of rows found, and it
    // fixes the order of the insert below.
    for (const auto& change : changes)
        codes.insert(change.Code);
    const std::vector<std::string> sorted(codes.begin(), codes.end());
    const char* lock =
        "SELECT currency, amount, last_entry_id FROM balances "
        "WHERE player_id = $1 AND currency = ANY($2::text[]) ORDER BY currency FOR UPDATE";
    auto rows = db.Query(lock, PostgresParams().Add(playerId).AddTextArray(sorted));
    // Fewer rows than currencies means the player has never held some of them. The usual call
    // finds all rows and skips the insert.
    if (static_cast<std::size_t>(rows.Rows()) < sorted.size()) {
        // Creates the missing rows with amount 0, since a row that does not exist cannot be
        // locked. DO NOTHING skips those that exist, including any another transaction has just
        // added.
        db.Query(
            "INSERT INTO balances (player_id, currency, amount) "
            "SELECT $1, code, 0 FROM unnest($2::text[]) AS code ORDER BY code "
            "ON CONFLICT (player_id, currency) DO NOTHING",
            PostgresParams().Add(playerId).AddTextArray(sorted));
        // Repeated because the insert returns nothing: this reads and locks both the new rows and
        // those another transaction put there first.
        rows = db.Query(lock, PostgresParams().Add(playerId).AddTextArray(sorted));
    }
    for (int i = 0; i < rows.Rows(); ++i) {
        after[rows.Text(i, 0)] = rows.Int(i, 1);
        // NULL marks a balance without a ledger entry yet; its first entry then gets no
        // predecessor.
        newest[rows.Text(i, 0)] = rows.IsNull(i, 2) ? std::nullopt : std::optional(rows.Int(i, 2));
    }
    for (const auto& change : changes) {
        // Called once before each change. If the hook throws, the exception leaves through Run,
        // which rolls back the changes already made.
        if (_options.FailPoint)
            _options.FailPoint("balance_change");
        const std::int64_t current = after[change.Code];
        // Tested before any arithmetic: it bounds the sum below, and it rules out the smallest
        // int64, whose negation in the message further down would overflow.
        if (change.Delta < -kMaxBalance || change.Delta > kMaxBalance)
            return MakeError(ErrorCode::InvalidAmount, "change of " + std::to_string(change.Delta));
        const std::int64_t next = current + change.Delta;
        // With a balance of 50 and a change of -80, next is -30 and the message reads "balance 50,
        // asked 80". A change that leaves exactly 0 passes.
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
        // A change of 0 writes no ledger row, yet its balance row exists by now and the currency
        // appears in the result. A currency with an initial deposit of 0 thus starts as a visible
        // balance of 0.
        if (change.Delta != 0) {
            // The ledger row and the balance it leads to, in one statement.
            auto head = db.Query(
                "WITH entry AS (INSERT INTO ledger (player_id, currency, delta, balance_after, "
                "reason, reference, created_at, previous_entry_id) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING entry_id) "
                "UPDATE balances SET amount = $4, last_entry_id = (SELECT entry_id FROM entry) "
                "WHERE player_id = $1 AND currency = $2 RETURNING last_entry_id",
                PostgresParams()
                    .Add(playerId)
                    .Add(change.Code)
                    .Add(change.Delta)
                    .Add(next)
                    .Add(note.Reason)
                    .Add(note.Reference)
                    .Add(note.At)
                    .Add(newest[change.Code]));
            // The row was locked above, so the UPDATE has to hit exactly one. Otherwise the ledger
            // would gain an entry without a balance; throwing makes Run roll both back.
            if (head.Rows() != 1)
                throw PostgresError("", "balance row of player " + std::to_string(playerId) +
                                            " vanished while locked");
            // A second change to the same currency in this call links to the entry just written.
            newest[change.Code] = head.Int(0, 0);
        }
        // Later changes to this currency start from here, so two changes of -60 against 100 fail
        // on the second, even though each alone would fit.
        after[change.Code] = next;
    }
    return after;
}

// Returns one field of a title's cached settings, or calls `read` and keeps what it returns.
// Errors are not kept. The mutex is not held during `read`, so a slow query does not stop callers
// of other titles; two callers that miss at once may both query.
template <typename T>
Outcome<T> PostgresStore::Cached(const std::string& titleId, std::optional<T> CachedTitle::*field,
                                 const std::function<Outcome<T>()>& read) {
    // Taken before the read, so a value's age counts from before its query and is never
    // understated.
    const auto now = std::chrono::steady_clock::now();
    // An age of 0 switches the cache off, for looking up here and for storing below.
    if (_options.SettingsCacheAge.count() > 0) {
        std::lock_guard lock(_cacheMutex);
        auto it = _cache.find(titleId);
        // An entry may be young and still lack this field, because title and currencies are filled
        // in separately.
        if (it != _cache.end() && now - it->second.ReadAt < _options.SettingsCacheAge &&
            it->second.*field)
            return *(it->second.*field);
    }
    auto value = read();
    if (value && _options.SettingsCacheAge.count() > 0) {
        std::lock_guard lock(_cacheMutex);
        // Bounded by the titles that exist: unknown ones are not kept.
        if (_cache.size() < 1024) {
            auto& entry = _cache[titleId];
            // Both fields share one ReadAt, so a stale entry is emptied as a whole; otherwise the
            // other field's old value would pass as new. With an age of 10 s, a title read at
            // second 0 and currencies added at second 6 both expire at second 10.
            if (now - entry.ReadAt >= _options.SettingsCacheAge) {
                entry = CachedTitle{};
                entry.ReadAt = now;
            }
            entry.*field = value.Value();
        }
    }
    return value;
}

// Gives an empty optional for an unknown title. Cached stores whatever is not an error, so the
// inner function reports "unknown" as an error to keep it out of the cache, and the end of this
// method turns it back into an empty result.
Outcome<std::optional<TitleRecord>> PostgresStore::FindTitle(const std::string& titleId) {
    using R = std::optional<TitleRecord>;
    auto found = Cached<TitleRecord>(titleId, &CachedTitle::Title, [&]() -> Outcome<TitleRecord> {
        auto title = Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
            static const std::string sql = std::string(kTitleColumns) + "WHERE title_id = $1";
            auto rows = db.Query(sql.c_str(), PostgresParams().Add(titleId));
            if (rows.Empty())
                return R{};
            return R(ReadTitle(rows, 0));
        });
        // A storage failure passes through unchanged, so the caller can tell it from a title that
        // does not exist.
        if (!title)
            return title.Error();
        if (!title.Value())
            return MakeError(ErrorCode::UnknownTitle, titleId);
        return *title.Value();
    });
    if (!found) {
        if (found.Error().Code == ErrorCode::UnknownTitle)
            return R{};  // an unknown title is asked for again next time
        return found.Error();
    }
    return R(std::move(found).Value());
}

// Reads past the cache, so it shows what is committed now, while FindTitle may lag by up to
// SettingsCacheAge.
Outcome<std::vector<TitleRecord>> PostgresStore::ListTitles() {
    using R = std::vector<TitleRecord>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        // The "C" collation sorts by bytes, so the order does not depend on the locale the
        // database was created with.
        static const std::string sql =
            std::string(kTitleColumns) + "ORDER BY title_id COLLATE \"C\"";
        auto rows = db.Query(sql.c_str());
        R titles;
        for (int i = 0; i < rows.Rows(); ++i)
            titles.push_back(ReadTitle(rows, i));
        return titles;
    });
}

// Served through Cached: an amount changed by another process shows up here once the entry has
// aged out.
Outcome<std::vector<CurrencyRecord>> PostgresStore::Currencies(const std::string& titleId) {
    using R = std::vector<CurrencyRecord>;
    return Cached<R>(titleId, &CachedTitle::Currencies, [&] {
        return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
            auto rows = db.Query(
                "SELECT code, display_name, initial_deposit FROM currencies WHERE title_id = $1 "
                "ORDER BY code COLLATE \"C\"",
                PostgresParams().Add(titleId));
            R currencies;
            for (int i = 0; i < rows.Rows(); ++i)
                currencies.push_back({rows.Text(i, 0), rows.Text(i, 1), rows.Int(i, 2)});
            return currencies;
        });
    });
}

// Reads the definition on every call, without the settings cache; an empty optional means the
// title has no statistic of that name.
Outcome<std::optional<StatisticDefinition>> PostgresStore::FindStatistic(const std::string& titleId,
                                                                         const std::string& name) {
    using R = std::optional<StatisticDefinition>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        auto rows = db.Query(
            "SELECT name, aggregation, max_change, min_interval_ms, min_change FROM "
            "statistic_definitions WHERE title_id = $1 AND name = $2",
            PostgresParams().Add(titleId).Add(name));
        if (rows.Empty())
            return R{};
        StatisticDefinition definition;
        definition.Name = rows.Text(0, 0);
        definition.Mode = AggregationFrom(rows.Text(0, 1));
        // NULL means no such limit is set; the member then keeps the value it was constructed
        // with. MinChange below works the same way.
        if (!rows.IsNull(0, 2))
            definition.MaxChange = rows.Int(0, 2);
        definition.MinIntervalMs = rows.Int(0, 3);
        if (!rows.IsNull(0, 4))
            definition.MinChange = rows.Int(0, 4);
        return R(definition);
    });
}

// Finds the account or, when `create` allows it, makes one, then adds the session, all in one
// transaction. A new account, its deposits and its first session therefore appear together or not
// at all.
Outcome<LoginRecord> PostgresStore::Login(const std::string& titleId, const std::string& customId,
                                          bool create, const std::vector<CurrencyRecord>& deposits,
                                          const NewSession& session) {
    return Run<LoginRecord>(Mode::Write, [&](PostgresConnection& db) -> Outcome<LoginRecord> {
        LoginRecord record;
        const char* find = "SELECT player_id FROM players WHERE title_id = $1 AND custom_id = $2";
        auto found = db.Query(find, PostgresParams().Add(titleId).Add(customId));
        if (found.Empty()) {
            if (!create)
                return MakeError(ErrorCode::AccountNotFound,
                                 "no account for this custom identifier");
            // Another process may create the same account at once: the unique key decides, and
            // the loser logs into the winner's account.
            auto made = db.Query(
                "INSERT INTO players (title_id, custom_id, created_at, last_login_at) "
                "VALUES ($1, $2, $3, $3) ON CONFLICT (title_id, custom_id) DO NOTHING "
                "RETURNING player_id",
                PostgresParams().Add(titleId).Add(customId).Add(session.IssuedAt));
            // A row came back, so this transaction made the account and it alone pays out the
            // deposits. The loser of a race gets no row and cannot pay them a second time.
            if (!made.Empty()) {
                record.PlayerId = made.Int(0, 0);
                record.NewlyCreated = true;
                std::vector<BalanceChange> changes;
                for (const auto& currency : deposits)
                    changes.push_back({currency.Code, currency.InitialDeposit});
                auto applied =
                    Apply(db, record.PlayerId, changes, {"initial_deposit", "", session.IssuedAt});
                // Returning the error rolls back the new player row too, so no account is left
                // without its deposits.
                if (!applied)
                    return applied.Error();
            } else {
                // The insert waited for the other transaction to commit, and a new statement sees
                // that commit, so the same query now finds the row.
                found = db.Query(find, PostgresParams().Add(titleId).Add(customId));
            }
        }
        // Covers both an account found at once and one lost to another process. A new account
        // skips this: it has no older sessions, and its deposits are money, so its commit stays
        // synchronous.
        if (!record.NewlyCreated) {
            // No money moves: a session lost with the database server means one more login.
            Relaxed(db);
            record.PlayerId = found.Int(0, 0);
            db.Query("UPDATE players SET last_login_at = $1 WHERE player_id = $2",
                     PostgresParams().Add(session.IssuedAt).Add(record.PlayerId));
            if (session.KeepAtMost == 0)  // else the cap's delete below takes them too
                db.Query("DELETE FROM sessions WHERE player_id = $1 AND expires_at <= $2",
                         PostgresParams().Add(record.PlayerId).Add(session.IssuedAt));
        }
        // Only the hash of the ticket is stored, as raw bytes; FindSession looks it up by the same
        // bytes.
        db.Query(
            "INSERT INTO sessions (ticket_hash, player_id, title_id, issued_at, expires_at) "
            "VALUES ($1, $2, $3, $4, $5)",
            PostgresParams()
                .AddBytes(session.TicketHash)
                .Add(record.PlayerId)
                .Add(titleId)
                .Add(session.IssuedAt)
                .Add(session.ExpiresAt));
        // The new session is left out of the count, hence the -1. With KeepAtMost 3, OFFSET 2
        // finds the third best of the others; it and all below it go, leaving two and the new one.
        // With fewer others the subquery gives no row, the comparison is NULL, and only expired
        // sessions are deleted.
        if (session.KeepAtMost > 0 && !record.NewlyCreated) {
            // As in the SQLite file: the expired, and from the first session too many (found by
            // a backward walk of sessions_by_player_age) down, in one statement.
            db.Query(
                "DELETE FROM sessions WHERE player_id = $1 AND ticket_hash <> $2 "
                "AND (expires_at <= $4 OR (expires_at, issued_at, ticket_hash) <= ("
                "SELECT expires_at, issued_at, ticket_hash FROM sessions "
                "WHERE player_id = $1 AND ticket_hash <> $2 "
                "ORDER BY expires_at DESC, issued_at DESC, ticket_hash DESC LIMIT 1 OFFSET $3))",
                PostgresParams()
                    .Add(record.PlayerId)
                    .AddBytes(session.TicketHash)
                    .Add(static_cast<std::int64_t>(session.KeepAtMost - 1))
                    .Add(session.IssuedAt));
        }
        return record;
    });
}

// Does not test the expiry: an expired session is returned until a later login deletes it, so the
// caller has to compare the expiry in the record with its own clock.
Outcome<std::optional<SessionRecord>> PostgresStore::FindSession(const std::string& ticketHash) {
    using R = std::optional<SessionRecord>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        auto rows =
            db.Query("SELECT player_id, title_id, expires_at FROM sessions WHERE ticket_hash = $1",
                     PostgresParams().AddBytes(ticketHash));
        if (rows.Empty())
            return R{};
        return R(SessionRecord{rows.Int(0, 0), rows.Text(0, 1), rows.Int(0, 2)});
    });
}

// Lists only currencies that have a row for this player; one never touched is absent, not 0.
Outcome<std::map<std::string, std::int64_t>> PostgresStore::Balances(std::int64_t playerId) {
    using R = std::map<std::string, std::int64_t>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        auto rows = db.Query("SELECT currency, amount FROM balances WHERE player_id = $1",
                             PostgresParams().Add(playerId));
        R balances;
        for (int i = 0; i < rows.Rows(); ++i)
            balances[rows.Text(i, 0)] = rows.Int(i, 1);
        return balances;
    });
}

// All changes or none: the first one refused rolls back the rest. It runs as Write and not
// RelaxedWrite because it moves money. Only the balances of the currencies named are returned.
Outcome<std::map<std::string, std::int64_t>> PostgresStore::ChangeBalances(
    std::int64_t playerId, const std::vector<BalanceChange>& changes, const LedgerNote& note) {
    using R = std::map<std::string, std::int64_t>;
    return Run<R>(Mode::Write,
                  [&](PostgresConnection& db) { return Apply(db, playerId, changes, note); });
}

// Newest entries first, at most `limit` of them.
Outcome<std::vector<LedgerEntry>> PostgresStore::Ledger(std::int64_t playerId, std::size_t limit) {
    using R = std::vector<LedgerEntry>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        auto rows = db.Query(
            "SELECT entry_id, player_id, currency, delta, balance_after, reason, reference, "
            "created_at FROM ledger WHERE player_id = $1 ORDER BY entry_id DESC LIMIT $2",
            PostgresParams().Add(playerId).Add(Count(limit)));
        R entries;
        for (int i = 0; i < rows.Rows(); ++i) {
            entries.push_back({rows.Int(i, 0), rows.Int(i, 1), rows.Text(i, 2), rows.Int(i, 3),
                               rows.Int(i, 4), rows.Text(i, 5), rows.Text(i, 6), rows.Int(i, 7)});
        }
        return entries;
    });
}

// An empty `keys` asks for everything the player has. Keys that do not exist are missing from the
// result and cause no error.
Outcome<std::map<std::string, std::string>> PostgresStore::UserData(
    std::int64_t playerId, const std::vector<std::string>& keys) {
    using R = std::map<std::string, std::string>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        if (keys.empty())
            return KeyValues(db.Query("SELECT key, value FROM user_data WHERE player_id = $1",
                                      PostgresParams().Add(playerId)));
        return KeyValues(db.Query(
            "SELECT key, value FROM user_data WHERE player_id = $1 AND key = ANY($2::text[])",
            PostgresParams().Add(playerId).AddTextArray(keys)));
    });
}

// Writes first and measures afterwards, so replaced values count with their new size without
// separate arithmetic. A broken limit returns an error, and Run's rollback takes the writes back.
// Keys not named in `data` stay as they were.
Outcome<Done> PostgresStore::UpdateUserData(std::int64_t playerId,
                                            const std::map<std::string, std::string>& data,
                                            const UserDataLimits& limits, std::int64_t at) {
    return Run<Done>(Mode::RelaxedWrite, [&](PostgresConnection& db) -> Outcome<Done> {
        // Without the lock two updates could each add keys, not see the other's, both pass the
        // limits and together exceed them.
        LockPlayer(db, playerId);
        // Two arrays of equal length that unnest pairs up again, so one statement writes any
        // number of keys. The map guarantees distinct keys; ON CONFLICT DO UPDATE fails if one
        // statement meets the same row twice.
        std::vector<std::string> keys, values;
        for (const auto& [key, value] : data) {
            keys.push_back(key);
            values.push_back(value);
        }
        db.Query(
            "INSERT INTO user_data (player_id, key, value, updated_at) "
            "SELECT $1, k, v, $4 FROM unnest($2::text[], $3::text[]) AS u(k, v) "
            "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, "
            "updated_at = excluded.updated_at",
            PostgresParams().Add(playerId).AddTextArray(keys).AddTextArray(values).Add(at));
        // Counts all of the player's rows, including those just written. octet_length measures
        // bytes rather than characters, and COALESCE turns the NULL sum of an empty table into 0.
        auto totals = db.Query(
            "SELECT COUNT(*), COALESCE(SUM(octet_length(key) + octet_length(value)), 0) "
            "FROM user_data WHERE player_id = $1",
            PostgresParams().Add(playerId));
        const std::int64_t count = totals.Int(0, 0);
        const std::int64_t bytes = totals.Int(0, 1);
        // With a limit of 10 and 9 keys stored, adding two new ones gives 11 and is refused, while
        // replacing two old ones stays at 9. Exactly 10 is allowed.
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

// Same rule as UserData: no keys means all of the title's data, and unknown keys are left out.
Outcome<std::map<std::string, std::string>> PostgresStore::TitleData(
    const std::string& titleId, const std::vector<std::string>& keys) {
    using R = std::map<std::string, std::string>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        if (keys.empty())
            return KeyValues(db.Query("SELECT key, value FROM title_data WHERE title_id = $1",
                                      PostgresParams().Add(titleId)));
        return KeyValues(db.Query(
            "SELECT key, value FROM title_data WHERE title_id = $1 AND key = ANY($2::text[])",
            PostgresParams().Add(titleId).AddTextArray(keys)));
    });
}

namespace {

// The final WHERE skips a row whose value would not change, so repeating the same write keeps
// updated_at and creates no new row version. Shared by SetTitleData and Seed; it runs in the
// caller's transaction.
void UpsertTitleData(PostgresConnection& db, const std::string& titleId, const std::string& key,
                     const std::string& value, std::int64_t at) {
    db.Query(
        "INSERT INTO title_data (title_id, key, value, updated_at) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (title_id, key) DO UPDATE SET value = excluded.value, "
        "updated_at = excluded.updated_at WHERE title_data.value IS DISTINCT FROM excluded.value",
        PostgresParams().Add(titleId).Add(key).Add(value).Add(at));
}

}  // namespace

Outcome<Done> PostgresStore::SetTitleData(const std::string& titleId, const std::string& key,
                                          const std::string& value, std::int64_t at) {
    return Run<Done>(Mode::Write, [&](PostgresConnection& db) -> Outcome<Done> {
        // Asked first so that a title that does not exist is answered with UnknownTitle and
        // nothing is written.
        if (db.Query("SELECT 1 FROM titles WHERE title_id = $1", PostgresParams().Add(titleId))
                .Empty())
            return MakeError(ErrorCode::UnknownTitle, titleId);
        UpsertTitleData(db, titleId, key, value, at);
        return Done{};
    });
}

// Builds the items from two queries, one for the items and one for their amounts. Snapshot mode
// makes both see the same moment; a Seed committing in between could otherwise pair old items with
// new prices.
Outcome<std::optional<std::vector<CatalogItem>>> PostgresStore::CatalogItems(
    const std::string& titleId, const std::string& version) {
    using R = std::optional<std::vector<CatalogItem>>;
    return Run<R>(Mode::Snapshot, [&](PostgresConnection& db) -> Outcome<R> {
        std::vector<CatalogItem> items;
        // Maps an item's id to its place in `items`. Places stay valid while the vector grows;
        // pointers to its elements would not.
        std::map<std::string, std::size_t> index;
        const auto key = PostgresParams().Add(titleId).Add(version);
        auto rows = db.Query(
            "SELECT item_id, display_name, consumable FROM catalog_items "
            "WHERE title_id = $1 AND catalog_version = $2 ORDER BY position, item_id COLLATE \"C\"",
            key);
        for (int i = 0; i < rows.Rows(); ++i) {
            index[rows.Text(i, 0)] = items.size();
            items.push_back({rows.Text(i, 0), rows.Text(i, 1), {}, {}, rows.Int(i, 2) != 0});
        }
        // No rows means this title has no such catalogue version, told apart by an empty optional.
        if (items.empty())
            return R{};
        auto amounts = db.Query(
            "SELECT item_id, kind, currency, amount FROM catalog_amounts "
            "WHERE title_id = $1 AND catalog_version = $2 ORDER BY item_id, kind, position",
            key);
        for (int i = 0; i < amounts.Rows(); ++i) {
            auto it = index.find(amounts.Text(i, 0));
            // An amount whose item is not in the list has nowhere to go and is passed over.
            if (it == index.end())
                continue;
            // "price" goes to Prices and every other kind to BundledCurrencies; Seed writes
            // "price" and "grant". The query sorts by position, so each list keeps the order it
            // was seeded in.
            auto& item = items[it->second];
            CurrencyAmount amount{amounts.Text(i, 2), amounts.Int(i, 3)};
            (amounts.Text(i, 1) == "price" ? item.Prices : item.BundledCurrencies)
                .push_back(std::move(amount));
        }
        return R(std::move(items));
    });
}

// For each plan, reads the stored value, lets the plan's Decide compute the new one or refuse, and
// writes it. One refusal rolls back all plans of the call. Values come back in the order of the
// plans.
Outcome<std::vector<StatisticValue>> PostgresStore::UpdateStatistics(
    std::int64_t playerId, const std::vector<StatisticPlan>& plans, std::int64_t atMs) {
    using R = std::vector<StatisticValue>;
    return Run<R>(Mode::RelaxedWrite, [&](PostgresConnection& db) -> Outcome<R> {
        // The guards (largest change, shortest interval) decide on the current rows; the lock
        // keeps another process from updating them between the read and the write.
        LockPlayer(db, playerId);
        R values;
        for (const auto& plan : plans) {
            // Stays empty when the player has no value yet, so Decide can tell a first value from
            // a stored 0.
            std::optional<StoredStatistic> current;
            auto rows = db.Query(
                "SELECT value, updated_at_ms FROM player_statistics WHERE player_id = $1 AND "
                "name = $2",
                PostgresParams().Add(playerId).Add(plan.Name));
            if (!rows.Empty())
                current = StoredStatistic{rows.Int(0, 0), rows.Int(0, 1)};
            // Runs again if Run repeats the transaction, then with the value current at that time.
            // Two plans for the same statistic build on each other, since the second reads what
            // the first wrote.
            auto next = plan.Decide(current);
            if (!next)
                return next.Error();
            db.Query(
                "INSERT INTO player_statistics (player_id, name, value, updated_at_ms) "
                "VALUES ($1, $2, $3, $4) ON CONFLICT (player_id, name) DO UPDATE SET "
                "value = excluded.value, updated_at_ms = excluded.updated_at_ms",
                PostgresParams().Add(playerId).Add(plan.Name).Add(next.Value()).Add(atMs));
            values.push_back({plan.Name, next.Value()});
        }
        return values;
    });
}

Outcome<std::map<std::string, StoredStatistic>> PostgresStore::Statistics(std::int64_t playerId) {
    using R = std::map<std::string, StoredStatistic>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        auto rows = db.Query(
            "SELECT name, value, updated_at_ms FROM player_statistics WHERE player_id = $1",
            PostgresParams().Add(playerId));
        R values;
        for (int i = 0; i < rows.Rows(); ++i)
            values[rows.Text(i, 0)] = StoredStatistic{rows.Int(i, 1), rows.Int(i, 2)};
        return values;
    });
}

// Highest value first, bots left out, and ties go to the lower player id. Values of 50 for player
// 7, 50 for player 3 and 90 for player 9 come out as 9, 3, 7.
Outcome<std::vector<LeaderboardRow>> PostgresStore::Leaderboard(const std::string& titleId,
                                                                const std::string& statistic,
                                                                std::size_t count) {
    using R = std::vector<LeaderboardRow>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        auto rows = db.Query(
            "SELECT s.player_id, p.display_name, s.value FROM player_statistics s "
            "JOIN players p ON p.player_id = s.player_id "
            "WHERE s.name = $1 AND p.title_id = $2 AND p.is_bot = 0 "
            "ORDER BY s.value DESC, s.player_id LIMIT $3",
            PostgresParams().Add(statistic).Add(titleId).Add(Count(count)));
        R board;
        for (int i = 0; i < rows.Rows(); ++i)
            board.push_back({rows.Int(i, 0), rows.Text(i, 1), rows.Int(i, 2)});
        return board;
    });
}

// An unknown player matches no row and still yields Done; the same holds for SetDisplayName.
Outcome<Done> PostgresStore::SetBot(std::int64_t playerId, bool bot) {
    return Run<Done>(Mode::RelaxedWrite, [&](PostgresConnection& db) -> Outcome<Done> {
        db.Query("UPDATE players SET is_bot = $1 WHERE player_id = $2",
                 PostgresParams().Add(static_cast<std::int64_t>(bot)).Add(playerId));
        return Done{};
    });
}

Outcome<Done> PostgresStore::SetDisplayName(std::int64_t playerId, const std::string& name) {
    return Run<Done>(Mode::RelaxedWrite, [&](PostgresConnection& db) -> Outcome<Done> {
        db.Query("UPDATE players SET display_name = $1 WHERE player_id = $2",
                 PostgresParams().Add(name).Add(playerId));
        return Done{};
    });
}

// Grants an order's currencies once and remembers the answer. The receipt row, the balance changes
// and the stored answer share one transaction, so a failure at any step releases the order to be
// tried again. A repeated call by the same player gets the first answer back and no new money.
Outcome<GrantResponse> PostgresStore::RedeemReceipt(const std::string& titleId,
                                                    const std::string& storeId,
                                                    std::int64_t playerId,
                                                    const std::string& productId,
                                                    const GrantResponse& draft, std::int64_t at) {
    return Run<GrantResponse>(Mode::Write, [&](PostgresConnection& db) -> Outcome<GrantResponse> {
        // The order's row is claimed first. A second claim of the same order of the same store,
        // from any process and any title, waits here until the first commits or rolls back,
        // then sees its outcome.
        auto claimed = db.Query(
            "INSERT INTO receipts (title_id, order_id, player_id, product_id, result, created_at, "
            "store_id) VALUES ($1, $2, $3, $4, '', $5, $6) "
            "ON CONFLICT DO NOTHING RETURNING 1",
            PostgresParams()
                .Add(titleId)
                .Add(draft.OrderId)
                .Add(playerId)
                .Add(productId)
                .Add(at)
                .Add(storeId));
        // No row came back, so the order was claimed earlier. The conflict may come from either of
        // the table's keys, which is why the next query asks for this store's order explicitly.
        if (claimed.Empty()) {
            auto stored = db.Query(
                "SELECT player_id, result FROM receipts WHERE store_id = $1 AND "
                "order_id = $2",
                PostgresParams().Add(storeId).Add(draft.OrderId));
            if (stored.Empty()) {
                // Not this store's: the title holds the order id under an earlier store key,
                // which its (title, order) key keeps, as in the SQLite file.
                return MakeError(ErrorCode::Internal,
                                 "order " + draft.OrderId + " is this title's under another store");
            }
            // The order paid out to someone else: that player's result is not handed over, and
            // nothing is granted.
            if (stored.Int(0, 0) != playerId)
                return MakeError(ErrorCode::ReceiptOfOtherPlayer, "order " + draft.OrderId);
            // The answer is replayed as it was stored, so its balances are those right after the
            // original grant, not the current ones.
            auto original = Protocol::Backend::Parse<GrantResponse>(stored.Text(0, 1));
            if (!original)
                return MakeError(ErrorCode::Internal, "stored receipt result unreadable");
            return std::move(original).Value();
        }
        // Reached only by the call whose insert succeeded, which keeps the grant to one per order.
        std::vector<BalanceChange> changes;
        for (const auto& grant : draft.Granted)
            changes.push_back({grant.Code, grant.Amount});
        auto balances = Apply(db, playerId, changes, {"receipt", draft.OrderId, at});
        // For example a balance that would pass its maximum: the rollback also removes the claim,
        // so the order is not used up.
        if (!balances)
            return balances.Error();
        GrantResponse result = draft;
        result.Balances = balances.Value();
        // Replaces the empty result the claim was inserted with. Other transactions never see the
        // empty one, because claim and answer become visible in the same commit.
        db.Query("UPDATE receipts SET result = $3 WHERE store_id = $1 AND order_id = $2",
                 PostgresParams()
                     .Add(storeId)
                     .Add(draft.OrderId)
                     .Add(Protocol::Backend::ToJson(result).dump()));
        return result;
    });
}

// Stores a batch of events if it fits the player's quota for the current window. Quota use and
// events are written in one transaction, so a batch that fails costs nothing, and a batch is never
// stored in part.
Outcome<Done> PostgresStore::WriteEvents(const std::string& titleId, std::int64_t playerId,
                                         const std::vector<StoredEvent>& events, std::int64_t atMs,
                                         const EventQuota& quota) {
    // Summed outside the transaction because it depends on the arguments alone and stays the same
    // if Run repeats the work. Only names and bodies count.
    std::int64_t bytes = 0;
    for (const auto& event : events)
        bytes += static_cast<std::int64_t>(event.Name.size() + event.Body.size());
    const auto count = static_cast<std::int64_t>(events.size());
    return Run<Done>(Mode::RelaxedWrite, [&](PostgresConnection& db) -> Outcome<Done> {
        // The quota is counted on the player's row, locked, so writes through several
        // processes add up instead of each seeing the same room left.
        LockPlayer(db, playerId);
        // The values for a player without usage or with an ended window: a new window opens at
        // this call.
        std::int64_t windowStart = atMs, usedEvents = 0, usedBytes = 0;
        auto usage =
            db.Query("SELECT window_start_ms, events, bytes FROM event_usage WHERE player_id = $1",
                     PostgresParams().Add(playerId));
        // A window runs for WindowMs from its first batch. With a window of 60,000 ms opened at 0,
        // a call at 59,999 still counts in it and one at 60,000 starts afresh.
        if (!usage.Empty() && atMs - usage.Int(0, 0) < quota.WindowMs) {
            windowStart = usage.Int(0, 0);
            usedEvents = usage.Int(0, 1);
            usedBytes = usage.Int(0, 2);
        }
        // A limit of 0 switches that check off. With 95 events used and a limit of 100, a batch of
        // 5 fits and one of 6 is refused whole.
        if ((quota.MaxEvents > 0 && usedEvents + count > quota.MaxEvents) ||
            (quota.MaxBytes > 0 && usedBytes + bytes > quota.MaxBytes)) {
            auto refused = MakeError(
                ErrorCode::EventQuotaExceeded,
                std::to_string(usedEvents) + " events of " + std::to_string(usedBytes) +
                    " bytes stored in this window, limits " + std::to_string(quota.MaxEvents) +
                    " and " + std::to_string(quota.MaxBytes));
            // Milliseconds until the window ends, rounded up so that a client does not come back
            // too early: 1,500 ms left give (1500 + 999) / 1000 = 2 seconds. The result is at
            // least 1.
            refused.RetryAfterSeconds =
                std::max<std::int64_t>(1, (windowStart + quota.WindowMs - atMs + 999) / 1000);
            return refused;
        }
        db.Query(
            "INSERT INTO event_usage (player_id, window_start_ms, events, bytes) "
            "VALUES ($1, $2, $3, $4) ON CONFLICT (player_id) DO UPDATE SET "
            "window_start_ms = excluded.window_start_ms, events = excluded.events, "
            "bytes = excluded.bytes",
            PostgresParams()
                .Add(playerId)
                .Add(windowStart)
                .Add(usedEvents + count)
                .Add(usedBytes + bytes));
        // One array per column, all in the order of `events`, so a single statement inserts the
        // batch. The ordinality column keeps that order for the insert.
        std::vector<std::string> names, bodies;
        std::vector<std::int64_t> times;
        for (const auto& event : events) {
            names.push_back(event.Name);
            bodies.push_back(event.Body);
            times.push_back(event.ClientTimeMs);
        }
        // After a failed statement PostgreSQL accepts nothing but the end of the transaction.
        // Returning an error makes Run roll back, which also takes back the quota counted above.
        try {
            db.Query(
                "INSERT INTO events (title_id, player_id, name, client_time_ms, body, "
                "received_at_ms) "
                "SELECT $1, $2, n, t, b, $6 FROM unnest($3::text[], $4::bigint[], $5::text[]) "
                "WITH ORDINALITY AS e(n, t, b, i) ORDER BY i",
                PostgresParams()
                    .Add(titleId)
                    .Add(playerId)
                    .AddTextArray(names)
                    .AddIntArray(times)
                    .AddTextArray(bodies)
                    .Add(atMs));
        } catch (const PostgresError& e) {
            // The events' own volume is full (README): the client keeps them for later.
            if (e.SqlState == kDiskFull)
                return MakeError(ErrorCode::StorageLow, "try again later");
            // All other errors go to Run, which decides whether the whole batch is tried again.
            throw;
        }
        return Done{};
    });
}

Outcome<std::int64_t> PostgresStore::CountEvents(const std::string& titleId) {
    return Run<std::int64_t>(Mode::Single, [&](PostgresConnection& db) -> Outcome<std::int64_t> {
        return db
            .Query("SELECT COUNT(*) FROM events WHERE title_id = $1", PostgresParams().Add(titleId))
            .Int(0, 0);
    });
}

// Replaces the key whatever it was, unlike Seed, which fills it in only while it is empty.
Outcome<Done> PostgresStore::SetStorePublicKey(const std::string& titleId, const std::string& pem) {
    {
        // The cache is cleared before the write so that lookups starting now read from the
        // database, and again after it to drop an old key cached in the meantime.
        std::lock_guard lock(_cacheMutex);
        _cache.erase(titleId);
    }
    auto done = Run<Done>(Mode::Write, [&](PostgresConnection& db) -> Outcome<Done> {
        auto changed = db.Query("UPDATE titles SET store_public_key = $1 WHERE title_id = $2",
                                PostgresParams().Add(pem).Add(titleId));
        // No row updated means no such title; the error leads to a rollback.
        if (changed.Changed() == 0)
            return MakeError(ErrorCode::UnknownTitle, titleId);
        return Done{};
    });
    // Done for a failed write as well: when the answer to COMMIT is lost, the new key may be in
    // the database although `done` holds an error.
    std::lock_guard lock(_cacheMutex);
    _cache.erase(titleId);
    return done;
}

// Writes a title's whole configuration in one transaction, so other connections see the old one or
// the new one. Repeating it is harmless to rows already there: they are updated in place.
// Currencies, statistics and title data missing from the seed are left alone, while each catalogue
// version it names is replaced completely.
Outcome<Done> PostgresStore::Seed(const TitleSeed& seed, std::int64_t at) {
    {
        std::lock_guard lock(_cacheMutex);
        _cache.erase(seed.Title.TitleId);
    }
    auto done = Run<Done>(Mode::Write, [&](PostgresConnection& db) -> Outcome<Done> {
        // Backends started together may seed at once; a catalogue replaced by two transactions
        // side by side would collide on its own keys, so seeds take turns.
        db.Query("SELECT pg_advisory_xact_lock(7310420118)");
        const auto& t = seed.Title;
        db.Query(
            "INSERT INTO titles (title_id, display_name, allow_client_add_currency, "
            "store_public_key, store_catalog_version, ticket_lifetime_seconds, "
            "max_user_data_value_bytes, max_user_data_total_bytes, max_user_data_keys) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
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
            "max_user_data_keys = excluded.max_user_data_keys",
            PostgresParams()
                .Add(t.TitleId)
                .Add(t.DisplayName)
                .Add(static_cast<std::int64_t>(t.AllowClientAddCurrency))
                .Add(t.StorePublicKey)
                .Add(t.StoreCatalogVersion)
                .Add(t.TicketLifetimeSeconds)
                .Add(t.MaxUserDataValueBytes)
                .Add(t.MaxUserDataTotalBytes)
                .Add(t.MaxUserDataKeys));
        // An initial deposit changed here counts for accounts created later; existing balances are
        // not touched.
        for (const auto& c : seed.Currencies) {
            db.Query(
                "INSERT INTO currencies (title_id, code, display_name, initial_deposit) "
                "VALUES ($1, $2, $3, $4) ON CONFLICT (title_id, code) DO UPDATE SET "
                "display_name = excluded.display_name, initial_deposit = excluded.initial_deposit",
                PostgresParams()
                    .Add(t.TitleId)
                    .Add(c.Code)
                    .Add(c.DisplayName)
                    .Add(c.InitialDeposit));
        }
        // MaxChange and MinChange may be unset; FindStatistic reads their NULL as "no limit".
        for (const auto& s : seed.Statistics) {
            db.Query(
                "INSERT INTO statistic_definitions (title_id, name, aggregation, max_change, "
                "min_interval_ms, min_change) VALUES ($1, $2, $3, $4, $5, $6) "
                "ON CONFLICT (title_id, name) DO UPDATE SET aggregation = excluded.aggregation, "
                "max_change = excluded.max_change, min_interval_ms = excluded.min_interval_ms, "
                "min_change = excluded.min_change",
                PostgresParams()
                    .Add(t.TitleId)
                    .Add(s.Name)
                    .Add(AggregationName(s.Mode))
                    .Add(s.MaxChange)
                    .Add(s.MinIntervalMs)
                    .Add(s.MinChange));
        }
        for (const auto& [key, value] : seed.TitleData)
            UpsertTitleData(db, t.TitleId, key, value, at);
        for (const auto& [version, items] : seed.Catalogs) {
            // Deleting first makes items dropped from the seed disappear, which an upsert would
            // leave behind. Versions the seed does not name stay, and readers see the old items
            // until the commit.
            db.Query("DELETE FROM catalog_items WHERE title_id = $1 AND catalog_version = $2",
                     PostgresParams().Add(t.TitleId).Add(version));
            // Numbers the items from 0 within each version; CatalogItems sorts by it to return
            // them in seed order.
            std::int64_t position = 0;
            for (const auto& item : items) {
                db.Query(
                    "INSERT INTO catalog_items (title_id, catalog_version, item_id, position, "
                    "display_name, consumable) VALUES ($1, $2, $3, $4, $5, $6)",
                    PostgresParams()
                        .Add(t.TitleId)
                        .Add(version)
                        .Add(item.ItemId)
                        .Add(position++)
                        .Add(item.DisplayName)
                        .Add(static_cast<std::int64_t>(item.Consumable)));
                // These two words are what CatalogItems sorts the amounts by, so renaming "price"
                // here alone would turn prices into bundled currencies there.
                const std::pair<const char*, const std::vector<CurrencyAmount>*> kinds[] = {
                    {"price", &item.Prices}, {"grant", &item.BundledCurrencies}};
                for (const auto& [kind, amounts] : kinds) {
                    // Starts again for each kind, so prices and grants are numbered separately.
                    std::int64_t amountPosition = 0;
                    for (const auto& amount : *amounts) {
                        db.Query(
                            "INSERT INTO catalog_amounts (title_id, catalog_version, item_id, "
                            "kind, position, currency, amount) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                            PostgresParams()
                                .Add(t.TitleId)
                                .Add(version)
                                .Add(item.ItemId)
                                .Add(kind)
                                .Add(amountPosition++)
                                .Add(amount.Code)
                                .Add(amount.Amount));
                    }
                }
            }
        }
        return Done{};
    });
    // What a call read while the seed was being written is not kept either.
    std::lock_guard lock(_cacheMutex);
    _cache.erase(seed.Title.TitleId);
    return done;
}

namespace {

// ReadPlayer takes these columns by position; change both together. The trailing space is needed
// by the clauses appended to it.
constexpr const char* kPlayerColumns =
    "SELECT player_id, title_id, custom_id, created_at, last_login_at, display_name FROM players ";

}  // namespace

// Pages through players in order of id, which does not change for an account, so new players with
// higher ids join at the end and do not shift earlier pages.
Outcome<std::vector<PlayerRecord>> PostgresStore::ListPlayers(const std::string& titleId,
                                                              std::size_t limit,
                                                              std::size_t offset) {
    using R = std::vector<PlayerRecord>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        static const std::string sql = std::string(kPlayerColumns) +
                                       "WHERE title_id = $1 ORDER BY player_id LIMIT $2 OFFSET $3";
        auto rows = db.Query(sql.c_str(),
                             PostgresParams().Add(titleId).Add(Count(limit)).Add(Count(offset)));
        R players;
        for (int i = 0; i < rows.Rows(); ++i)
            players.push_back(ReadPlayer(rows, i));
        return players;
    });
}

// An empty optional means no such account. Unlike Login it creates nothing and leaves
// last_login_at alone.
Outcome<std::optional<PlayerRecord>> PostgresStore::FindPlayer(const std::string& titleId,
                                                               const std::string& customId) {
    using R = std::optional<PlayerRecord>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        static const std::string sql =
            std::string(kPlayerColumns) + "WHERE title_id = $1 AND custom_id = $2";
        auto rows = db.Query(sql.c_str(), PostgresParams().Add(titleId).Add(customId));
        if (rows.Empty())
            return R{};
        return R(ReadPlayer(rows, 0));
    });
}

// Looks in all titles, since the id alone identifies a player; the record carries the title for
// callers that need to compare it.
Outcome<std::optional<PlayerRecord>> PostgresStore::FindPlayerById(std::int64_t playerId) {
    using R = std::optional<PlayerRecord>;
    return Run<R>(Mode::Single, [&](PostgresConnection& db) -> Outcome<R> {
        static const std::string sql = std::string(kPlayerColumns) + "WHERE player_id = $1";
        auto rows = db.Query(sql.c_str(), PostgresParams().Add(playerId));
        if (rows.Empty())
            return R{};
        return R(ReadPlayer(rows, 0));
    });
}

// The bucket is refilled, taken from when it holds a token, and read back, in one statement, so
// that concurrent logins through several backends cannot both take the last token. `taken`
// says which way it went.
constexpr const char* kTakeToken =
    "INSERT INTO rate_buckets AS b (name, key, tokens, at_ms, taken) "
    "VALUES ($1, $2, $4::float8 - 1, $3::bigint, true) "
    "ON CONFLICT (name, key) DO UPDATE SET "
    "tokens = LEAST($4::float8, b.tokens + $5::float8 * GREATEST(0, $3::bigint - b.at_ms)) - "
    "CASE WHEN LEAST($4::float8, b.tokens + $5::float8 * GREATEST(0, $3::bigint - b.at_ms)) >= 1 "
    "THEN 1 ELSE 0 END, "
    "taken = LEAST($4::float8, b.tokens + $5::float8 * GREATEST(0, $3::bigint - b.at_ms)) >= 1, "
    "at_ms = GREATEST(b.at_ms, $3::bigint) "
    "RETURNING tokens, taken";
// Leaves at_ms alone, so time already waited still counts towards the next refill. LEAST keeps a
// returned token from lifting the bucket above its burst, and a bucket deleted meanwhile is not
// recreated, as it would start full anyway.
constexpr const char* kGiveToken =
    "UPDATE rate_buckets SET tokens = LEAST($3::float8, tokens + 1) WHERE name = $1 AND key = $2";
// Buckets that have refilled are as good as none.
constexpr const char* kDropFull = "DELETE FROM rate_buckets WHERE name = $1 AND at_ms < $2";
// Past the bound, the least recently used go first (they start full again).
constexpr const char* kDropOldest =
    "DELETE FROM rate_buckets WHERE name = $1 AND key IN (SELECT key FROM rate_buckets "
    "WHERE name = $1 ORDER BY at_ms DESC OFFSET $2)";

// A token bucket per address, kept in rate_buckets. Each object works on the rows under its own
// name, so limiters with different names do not share tokens. The database does the counting; the
// object holds only the rates and the time of its last tidy.
class PostgresStore::SharedRateLimiter final : public RateLimiter {
public:
    // Turns the rate into tokens per millisecond: 30 a minute become 0.0005. The burst is raised
    // to at least 1, because a bucket that cannot hold a whole token would refuse everyone
    // forever.
    SharedRateLimiter(PostgresStore& store, std::string name, double perMinute, double burst)
        : _store(store),
          _name(std::move(name)),
          _perMs(perMinute / 60'000.0),
          _burst(std::max(1.0, burst)) {}

    // Returns 0 when a token was taken, otherwise the seconds until one will be there.
    std::int64_t TryTake(std::string_view address, std::int64_t nowMs) override {
        Tidy(nowMs);
        auto wait = _store.Run<std::int64_t>(
            Mode::Single, [&](PostgresConnection& db) -> Outcome<std::int64_t> {
                // At 0.0005 tokens per ms, a bucket holding 0.2 that was last used 2,000 ms ago
                // has 1.2, so one is taken and 0.2 stay. GREATEST ignores negative time, so a
                // process whose clock runs behind cannot drain a bucket, and LEAST caps the refill
                // at the burst.
                auto row = db.Query(kTakeToken, PostgresParams()
                                                    .Add(_name)
                                                    .AddBytes(AddressRateLimiter::KeyOf(address))
                                                    .Add(nowMs)
                                                    .Add(Number(_burst))
                                                    .Add(Number(_perMs)));
                // PostgreSQL's text form of a boolean is "t" or "f".
                if (row.Text(0, 1) == "t")
                    return std::int64_t{0};
                // Less than one token is left after the refill. With 0.25 tokens at 0.0001 per ms,
                // 0.75 are missing, which takes 7,500 ms and is rounded up to 8 seconds.
                const double tokens = std::stod(row.Text(0, 0));
                return std::max<std::int64_t>(
                    1, static_cast<std::int64_t>(std::ceil((1 - tokens) / _perMs / 1000.0)));
            });
        // The database away: the call itself will fail and say so; the limit is not the cause.
        return wait ? wait.Value() : 0;
    }

    // Failures here are logged by Run and cost at most one token or one late tidy.
    void Give(std::string_view address, std::int64_t) override {
        (void)_store.Run<Done>(Mode::Single, [&](PostgresConnection& db) -> Outcome<Done> {
            // KeyOf must be applied exactly as in TryTake, or the token would go to another
            // bucket.
            db.Query(kGiveToken, PostgresParams()
                                     .Add(_name)
                                     .AddBytes(AddressRateLimiter::KeyOf(address))
                                     .Add(Number(_burst)));
            return Done{};
        });
    }

private:
    // Seventeen significant digits let the server read back the same double; a shorter form would
    // shift the slow rates slightly. The longest such text is well below 32 characters.
    static std::string Number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }

    // Once a minute per process: the table stays as small as the addresses seen lately.
    void Tidy(std::int64_t nowMs) {
        std::int64_t last = _tidiedAtMs.load();
        // Of several threads arriving together, one succeeds in moving the time forward and does
        // the work; the others return at once. The time starts at 0, so the first call tidies.
        if (nowMs - last < 60'000 || !_tidiedAtMs.compare_exchange_strong(last, nowMs))
            return;
        // The time an empty bucket needs to fill up: a burst of 10 at 60 a minute takes 10,000 ms.
        // A bucket untouched for longer is full, so deleting it changes no answer, because a new
        // one starts full.
        const auto refill = static_cast<std::int64_t>(_burst / _perMs);
        (void)_store.Run<Done>(Mode::Single, [&](PostgresConnection& db) -> Outcome<Done> {
            db.Query(kDropFull, PostgresParams().Add(_name).Add(nowMs - refill));
            // OFFSET passes over the most recently used buckets and deletes the rest, so at most
            // kMaxAddresses remain under this name.
            db.Query(kDropOldest, PostgresParams().Add(_name).Add(kMaxAddresses));
            return Done{};
        });
    }

    static constexpr std::int64_t kMaxAddresses = 100'000;
    // A plain reference: the store has to outlive every limiter it made.
    PostgresStore& _store;
    const std::string _name;
    const double _perMs;
    const double _burst;
    // Belongs to this object and not to the database, so each process tidies on its own schedule.
    std::atomic<std::int64_t> _tidiedAtMs{0};
};

// Gives a limiter whose buckets are shared through the database.
std::unique_ptr<RateLimiter> PostgresStore::MakeRateLimiter(const std::string& name,
                                                            double perMinute, double burst) {
    // A rate of 0 or less goes to the base class: with it _perMs would not be positive, and the
    // waiting and refill times above divide by it.
    if (perMinute <= 0)
        return Store::MakeRateLimiter(name, perMinute, burst);
    return std::make_unique<SharedRateLimiter>(*this, name, perMinute, burst);
}

}  // namespace Services::Backend
