#include "services/backend/WalCheckpointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "BackendTestSupport.h"

using namespace BackendTest;
using B::SqliteConnection;
using B::WalCheckpointer;

// Readers hand their snapshot on in a relay, so some reader is always inside the log: it then
// never starts over by itself and would keep every page ever written.
TEST(WalCheckpointer, KeepsTheLogBoundedWhileReadsNeverPause) {
    TempDir dir;
    const auto path = (dir.Path / "w.db").string();
    SqliteConnection writer(path, true);
    writer.Exec("CREATE TABLE t (v BLOB NOT NULL)");
    writer.Exec("PRAGMA synchronous=NORMAL");
    WalCheckpointer checkpointer(path, 16, 64);
    checkpointer.Attach(writer);

    std::atomic<bool> stop{false};
    std::atomic<int> tickets{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            SqliteConnection reader(path, false);
            while (!stop) {
                reader.Exec("BEGIN");
                {
                    auto select = reader.Prepare("SELECT COUNT(*) FROM t");
                    select.Step();
                }
                const int mine = ++tickets;
                while (!stop && tickets.load() == mine)  // until the next reader is inside
                    std::this_thread::yield();
                reader.Exec("COMMIT");
            }
        });
    }

    // The log's header counts its restarts (big-endian, at byte 12).
    auto restarts = [&] {
        std::ifstream wal(path + "-wal", std::ios::binary);
        unsigned char header[16] = {};
        wal.read(reinterpret_cast<char*>(header), sizeof header);
        return (header[12] << 24) | (header[13] << 16) | (header[14] << 8) | header[15];
    };
    const std::vector<std::uint8_t> row(1000, 7);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int rows = 0;
    // 20,000 rows are some 5,000 pages, far past the bound of 64.
    while (restarts() == 0 && rows < 20000 && std::chrono::steady_clock::now() < deadline) {
        auto insert = writer.Prepare("INSERT INTO t (v) VALUES (?)");
        insert.BindBlob(1, row.data(), row.size()).Run();
        ++rows;
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    sqlite3_wal_hook(writer.Handle(), nullptr, nullptr);  // the checkpointer goes first

    EXPECT_GT(restarts(), 0) << rows << " rows written, about " << rows / 4 << " pages";
    EXPECT_GT(tickets.load(), 3);
}
