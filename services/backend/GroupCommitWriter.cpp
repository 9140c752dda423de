#include "services/backend/GroupCommitWriter.h"

#include <future>

namespace Services::Backend {

struct GroupCommitWriter::Job {
    Durability Mode;
    Work Fn;
    std::promise<Status> Done;
    bool Failed = false;
    std::string Error;
};

GroupCommitWriter::GroupCommitWriter(std::unique_ptr<SqliteConnection> connection,
                                     std::size_t maxBatch)
    : _connection(std::move(connection)), _maxBatch(maxBatch == 0 ? 1 : maxBatch) {
    _connection->Exec("PRAGMA synchronous=FULL");
    _thread = std::thread([this] { Loop(); });
}

GroupCommitWriter::~GroupCommitWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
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
    return Stats{_transactions.load(), _works.load(), _fullSyncs.load()};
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
    bool full = false;
    for (const auto& job : batch)
        full = full || job->Mode == Durability::Full;
    std::string batchError;
    try {
        // One sync level per transaction: the strictest of its works.
        if (full != _fullSync) {
            _connection->Prepare(full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL")
                .Run();
            _fullSync = full;
        }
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
        if (full)
            _fullSyncs.fetch_add(1, std::memory_order_relaxed);
    } catch (const std::exception& e) {
        batchError = std::string("storage failure: ") + e.what();
        if (!_connection->AutoCommit())
            sqlite3_exec(_connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (auto& job : batch) {
        if (!batchError.empty()) {
            job->Done.set_value(Status{false, batchError});
        } else if (job->Failed) {
            job->Done.set_value(Status{false, "storage failure: " + job->Error});
        } else {
            job->Done.set_value(Status{true, {}});
        }
    }
}

}  // namespace Services::Backend
