#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/backend/SqliteConnection.h"

namespace Services::Backend {

/// How a write must reach the disk before it is answered. Full: the log is synced after the
/// commit (money, receipts). Normal: the commit survives a crash of the process, and a power
/// loss only as far as the next sync (sessions, user data, statistics, events).
enum class Durability { Normal, Full };

/// The one writer connection. Writes from many threads queue up; the writer thread runs all
/// that are waiting in one transaction, each inside its own savepoint, and commits once, so
/// concurrent writes share one commit.
///
/// Commits themselves never wait for the disk. A second thread syncs the write-ahead log, and
/// a Full work is answered only once a sync that began after its commit has returned. The
/// writer meanwhile runs the next transaction, so its work and the disk's overlap instead of
/// taking turns. A failed sync leaves the disk's state unknown: every Full work waiting and
/// every write after it fails.
class GroupCommitWriter {
public:
    /// Runs inside the writer's transaction. True keeps its changes, false rolls back just this
    /// work. May throw SqliteError, which also rolls back just this work.
    using Work = std::function<bool(SqliteConnection&)>;

    struct Status {
        bool Committed = false;  // the transaction holding the work is as durable as asked
        std::string Error;       // why not, when !Committed
    };

    struct Stats {
        std::uint64_t Transactions = 0;  // commits made
        std::uint64_t Works = 0;         // works run in them
        std::uint64_t LogSyncs = 0;      // syncs of the log that Full works waited for
    };

    /// Makes a file's written data durable; 0 or -1 with errno, as fdatasync answers.
    using SyncFile = std::function<int(int fd)>;

    /// Takes the connection, which must be in WAL mode on a file; `maxBatch` bounds the works
    /// of one transaction.
    explicit GroupCommitWriter(std::unique_ptr<SqliteConnection> connection,
                               std::size_t maxBatch = 512, SyncFile syncFile = {});
    /// Finishes every queued work and every sync owed, then stops the threads.
    ~GroupCommitWriter();

    /// Blocks until the work's transaction has committed (and, for Full, reached the disk) or
    /// failed. Thread-safe.
    Status Run(Durability durability, Work work);

    Stats GetStats() const;
    /// Works waiting for the next transaction.
    std::size_t Queued() const;

private:
    struct Job;
    void Loop();
    void RunBatch(std::vector<std::shared_ptr<Job>>& batch);
    void SyncLoop();
    /// Makes what was written to the log so far durable; empty when it is, else why not.
    std::string SyncLog();

    std::unique_ptr<SqliteConnection> _connection;
    std::size_t _maxBatch;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<std::shared_ptr<Job>> _queue;
    bool _stopping = false;

    SyncFile _syncFile;
    std::string _walPath;
    int _walFd = -1;  // the sync thread's own
    std::mutex _syncMutex;
    std::condition_variable _syncWake;
    std::uint64_t _committed = 0;  // commits made, numbered in order
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Job>>> _awaitingSync;
    bool _syncStopping = false;
    std::string _syncFailure;  // set once; from then on nothing is written

    std::atomic<std::uint64_t> _transactions{0};
    std::atomic<std::uint64_t> _works{0};
    std::atomic<std::uint64_t> _logSyncs{0};
    std::thread _syncThread;
    std::thread _thread;
};

}  // namespace Services::Backend
