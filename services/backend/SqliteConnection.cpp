/*
 * Wraps SQLite so that failed calls become SqliteError and prepared statements are reused. Prepare
 * looks the text up in a cache owned by the connection and lends the statement out; the
 * SqliteStatement destructor resets it for the next use. The usual path is Prepare, Bind, then
 * Step or Run, with columns read between steps.
 */
#include "services/backend/SqliteConnection.h"

namespace Services::Backend {
namespace {

[[noreturn]] void Throw(sqlite3* db, int code, const char* what) {
    std::string message =
        std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw SqliteError(code, message);
}

}  // namespace

SqliteStatement::~SqliteStatement() {
    // The result is ignored because a reset repeats the error of the last step, which Step has
    // already thrown.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(_statement, index, value);
    if (rc != SQLITE_OK)
        Throw(sqlite3_db_handle(_statement), rc, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may point at a temporary.
    const int rc = sqlite3_bind_text64(_statement, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        Throw(sqlite3_db_handle(_statement), rc, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, std::size_t size) {
    const int rc = sqlite3_bind_blob64(_statement, index, data, size, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        Throw(sqlite3_db_handle(_statement), rc, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    const int rc = sqlite3_bind_null(_statement, index);
    if (rc != SQLITE_OK)
        Throw(sqlite3_db_handle(_statement), rc, "bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Throw(sqlite3_db_handle(_statement), rc, "step");
}

int SqliteStatement::Run() {
    while (Step()) {
    }
    // The count belongs to the connection's last finished INSERT, UPDATE or DELETE, so it has
    // meaning only after one of these.
    return sqlite3_changes(sqlite3_db_handle(_statement));
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(_statement, column);
}

std::string SqliteStatement::Text(int column) const {
    // The text is fetched before its size, since fetching may convert the value and change its
    // byte count. NULL comes back as an empty string; IsNull, asked first, tells the two apart.
    const auto* data = sqlite3_column_text(_statement, column);
    const int size = sqlite3_column_bytes(_statement, column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

SqliteConnection::SqliteConnection(const std::string& path, bool create) {
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at
    // once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message =
            "open " + path + ": " + (_db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
        // A failed open may still hand back a handle, and a throwing constructor runs no
        // destructor, so it is closed here.
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 5000);
    // A per-connection setting: without it the schema's REFERENCES and ON DELETE CASCADE clauses
    // could go unenforced.
    Exec("PRAGMA foreign_keys=ON");
    Exec("PRAGMA journal_mode=WAL");
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, statement] : _statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(_db);
}

SqliteStatement SqliteConnection::Prepare(const char* sql) {
    // Looked up by address, not by content: the pointer must stay valid and its text unchanged for
    // the connection's life.
    auto it = _statements.find(sql);
    if (it == _statements.end()) {
        sqlite3_stmt* statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK)
            Throw(_db, rc, "prepare");
        it = _statements.emplace(sql, statement).first;
    }
    return SqliteStatement(it->second);
}

void SqliteConnection::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = std::string("exec: ") + (message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqliteError(rc, text);
    }
}

SqliteReadTransaction::SqliteReadTransaction(SqliteConnection& connection)
    : _connection(connection) {
    _connection.Prepare("BEGIN").Run();
}

SqliteReadTransaction::~SqliteReadTransaction() {
    try {
        _connection.Prepare("COMMIT").Run();
    } catch (const SqliteError&) {
        // A read transaction has nothing to lose; the next BEGIN starts clean.
        sqlite3_exec(_connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace Services::Backend
