/*
 * Exercises a group commit writer on real SQLite files in temporary folders: how queued works
 * share a transaction, when a write is answered, and what a failed log sync does. Run blocks its
 * caller until there is an answer, so the tests call it from separate threads and steer the order
 * with gates, either a condition variable inside a work or a sync function that waits for the
 * test. A test waits until the writer reaches the gate, queues more writes, opens the gate, and
 * joins a thread before reading its status.
 */
#include "services/backend/GroupCommitWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "BackendTestSupport.h"

using namespace BackendTest;
using B::Durability;
using B::GroupCommitWriter;
using B::SqliteConnection;

namespace {

// Reads through a connection of its own, so rows of a transaction still open in the writer are not
// counted.
std::int64_t Count(const std::filesystem::path& path) {
    SqliteConnection db(path.string(), false);
    auto select = db.Prepare("SELECT COUNT(*) FROM t");
    select.Step();
    return select.Int(0);
}

// Polls for up to ten seconds and returns false on timeout, so a condition that never comes true
// becomes a failed assertion.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::yield();
    }
    return false;
}

}  // namespace

TEST(GroupCommitWriter, WritesQueuedDuringACommitShareTheNextOneAndFailAlone) {
    TempDir dir;
    const auto path = dir.Path / "w.db";
    auto connection = std::make_unique<SqliteConnection>(path.string(), true);
    connection->Exec("CREATE TABLE t (v INTEGER NOT NULL)");
    GroupCommitWriter writer(std::move(connection));

    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> started{false};
    auto insert = [](std::int64_t v) {
        return [v](SqliteConnection& db) {
            db.Prepare("INSERT INTO t (v) VALUES (?)").Bind(1, v).Run();
            return true;
        };
    };
    // The first work holds the writer's transaction open until the others are queued.
    std::thread first([&] {
        EXPECT_TRUE(writer
                        .Run(Durability::Full,
                             [&](SqliteConnection& db) {
                                 // Set from inside the work, so once the test sees it the first
                                 // transaction is already under way and later calls can only queue
                                 // behind it.
                                 started = true;
                                 std::unique_lock lock(mutex);
                                 cv.wait(lock, [&] { return release; });
                                 return insert(1)(db);
                             })
                        .Committed);
    });
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    std::vector<std::thread> others;
    std::vector<GroupCommitWriter::Status> statuses(4);
    others.emplace_back([&] { statuses[0] = writer.Run(Durability::Normal, insert(2)); });
    others.emplace_back([&] {
        // Inserts, then asks to be undone: only its own rows go.
        statuses[1] = writer.Run(Durability::Full, [&](SqliteConnection& db) {
            insert(100)(db);
            return false;
        });
    });
    others.emplace_back([&] {
        // The exception has to undo row 200 as well, although that insert succeeded, and must
        // leave the neighbouring works of the same transaction intact.
        statuses[2] = writer.Run(Durability::Full, [&](SqliteConnection& db) -> bool {
            insert(200)(db);
            db.Prepare("INSERT INTO t (v) VALUES (NULL)").Run();  // NOT NULL: throws
            return true;
        });
    });
    others.emplace_back([&] { statuses[3] = writer.Run(Durability::Normal, insert(3)); });
    // All four must be queued before the release; a late one could land in a third transaction and
    // break the count of two below.
    ASSERT_TRUE(WaitFor([&] { return writer.Queued() == 4; }));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    first.join();
    for (auto& t : others)
        t.join();

    EXPECT_TRUE(statuses[0].Committed);
    EXPECT_TRUE(statuses[1].Committed);  // committed, with its own changes rolled back
    EXPECT_FALSE(statuses[2].Committed);
    EXPECT_NE(statuses[2].Error.find("NOT NULL"), std::string::npos) << statuses[2].Error;
    EXPECT_TRUE(statuses[3].Committed);
    const auto stats = writer.GetStats();
    // Works that were undone or that threw count too: 1 held + 4 queued = 5.
    EXPECT_EQ(stats.Works, 5u);
    EXPECT_EQ(stats.Transactions, 2u);  // the held one, then the four queued behind it
    EXPECT_GE(stats.LogSyncs, 1u);      // one sync may cover both commits
    EXPECT_LE(stats.LogSyncs, 2u);
    EXPECT_EQ(Count(path), 3);  // 1, 2 and 3
}

namespace {

// A log sync that holds until the test lets it go, counting the syncs begun.
struct HeldSync {
    // Guards the plain fields below, which the syncing thread and the test both use.
    std::mutex Mutex;
    std::condition_variable Changed;
    // Syncs are numbered from 1 in the order they begin; sync n returns once Released is at least
    // n.
    int Begun = 0;
    int Released = 0;
    int Error = 0;               // errno for every sync from now on; 0 succeeds
    std::filesystem::path File;  // what the last sync was of

    // The returned function keeps a pointer to this object, so the object must outlive the writer
    // that calls it.
    GroupCommitWriter::SyncFile Fn() {
        return [this](int fd) {
            std::unique_lock lock(Mutex);
            // On Linux this link resolves an open descriptor to its path, which lets a test check
            // which file was synced.
            File = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
            const int mine = ++Begun;
            Changed.notify_all();
            // Waiting gives up the mutex, so WaitBegun and Release can run while the sync is held.
            Changed.wait(lock, [&] { return Released >= mine; });
            // Set after the wait, since locking and waiting may themselves change errno.
            errno = Error;
            return Error == 0 ? 0 : -1;
        };
    }
    bool WaitBegun(int n) {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Begun >= n; });
    }
    // Takes a sync number, not an increment: Release(2) lets both sync 1 and sync 2 finish.
    void Release(int upTo) {
        std::lock_guard lock(Mutex);
        Released = upTo;
        Changed.notify_all();
    }
};

// Done may be polled while the thread runs; Status is a plain value, so read it only after joining
// the thread.
struct Answer {
    std::atomic<bool> Done{false};
    GroupCommitWriter::Status Status;
};

// The writer and the answer are captured by reference and must stay alive until the returned
// thread is joined.
std::thread RunIn(GroupCommitWriter& writer, Durability durability, std::int64_t v,
                  Answer& answer) {
    return std::thread([&writer, durability, v, &answer] {
        answer.Status = writer.Run(durability, [v](SqliteConnection& db) {
            db.Prepare("INSERT INTO t (v) VALUES (?)").Bind(1, v).Run();
            return true;
        });
        answer.Done = true;
    });
}

std::unique_ptr<SqliteConnection> TableT(const std::filesystem::path& path) {
    auto connection = std::make_unique<SqliteConnection>(path.string(), true);
    connection->Exec("CREATE TABLE t (v INTEGER NOT NULL)");
    return connection;
}

}  // namespace

TEST(GroupCommitWriter, AFullWriteIsAnsweredOnlyAfterASyncBegunAfterItsCommit) {
    TempDir dir;
    // Declared before the writer so that it is destroyed after it.
    HeldSync sync;
    GroupCommitWriter writer(TableT(dir.Path / "w.db"), 512, sync.Fn());

    Answer first, normal, second;
    std::thread a = RunIn(writer, Durability::Full, 1, first);
    ASSERT_TRUE(sync.WaitBegun(1));
    // The writer goes on while the disk works: a normal write is answered at its commit, and
    // a full one committed now needs a sync of its own.
    std::thread b = RunIn(writer, Durability::Normal, 2, normal);
    // This join returns while sync 1 is still held, which shows that a normal write does not wait
    // for the disk.
    b.join();
    EXPECT_TRUE(normal.Status.Committed);
    std::thread c = RunIn(writer, Durability::Full, 3, second);
    // Row 3 is now committed, yet sync 1 began before that commit and so cannot vouch for it.
    ASSERT_TRUE(WaitFor([&] { return Count(dir.Path / "w.db") == 3; }));
    EXPECT_FALSE(first.Done);

    sync.Release(1);
    a.join();
    EXPECT_TRUE(first.Status.Committed);
    ASSERT_TRUE(sync.WaitBegun(2));
    EXPECT_FALSE(second.Done);
    sync.Release(2);
    c.join();
    EXPECT_TRUE(second.Status.Committed);
    EXPECT_EQ(writer.GetStats().LogSyncs, 2u);
    // The folder is made canonical because the descriptor's link gives a resolved path, while the
    // temp folder may be reached through a symlink.
    EXPECT_EQ(sync.File, std::filesystem::canonical(dir.Path) / "w.db-wal");  // the log itself
}

TEST(GroupCommitWriter, AFailedSyncFailsTheWritesWaitingForItAndEveryWriteAfter) {
    TempDir dir;
    HeldSync sync;
    sync.Error = EIO;
    GroupCommitWriter writer(TableT(dir.Path / "w.db"), 512, sync.Fn());

    Answer full, later;
    std::thread a = RunIn(writer, Durability::Full, 1, full);
    ASSERT_TRUE(sync.WaitBegun(1));
    sync.Release(1);
    a.join();
    EXPECT_FALSE(full.Status.Committed);
    EXPECT_NE(full.Status.Error.find("could not be synced"), std::string::npos)
        << full.Status.Error;

    // A normal write waits for no sync of its own, so its failure shows that the writer remembers
    // the earlier error.
    RunIn(writer, Durability::Normal, 2, later).join();
    EXPECT_FALSE(later.Status.Committed);
    EXPECT_EQ(later.Status.Error, full.Status.Error);
    // The one row is the first write's: it was committed before its sync failed, so a failed
    // status does not mean the row is absent.
    EXPECT_EQ(Count(dir.Path / "w.db"), 1);  // nothing written after the failure
}

TEST(GroupCommitWriter, RefusesADatabaseWithoutAWriteAheadLog) {
    TempDir dir;
    auto connection = TableT(dir.Path / "w.db");
    connection->Exec("PRAGMA journal_mode=DELETE");
    // Its commits would never be made durable by a sync of the log.
    try {
        GroupCommitWriter writer(std::move(connection));
        FAIL() << "a database without a log was taken";
    } catch (const B::SqliteError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot use a write-ahead log"), std::string::npos)
            << e.what();
    }
}
