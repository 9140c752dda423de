/*
 * Lends connections out under one mutex, preferring an idle one and opening another only below the
 * limit; a Lease hands its connection back through Return, which wakes one waiter.
 */
#include "services/backend/SqliteReaderPool.h"

namespace Services::Backend {

SqliteReaderPool::SqliteReaderPool(std::string path, std::size_t maxConnections)
    : _path(std::move(path)), _max(maxConnections == 0 ? 1 : maxConnections) {}

SqliteReaderPool::Lease SqliteReaderPool::Acquire() {
    std::unique_lock lock(_mutex);
    _returned.wait(lock, [this] { return !_idle.empty() || _opened < _max; });
    if (!_idle.empty()) {
        auto connection = std::move(_idle.back());
        _idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The place is counted before unlocking, so a slow open holds up nobody and concurrent callers
    // cannot pass _max. A failed open gives the place back and wakes a waiter.
    ++_opened;
    lock.unlock();
    try {
        auto connection = std::make_unique<SqliteConnection>(_path, false);
        connection->Exec("PRAGMA query_only=ON");
        return Lease(*this, std::move(connection));
    } catch (...) {
        std::lock_guard again(_mutex);
        --_opened;
        _returned.notify_one();
        throw;
    }
}

void SqliteReaderPool::Return(std::unique_ptr<SqliteConnection> connection) {
    {
        std::lock_guard lock(_mutex);
        _idle.push_back(std::move(connection));
    }
    _returned.notify_one();
}

}  // namespace Services::Backend
