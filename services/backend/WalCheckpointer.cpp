#include "services/backend/WalCheckpointer.h"

#include "base/ThreadName.h"
#include "services/backend/ServerLog.h"

namespace Services::Backend {

WalCheckpointer::WalCheckpointer(const std::string& path, int pages, int restartPages)
    : _connection(std::make_unique<SqliteConnection>(path, false)),
      _pages(pages),
      _restartPages(restartPages) {
    // A restart holds the writer back while it waits for readers, and readers that keep
    // overlapping can starve it: it gives up soon and is tried again at a later commit, long
    // before the writer's own wait for the lock would run out.
    sqlite3_busy_timeout(_connection->Handle(), RestartWaitMs);
    _thread = std::thread([this] {
        Base::SetThreadName("wal-checkpoint");
        Loop();
    });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void WalCheckpointer::Attach(SqliteConnection& writer) {
    writer.Exec("PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(writer.Handle(), &WalCheckpointer::OnCommit, this);
}

int WalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (pages < checkpointer->_pages)
        return SQLITE_OK;
    {
        std::lock_guard lock(checkpointer->_mutex);
        if (checkpointer->_pending)
            return SQLITE_OK;
        checkpointer->_pending = true;
    }
    checkpointer->_wake.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::Loop() {
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || _pending; });
            if (_stopping)
                return;
        }
        // Passive: copies what no reader still needs, never blocks the writer or readers.
        int logPages = 0;
        int rc = sqlite3_wal_checkpoint_v2(_connection->Handle(), nullptr,
                                           SQLITE_CHECKPOINT_PASSIVE, &logPages, nullptr);
        // The log starts over only at a moment when no reader is inside it, which never comes
        // while reads keep overlapping, so it would grow without end. A long log is restarted
        // instead: that waits for the readers in it and holds the writer back meanwhile, so the
        // bound is high enough for this to be rare under load.
        if (rc == SQLITE_OK && logPages >= _restartPages)
            rc = sqlite3_wal_checkpoint_v2(_connection->Handle(), nullptr,
                                           SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            ServerLog::Error(std::string("WalCheckpointer: ") +
                             sqlite3_errmsg(_connection->Handle()));
        std::lock_guard lock(_mutex);
        _pending = false;
    }
}

}  // namespace Services::Backend
