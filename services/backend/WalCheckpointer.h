#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "services/backend/SqliteConnection.h"

namespace Services::Backend {

/// Moves WAL checkpoints off the writer: SQLite would otherwise copy the log into the database
/// (and sync it) inside whichever commit crosses the threshold, stalling every write waiting
/// behind it. Attach turns the writer's own checkpoints off and wakes a thread of its own,
/// which checkpoints passively beside the writer.
class WalCheckpointer {
public:
    /// Opens its own connection to `path`; checkpoints once the log holds `pages` pages, and
    /// starts the log over once it still holds `restartPages` after a checkpoint.
    WalCheckpointer(const std::string& path, int pages = 1000, int restartPages = 65536);
    /// Stops the thread; detach the writer (or destroy it) first.
    ~WalCheckpointer();

    /// Hooks the writer's commits. The writer must not outlive this object.
    void Attach(SqliteConnection& writer);

private:
    static constexpr int RestartWaitMs = 50;

    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
    void Loop();

    std::unique_ptr<SqliteConnection> _connection;
    int _pages;
    int _restartPages;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _pending = false;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace Services::Backend
