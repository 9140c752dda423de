#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Services::Backend {

/// A failed SQLite call; thrown inside the store only and turned into an Internal error at its
/// boundary.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
    int Code;
};

/// A cached prepared statement in use. Binds by index (1-based), steps, reads columns (0-based);
/// resets and clears its bindings when it goes, so the cache can hand it out again.
/// Transient: do not keep it past the connection or past the next Prepare of the same text.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement) : _statement(statement) {}
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, const void* data, std::size_t size);
    SqliteStatement& BindNull(int index);
    /// NULL when empty.
    SqliteStatement& Bind(int index, std::optional<std::int64_t> value) {
        return value ? Bind(index, *value) : BindNull(index);
    }

    /// True when a row is ready; false when done. Throws SqliteError on failure.
    bool Step();
    /// Steps to the end; answers the rows changed.
    int Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* _statement;
};

/// One SQLite connection with its prepared statements, used by one thread at a time. SQL text
/// is always a constant of the store: outside values go in through Bind only.
class SqliteConnection {
public:
    /// Opens (creating when `create`) with WAL and a busy timeout. Throws SqliteError.
    SqliteConnection(const std::string& path, bool create);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    /// The cached statement for this constant text, prepared on first use.
    SqliteStatement Prepare(const char* sql);
    /// Runs constant SQL without results (schema, pragmas, transaction control).
    void Exec(const char* sql);
    /// Whether no transaction is open.
    bool AutoCommit() const { return sqlite3_get_autocommit(_db) != 0; }
    std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(_db); }
    sqlite3* Handle() const { return _db; }

private:
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> _statements;
};

/// Opens a read transaction on a reader and ends it when it goes, so several selects see one
/// snapshot.
class SqliteReadTransaction {
public:
    explicit SqliteReadTransaction(SqliteConnection& connection);
    ~SqliteReadTransaction();

private:
    SqliteConnection& _connection;
};

}  // namespace Services::Backend
