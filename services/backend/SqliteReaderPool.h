#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/backend/SqliteConnection.h"

namespace Services::Backend {

/// Read-only connections beside the writer, opened on demand up to a limit; WAL lets them read
/// while the writer writes. A caller leases one connection for one read.
class SqliteReaderPool {
public:
    SqliteReaderPool(std::string path, std::size_t maxConnections);

    /// A connection lent to one caller; back to the pool when it goes.
    class Lease {
    public:
        Lease(SqliteReaderPool& pool, std::unique_ptr<SqliteConnection> connection)
            : _pool(pool), _connection(std::move(connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { _pool.Return(std::move(_connection)); }
        SqliteConnection& operator*() { return *_connection; }

    private:
        SqliteReaderPool& _pool;
        std::unique_ptr<SqliteConnection> _connection;
    };

    /// Blocks while every connection is lent and the limit is reached. Throws SqliteError.
    Lease Acquire();

private:
    void Return(std::unique_ptr<SqliteConnection> connection);

    std::string _path;
    std::size_t _max;
    std::size_t _opened = 0;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<SqliteConnection>> _idle;
};

}  // namespace Services::Backend
