#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Services::Backend {

/// A failed PostgreSQL call; thrown inside the store only and turned into an Internal error at
/// its boundary. `SqlState` is the five-character code, empty when the connection failed.
class PostgresError : public std::runtime_error {
public:
    PostgresError(std::string sqlState, const std::string& message)
        : std::runtime_error(message), SqlState(std::move(sqlState)) {}
    std::string SqlState;
    /// The transaction lost a race it may win when run again (serialization, deadlock).
    bool Retryable() const { return SqlState == "40001" || SqlState == "40P01"; }
    bool UniqueViolation() const { return SqlState == "23505"; }
    /// A text the database's encoding cannot hold (a NUL character, invalid UTF-8).
    bool UnstorableText() const { return SqlState == "22021" || SqlState == "22P05"; }
};

/// The connection URL with any password replaced by "***", for messages and logs.
std::string RedactPostgresUrl(const std::string& url);

/// Parameters of one statement, sent as text except bytes, which go as binary.
class PostgresParams {
public:
    PostgresParams& Add(std::int64_t value);
    PostgresParams& Add(std::string_view text);
    PostgresParams& Add(const std::string& text) { return Add(std::string_view(text)); }
    PostgresParams& Add(const char* text) { return Add(std::string_view(text)); }
    /// NULL when empty.
    PostgresParams& Add(std::optional<std::int64_t> value);
    PostgresParams& AddBytes(std::string_view bytes);
    PostgresParams& AddTextArray(const std::vector<std::string>& texts);
    PostgresParams& AddIntArray(const std::vector<std::int64_t>& values);

    int Count() const { return static_cast<int>(_values.size()); }
    /// Valid until the parameters change, move or are copied.
    const char* const* Values() const;
    const int* Lengths() const;
    const int* Formats() const { return _formats.data(); }

private:
    void Push(std::optional<std::string> value, int format);
    std::vector<std::optional<std::string>> _values;
    std::vector<int> _formats;
    mutable std::vector<const char*> _pointers;  // into _values, taken when asked
    mutable std::vector<int> _lengths;
};

/// The rows a statement answered, in text form.
class PostgresResult {
public:
    explicit PostgresResult(PGresult* result) : _result(result, PQclear) {}
    int Rows() const { return PQntuples(_result.get()); }
    bool Empty() const { return Rows() == 0; }
    std::int64_t Int(int row, int column) const;
    std::string Text(int row, int column) const;
    bool IsNull(int row, int column) const;
    /// Rows changed by an INSERT, UPDATE or DELETE.
    std::int64_t Changed() const;

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> _result;
};

/// One connection, used by one thread at a time. Statements are prepared once per connection
/// and reused. SQL text is always a constant of the store: outside values go in as parameters.
class PostgresConnection {
public:
    /// Connects; throws PostgresError naming the server (never its password) and the cause.
    explicit PostgresConnection(const std::string& url);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    /// Runs one statement. Throws PostgresError.
    PostgresResult Query(const char* sql, const PostgresParams& params = {});
    /// Runs statements without parameters (DDL, BEGIN, COMMIT). Throws PostgresError.
    void Exec(const char* sql);
    /// False once the link to the server is lost or a transaction was left open; the pool then
    /// replaces the connection.
    bool Healthy() const;

private:
    PGconn* _conn = nullptr;
    std::unordered_map<const char*, std::string> _prepared;  // by the constant's address
};

/// Connections shared by the store's threads. A connection found broken is replaced at the next
/// lease, so the store recovers by itself once the server is back.
class PostgresPool {
public:
    PostgresPool(std::string url, std::size_t size);

    class Lease {
    public:
        Lease(PostgresPool& pool, std::unique_ptr<PostgresConnection> connection)
            : _pool(pool), _connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : _pool(other._pool), _connection(std::move(other._connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (_connection)
                _pool.Release(std::move(_connection));
        }
        PostgresConnection& operator*() { return *_connection; }
        PostgresConnection* operator->() { return _connection.get(); }

    private:
        PostgresPool& _pool;
        std::unique_ptr<PostgresConnection> _connection;
    };

    /// Waits for a free connection; connects a new one when the pool has room. Throws
    /// PostgresError when connecting fails.
    Lease Acquire();
    /// Closes the idle connections; used once one is found broken.
    void DropIdle();

private:
    void Release(std::unique_ptr<PostgresConnection> connection);

    std::string _url;
    std::size_t _size;
    std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<std::unique_ptr<PostgresConnection>> _idle;
    std::size_t _open = 0;
};

}  // namespace Services::Backend
