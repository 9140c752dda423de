#include "services/backend/GroupCommitWriter.h"
#include "base/ThreadName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>

namespace Services::Backend {

struct GroupCommitWriter::Job {
    Durability Mode;
    Work Fn;
    std::promise<Status> Done;
    bool Failed = false;
    std::string Error;
};

namespace {

std::string Failure(int error, const std::string& what) {
    return what + ": " + std::strerror(error);
}

}  // namespace

GroupCommitWriter::GroupCommitWriter(std::unique_ptr<SqliteConnection> connection,
                                     std::size_t maxBatch, SyncFile syncFile)
    : _connection(std::move(connection)),
      _maxBatch(maxBatch == 0 ? 1 : maxBatch),
      _syncFile(syncFile ? std::move(syncFile) : SyncFile(::fdatasync)) {
    // The commit only writes the log; the sync thread makes it durable.
    _connection->Exec("PRAGMA synchronous=NORMAL");
    if (const char* db = sqlite3_db_filename(_connection->Handle(), "main"); db && *db) {
        // Only the write-ahead log makes a commit durable by syncing one file afterwards.
        auto mode = _connection->Prepare("PRAGMA journal_mode");
        if (!mode.Step() || mode.Text(0) != "wal")
            throw SqliteError(SQLITE_ERROR, std::string(db) + " cannot use a write-ahead log");
        _walPath = sqlite3_filename_wal(db);
    }
    _syncThread = std::thread([this] {
        Base::SetThreadName("backend-sync");
        SyncLoop();
    });
    _thread = std::thread([this] {
        Base::SetThreadName("backend-writer");
        Loop();
    });
}

GroupCommitWriter::~GroupCommitWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
    {
        std::lock_guard lock(_syncMutex);
        _syncStopping = true;
    }
    _syncWake.notify_all();
    _syncThread.join();
    if (_walFd >= 0)
        ::close(_walFd);
}

GroupCommitWriter::Status GroupCommitWriter::Run(Durability durability, Work work) {
    auto job = std::make_shared<Job>();
    job->Mode = durability;
    job->Fn = std::move(work);
    auto done = job->Done.get_future();
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return Status{false, "store is shutting down"};
        _queue.push_back(job);
    }
    _wake.notify_one();
    return done.get();
}

GroupCommitWriter::Stats GroupCommitWriter::GetStats() const {
    return Stats{_transactions.load(), _works.load(), _logSyncs.load()};
}

std::size_t GroupCommitWriter::Queued() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

void GroupCommitWriter::Loop() {
    std::vector<std::shared_ptr<Job>> batch;
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty())
                return;  // stopping and drained
            if (_queue.size() <= _maxBatch) {
                batch.swap(_queue);
            } else {
                batch.assign(_queue.begin(), _queue.begin() + static_cast<long>(_maxBatch));
                _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(_maxBatch));
            }
        }
        RunBatch(batch);
        batch.clear();
    }
}

void GroupCommitWriter::RunBatch(std::vector<std::shared_ptr<Job>>& batch) {
    std::string batchError;
    {
        std::lock_guard lock(_syncMutex);
        if (!_syncFailure.empty())
            batchError = _syncFailure;
    }
    if (batchError.empty()) {
        try {
            _connection->Prepare("BEGIN IMMEDIATE").Run();
            for (auto& job : batch) {
                _connection->Prepare("SAVEPOINT work").Run();
                bool keep = false;
                try {
                    keep = job->Fn(*_connection);
                } catch (const std::exception& e) {
                    job->Failed = true;
                    job->Error = e.what();
                }
                // Some failures (disk full, I/O) end the whole transaction inside SQLite.
                if (_connection->AutoCommit())
                    throw SqliteError(SQLITE_ABORT, "transaction aborted: " + job->Error);
                if (!keep)
                    _connection->Prepare("ROLLBACK TO work").Run();
                _connection->Prepare("RELEASE work").Run();
            }
            _connection->Prepare("COMMIT").Run();
            _transactions.fetch_add(1, std::memory_order_relaxed);
            _works.fetch_add(batch.size(), std::memory_order_relaxed);
        } catch (const std::exception& e) {
            batchError = std::string("storage failure: ") + e.what();
            if (!_connection->AutoCommit())
                sqlite3_exec(_connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    bool owed = false;
    if (batchError.empty()) {
        std::lock_guard lock(_syncMutex);
        ++_committed;
        for (auto& job : batch) {
            if (job->Mode == Durability::Full && !job->Failed) {
                _awaitingSync.emplace_back(_committed, std::move(job));
                owed = true;
            }
        }
    }
    if (owed)
        _syncWake.notify_one();
    for (auto& job : batch) {
        if (!job)
            continue;  // answered by the sync thread
        if (!batchError.empty()) {
            job->Done.set_value(Status{false, batchError});
        } else if (job->Failed) {
            job->Done.set_value(Status{false, "storage failure: " + job->Error});
        } else {
            job->Done.set_value(Status{true, {}});
        }
    }
}

void GroupCommitWriter::SyncLoop() {
    std::vector<std::shared_ptr<Job>> synced;
    for (;;) {
        std::uint64_t target = 0;
        {
            std::unique_lock lock(_syncMutex);
            _syncWake.wait(lock, [this] { return _syncStopping || !_awaitingSync.empty(); });
            if (_awaitingSync.empty())
                return;  // stopping and nothing owed
            target = _committed;
        }
        // Every commit up to `target` has written its frames already, so this covers them.
        std::string failure = SyncLog();
        _logSyncs.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(_syncMutex);
            if (!failure.empty()) {
                if (_syncFailure.empty())
                    _syncFailure = "storage failure: the log could not be synced: " + failure;
                failure = _syncFailure;
            }
            auto end = _awaitingSync.begin();
            while (end != _awaitingSync.end() && (!failure.empty() || end->first <= target)) {
                synced.push_back(std::move(end->second));
                ++end;
            }
            _awaitingSync.erase(_awaitingSync.begin(), end);
        }
        for (auto& job : synced) {
            if (failure.empty()) {
                job->Done.set_value(Status{true, {}});
            } else {
                job->Done.set_value(Status{false, failure});
            }
        }
        synced.clear();
    }
}

std::string GroupCommitWriter::SyncLog() {
    if (_walPath.empty())
        return {};  // no file behind the database
    if (_walFd < 0) {
        _walFd = ::open(_walPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (_walFd < 0) {
            const int error = errno;
            return Failure(error, "open " + _walPath);
        }
        // The log may be new: its name in the folder must be durable too.
        const auto folder = std::filesystem::path(_walPath).parent_path();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
        if (dir < 0) {
            const int error = errno;
            return Failure(error, "open " + folder.string());
        }
        const int error = ::fsync(dir) == 0 ? 0 : errno;
        ::close(dir);
        if (error != 0)
            return Failure(error, "sync " + folder.string());
    }
    if (_syncFile(_walFd) != 0) {
        const int error = errno;
        return Failure(error, "sync " + _walPath);
    }
    return {};
}

}  // namespace Services::Backend
