#include "services/backend/SchemaMigrations.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "services/backend/ReceiptVerifier.h"
#include "services/backend/SessionTickets.h"

namespace Services::Backend {
namespace {

// Append only: a released step is never edited.
constexpr std::array<const char*, 7> kSteps{
    R"SQL(
CREATE TABLE titles (
    title_id TEXT PRIMARY KEY,
    display_name TEXT NOT NULL DEFAULT '',
    allow_client_add_currency INTEGER NOT NULL DEFAULT 0,
    store_public_key TEXT NOT NULL DEFAULT '',
    store_catalog_version TEXT NOT NULL DEFAULT '',
    ticket_lifetime_seconds INTEGER NOT NULL DEFAULT 86400,
    max_user_data_value_bytes INTEGER NOT NULL DEFAULT 32768,
    max_user_data_total_bytes INTEGER NOT NULL DEFAULT 262144,
    max_user_data_keys INTEGER NOT NULL DEFAULT 64
) WITHOUT ROWID;
CREATE TABLE currencies (
    title_id TEXT NOT NULL REFERENCES titles(title_id),
    code TEXT NOT NULL,
    display_name TEXT NOT NULL DEFAULT '',
    initial_deposit INTEGER NOT NULL DEFAULT 0 CHECK (initial_deposit >= 0),
    PRIMARY KEY (title_id, code)
) WITHOUT ROWID;
CREATE TABLE title_data (
    title_id TEXT NOT NULL REFERENCES titles(title_id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (title_id, key)
) WITHOUT ROWID;
CREATE TABLE catalog_items (
    title_id TEXT NOT NULL REFERENCES titles(title_id),
    catalog_version TEXT NOT NULL,
    item_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    display_name TEXT NOT NULL DEFAULT '',
    consumable INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (title_id, catalog_version, item_id)
) WITHOUT ROWID;
CREATE TABLE catalog_amounts (
    title_id TEXT NOT NULL,
    catalog_version TEXT NOT NULL,
    item_id TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('price', 'grant')),
    position INTEGER NOT NULL,
    currency TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK (amount >= 0),
    PRIMARY KEY (title_id, catalog_version, item_id, kind, currency),
    FOREIGN KEY (title_id, catalog_version, item_id)
        REFERENCES catalog_items(title_id, catalog_version, item_id) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE statistic_definitions (
    title_id TEXT NOT NULL REFERENCES titles(title_id),
    name TEXT NOT NULL,
    aggregation TEXT NOT NULL CHECK (aggregation IN ('sum', 'max', 'last')),
    max_change INTEGER,
    min_interval_ms INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (title_id, name)
) WITHOUT ROWID;
CREATE TABLE players (
    player_id INTEGER PRIMARY KEY,
    title_id TEXT NOT NULL REFERENCES titles(title_id),
    custom_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL,
    UNIQUE (title_id, custom_id)
);
CREATE TABLE sessions (
    ticket_hash BLOB PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(player_id),
    title_id TEXT NOT NULL,
    issued_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_player ON sessions(player_id, expires_at);
CREATE TABLE user_data (
    player_id INTEGER NOT NULL REFERENCES players(player_id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (player_id, key)
) WITHOUT ROWID;
CREATE TABLE balances (
    player_id INTEGER NOT NULL REFERENCES players(player_id),
    currency TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK (amount >= 0),
    PRIMARY KEY (player_id, currency)
) WITHOUT ROWID;
CREATE TABLE ledger (
    entry_id INTEGER PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(player_id),
    currency TEXT NOT NULL,
    delta INTEGER NOT NULL,
    balance_after INTEGER NOT NULL CHECK (balance_after >= 0),
    reason TEXT NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL
);
CREATE INDEX ledger_by_player ON ledger(player_id, entry_id);
CREATE TABLE player_statistics (
    player_id INTEGER NOT NULL REFERENCES players(player_id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    updated_at_ms INTEGER NOT NULL,
    PRIMARY KEY (player_id, name)
) WITHOUT ROWID;
CREATE TABLE receipts (
    title_id TEXT NOT NULL,
    order_id TEXT NOT NULL,
    player_id INTEGER NOT NULL REFERENCES players(player_id),
    product_id TEXT NOT NULL,
    result TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (title_id, order_id)
) WITHOUT ROWID;
CREATE TABLE events (
    event_id INTEGER PRIMARY KEY,
    title_id TEXT NOT NULL,
    player_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    client_time_ms INTEGER NOT NULL,
    body TEXT NOT NULL,
    received_at_ms INTEGER NOT NULL
);
)SQL",
    // Display names for leaderboards, and the index that ranks a statistic.
    R"SQL(
ALTER TABLE players ADD COLUMN display_name TEXT NOT NULL DEFAULT '';
CREATE INDEX player_statistics_by_value ON player_statistics(name, value DESC, player_id);
)SQL",
    // A player's ledger as one chain per currency, newest first, headed by the balance row. An
    // index by player made every money write dirty one more page per player, and the commit's
    // sync grew with them.
    R"SQL(
ALTER TABLE balances ADD COLUMN last_entry_id INTEGER;
ALTER TABLE ledger ADD COLUMN previous_entry_id INTEGER;
UPDATE ledger SET previous_entry_id = (
    SELECT MAX(earlier.entry_id) FROM ledger AS earlier
    WHERE earlier.player_id = ledger.player_id AND earlier.currency = ledger.currency
      AND earlier.entry_id < ledger.entry_id);
UPDATE balances SET last_entry_id = (
    SELECT MAX(entry_id) FROM ledger
    WHERE ledger.player_id = balances.player_id AND ledger.currency = balances.currency);
DROP INDEX ledger_by_player;
)SQL",
    // Hardening. Order ids are unique per store (its key), across titles; a repeat already
    // honoured on a second title keeps its row under a store id of its own. The custom id, the
    // guest's permanent credential, is kept hashed like session tickets. Analytics events have
    // a daily quota per player. A statistic may refuse steps below a smallest change.
    R"SQL(
ALTER TABLE receipts ADD COLUMN store_id TEXT NOT NULL DEFAULT '';
UPDATE receipts SET store_id = store_id_of(
    (SELECT store_public_key FROM titles WHERE titles.title_id = receipts.title_id));
UPDATE receipts SET store_id = store_id || '/' || title_id WHERE EXISTS (
    SELECT 1 FROM receipts AS earlier
    WHERE earlier.store_id = receipts.store_id AND earlier.order_id = receipts.order_id
      AND (earlier.created_at < receipts.created_at
           OR (earlier.created_at = receipts.created_at AND earlier.title_id < receipts.title_id)));
CREATE UNIQUE INDEX receipts_by_store ON receipts(store_id, order_id);
UPDATE players SET custom_id = custom_id_hash(custom_id);
CREATE TABLE event_usage (
    player_id INTEGER PRIMARY KEY REFERENCES players(player_id),
    window_start_ms INTEGER NOT NULL,
    events INTEGER NOT NULL,
    bytes INTEGER NOT NULL
);
ALTER TABLE statistic_definitions ADD COLUMN min_change INTEGER;
)SQL",
    // Bots: accounts that play like players and stay off the leaderboards.
    R"SQL(
ALTER TABLE players ADD COLUMN is_bot INTEGER NOT NULL DEFAULT 0;
)SQL",
    // The PostgreSQL store's shared limits per address. One process serves a file, so its limits
    // are counted in memory: nothing to store, the step keeps both stores' versions in step.
    "SELECT 1;",
    // A login past the session cap ends the player's oldest sessions, found newest first along
    // this index (which holds the ticket hash, the table's key) with no sort and no look into
    // the table; the expired ones stay one range of it.
    R"SQL(
DROP INDEX sessions_by_player;
CREATE INDEX sessions_by_player_age ON sessions(player_id, expires_at, issued_at);
)SQL",
};

// SQL functions the steps call for what only this program computes.
void TextFunction(sqlite3_context* context, int, sqlite3_value** values,
                  std::string (*compute)(std::string_view)) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string result = compute(
        text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(values[0])))
             : std::string_view());
    sqlite3_result_text(context, result.data(), static_cast<int>(result.size()), SQLITE_TRANSIENT);
}

void RegisterFunctions(SqliteConnection& connection) {
    const auto add = [&](const char* name,
                         void (*function)(sqlite3_context*, int, sqlite3_value**)) {
        if (sqlite3_create_function(connection.Handle(), name, 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, function, nullptr,
                                    nullptr) != SQLITE_OK)
            throw SqliteError(sqlite3_errcode(connection.Handle()),
                              std::string("cannot register ") + name);
    };
    add("store_id_of", [](sqlite3_context* c, int n, sqlite3_value** v) {
        TextFunction(c, n, v, [](std::string_view pem) { return ReceiptVerifier::StoreId(pem); });
    });
    add("custom_id_hash", [](sqlite3_context* c, int n, sqlite3_value** v) {
        TextFunction(c, n, v, [](std::string_view id) { return SessionTickets::CustomIdHash(id); });
    });
}

}  // namespace

int SchemaMigrations::LatestVersion() {
    return static_cast<int>(kSteps.size());
}

int SchemaMigrations::CurrentVersion(SqliteConnection& connection) {
    {
        auto exists = connection.Prepare(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
        if (!exists.Step())
            return 0;
    }
    auto version = connection.Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    version.Step();
    return static_cast<int>(version.Int(0));
}

void SchemaMigrations::Migrate(SqliteConnection& connection, std::int64_t now, int upTo) {
    connection.Exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        "version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)");
    const int current = CurrentVersion(connection);
    RegisterFunctions(connection);
    if (current > LatestVersion()) {
        throw SqliteError(SQLITE_ERROR, "database schema version " + std::to_string(current) +
                                            " is newer than this program's " +
                                            std::to_string(LatestVersion()));
    }
    for (int version = current + 1; version <= std::min(upTo, LatestVersion()); ++version) {
        connection.Exec("BEGIN IMMEDIATE");
        try {
            // A concurrent opener may have applied it meanwhile.
            if (CurrentVersion(connection) < version) {
                connection.Exec(kSteps[static_cast<std::size_t>(version - 1)]);
                connection
                    .Prepare("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)")
                    .Bind(1, static_cast<std::int64_t>(version))
                    .Bind(2, now)
                    .Run();
            }
            connection.Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

}  // namespace Services::Backend
