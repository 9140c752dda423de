#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/backend/SqliteConnection.h"

namespace Services::Backend {

/// How a write must reach the disk before it is answered. Full: the WAL is synced at commit
/// (money, receipts). Normal: the commit survives a crash of the process, and a power loss only
/// as far as the next Full commit (sessions, user data, statistics, events).
enum class Durability { Normal, Full };

/// The one writer connection. Writes from many threads queue up; the writer thread runs all
/// that are waiting in one transaction, each inside its own savepoint, and commits once, so
/// concurrent writes share one sync. A caller is answered only after that commit returned.
class GroupCommitWriter {
public:
    /// Runs inside the writer's transaction. True keeps its changes, false rolls back just this
    /// work. May throw SqliteError, which also rolls back just this work.
    using Work = std::function<bool(SqliteConnection&)>;

    struct Status {
        bool Committed = false;  // the transaction holding the work is on disk
        std::string Error;       // why not, when !Committed
    };

    struct Stats {
        std::uint64_t Transactions = 0;  // commits made
        std::uint64_t Works = 0;         // works run in them
        std::uint64_t FullSyncs = 0;     // commits with synchronous=FULL
    };

    /// Takes the connection; `maxBatch` bounds the works of one transaction.
    explicit GroupCommitWriter(std::unique_ptr<SqliteConnection> connection,
                               std::size_t maxBatch = 512);
    /// Finishes every queued work, then stops the thread.
    ~GroupCommitWriter();

    /// Blocks until the work's transaction has committed or failed. Thread-safe.
    Status Run(Durability durability, Work work);

    Stats GetStats() const;
    /// Works waiting for the next transaction.
    std::size_t Queued() const;

private:
    struct Job;
    void Loop();
    void RunBatch(std::vector<std::shared_ptr<Job>>& batch);

    std::unique_ptr<SqliteConnection> _connection;
    std::size_t _maxBatch;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<std::shared_ptr<Job>> _queue;
    bool _stopping = false;
    bool _fullSync = true;
    std::atomic<std::uint64_t> _transactions{0};
    std::atomic<std::uint64_t> _works{0};
    std::atomic<std::uint64_t> _fullSyncs{0};
    std::thread _thread;
};

}  // namespace Services::Backend
