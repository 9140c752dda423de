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

std::int64_t Count(const std::filesystem::path& path) {
    SqliteConnection db(path.string(), false);
    auto select = db.Prepare("SELECT COUNT(*) FROM t");
    select.Step();
    return select.Int(0);
}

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
        statuses[2] = writer.Run(Durability::Full, [&](SqliteConnection& db) -> bool {
            insert(200)(db);
            db.Prepare("INSERT INTO t (v) VALUES (NULL)").Run();  // NOT NULL: throws
            return true;
        });
    });
    others.emplace_back([&] { statuses[3] = writer.Run(Durability::Normal, insert(3)); });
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
    EXPECT_EQ(stats.Works, 5u);
    EXPECT_EQ(stats.Transactions, 2u);  // the held one, then the four queued behind it
    EXPECT_EQ(stats.FullSyncs, 2u);
    EXPECT_EQ(Count(path), 3);  // 1, 2 and 3
}
