// The floor the backend's money writes are measured against: one balance update and one ledger
// row per transaction, committed one by one on a single connection, with no server around it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void BareMoneyTransaction(benchmark::State& state, const char* synchronous) {
    // The process id keeps two runs at the same time out of each other's database.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bumper-bench-sqlite-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bare.db").string();
    // CREATE TABLE fails on a table that exists, so a file left by an interrupted run has to go
    // first.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, synchronous);
    Exec(db,
         "CREATE TABLE balances (player_id INTEGER, currency TEXT, amount INTEGER CHECK (amount >= "
         "0), "
         "PRIMARY KEY (player_id, currency)) WITHOUT ROWID");
    Exec(db,
         "CREATE TABLE ledger (entry_id INTEGER PRIMARY KEY, player_id INTEGER, currency TEXT, "
         "delta INTEGER, "
         "balance_after INTEGER, reason TEXT, reference TEXT, created_at INTEGER)");
    // Each transaction takes 1, so this balance lasts for a billion of them before the CHECK would
    // refuse the update.
    Exec(db, "INSERT INTO balances VALUES (1, 'C0', 1000000000)");
    sqlite3_stmt *begin, *update, *insert, *commit;
    // IMMEDIATE takes the write lock at the start instead of at the first write.
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(
        db, "UPDATE balances SET amount = amount - 1 WHERE player_id = 1 AND currency = 'C0'", -1,
        &update, nullptr);
    // entry_id is left out, so SQLite assigns the next one and the rows do not clash.
    sqlite3_prepare_v2(db,
                       "INSERT INTO ledger (player_id, currency, delta, balance_after, reason, "
                       "reference, created_at) "
                       "VALUES (1, 'C0', -1, 0, 'subtract', '', 0)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    for (auto _ : state) {
        for (sqlite3_stmt* statement : {begin, update, insert, commit}) {
            // None of the four returns rows, so SQLITE_DONE is the one good result. A statement
            // that failed to prepare is null and fails here too.
            if (sqlite3_step(statement) != SQLITE_DONE)
                state.SkipWithError("sqlite step failed");
            // A finished statement has to be reset before the next iteration steps it again.
            sqlite3_reset(statement);
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Statements go before the connection, as sqlite3_close refuses to close while any are open;
    // the folder goes last.
    for (sqlite3_stmt* statement : {begin, update, insert, commit})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}

void BM_BareMoneyTransactionFull(benchmark::State& state) {
    BareMoneyTransaction(state, "PRAGMA synchronous=FULL");
}
void BM_BareMoneyTransactionNormal(benchmark::State& state) {
    BareMoneyTransaction(state, "PRAGMA synchronous=NORMAL");
}

}  // namespace

// Commits wait for the disk, which CPU time would hardly show, so wall time is measured.
BENCHMARK(BM_BareMoneyTransactionFull)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareMoneyTransactionNormal)->UseRealTime()->MinTime(2.0);
