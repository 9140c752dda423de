// Two real bumper-backend processes on one PostgreSQL database serve the same players at once.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <latch>
#include <regex>
#include <string>
#include <thread>

#include "protocol/backend/Calls.h"
#include "protocol/backend/Messages.h"
#include "protocol/backend/MessagesJson.h"
#include "services/backend/BackendTestSupport.h"
#include "services/backend/PostgresTestServer.h"
#include "services/backend/SessionTickets.h"
#include "support/ChildProcess.h"

namespace {

namespace P = Protocol::Backend;
using TestSupport::ChildProcess;

// One bumper-backend process on the given database, started by the constructor. Construction does
// not wait for the server to be ready; Port does that.
struct Backend {
    explicit Backend(const std::string& url, std::vector<std::string> more = {})
        : Program(Arguments(url, std::move(more))) {}

    // Static because it runs in the initialiser of Program, before the object is complete. The
    // extra arguments go after the fixed ones.
    static std::vector<std::string> Arguments(const std::string& url,
                                              std::vector<std::string> more) {
        std::vector<std::string> args = {std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend",
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--db",
                                         url,
                                         "--seed",
                                         std::string(BUMPER_SOURCE_DIR) + "/assets/backend",
                                         "--dev-store-key",
                                         "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Reads the next line of output, so it works once per process. The long wait leaves time to
    // migrate and seed the database. It gives 0 when the line is not the expected one, which the
    // tests check before they connect.
    int Port() {
        const std::string line = Program.ReadLine(60);
        std::smatch match;
        if (!std::regex_search(line, match,
                               std::regex(R"(^bumper-backend listening on 127\.0\.0\.1:(\d+)\n$)")))
            return 0;
        return std::stoi(match[1].str());
    }

    ChildProcess Program;
};

// Posts a request to the path that its type names. Each call makes its own client, so threads
// share no connection. The result is false when no HTTP answer came, and callers check that before
// they read the status.
template <typename Request>
httplib::Result Call(int port, const Request& request) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    return client.Post(std::string(P::Describe(Request::kCall).Path), P::ToJson(request).dump(),
                       "application/json");
}

}  // namespace

// Checks that state lives in the database and not in one process: a session, a balance under
// concurrent debits, and a receipt that must be granted once.
TEST(BumperBackendPostgres, TwoProcessesShareSessionsWalletsAndReceipts) {
    BackendTest::PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << BackendTest::kNoPostgres;
    // Started together: both migrate and seed the empty database.
    Backend a(db.Url), b(db.Url);
    // Both processes are already running here, so waiting for the first does not hold back the
    // start of the second.
    const int ports[2] = {a.Port(), b.Port()};
    ASSERT_NE(ports[0], 0);
    ASSERT_NE(ports[1], 0);

    // An account made through one process, its ticket honoured by the other.
    auto login = Call(ports[0], P::LoginRequest{"bumper-rally", "device-guid-shared-0001", true});
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << login->body;
    const auto ticket = P::Parse<P::LoginResponse>(login->body).Value().SessionTicket;

    // 64 debits of 30 from the 1000 coins of the seed, split over both: 33 pass.
    constexpr int kDebits = 64;
    // Every call lands in one of three counts. The last takes missing answers and unexpected
    // errors, so they cannot pass as a lack of funds.
    std::atomic<int> taken{0}, refused{0}, other{0};
    {
        // The latch holds the threads until all 64 have arrived, so the debits overlap. Even and
        // odd indexes send 32 to each process.
        std::latch start(kDebits);
        std::vector<std::thread> threads;
        for (int i = 0; i < kDebits; ++i) {
            threads.emplace_back([&, i] {
                P::SubtractCurrencyRequest request;
                request.TitleId = "bumper-rally";
                request.SessionTicket = ticket;
                request.VirtualCurrency = "C0";
                request.Amount = 30;
                start.arrive_and_wait();
                auto answer = Call(ports[i % 2], request);
                if (answer && answer->status == 200)
                    ++taken;
                else if (answer && answer->body.find("InsufficientFunds") != std::string::npos)
                    ++refused;
                else
                    ++other;
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    EXPECT_EQ(other.load(), 0);
    // 33 debits take 990 of the 1000 coins, and the 10 left cannot pay for another 30. A lost
    // update between the processes would let more through.
    EXPECT_EQ(taken.load(), 33);
    EXPECT_EQ(refused.load(), kDebits - 33);

    // One receipt sent to both at once: one grant, both told the same result.
    P::ValidateReceiptRequest receipt;
    receipt.TitleId = "bumper-rally";
    receipt.SessionTicket = ticket;
    receipt.PurchaseData = BackendTest::PurchaseData("GPA.3300-0001", "coins_pack_2");
    receipt.Signature = BackendTest::Sign(BackendTest::DevPrivateKey(), receipt.PurchaseData);
    // Each thread writes its own element, and the strings are read after both joins, so no lock is
    // needed.
    std::string answers[2];
    {
        std::latch start(2);
        auto send = [&](int i) {
            start.arrive_and_wait();
            auto answer = Call(ports[i], receipt);
            if (answer && answer->status == 200)
                answers[i] = answer->body;
        };
        std::thread first(send, 0), second(send, 1);
        first.join();
        second.join();
    }
    // Two failed calls would leave two equal empty strings, so the comparison below needs this
    // check first.
    ASSERT_FALSE(answers[0].empty());
    EXPECT_EQ(answers[0], answers[1]);

    // Custom ids are kept hashed.
    const std::string player =
        db.Scalar("SELECT player_id FROM players WHERE custom_id = '" +
                  Services::Backend::SessionTickets::CustomIdHash("device-guid-shared-0001") + "'");
    // 1000 - 990 + 12000 makes 12010, with the coins of the pack added once; a second grant would
    // give 24010.
    EXPECT_EQ(
        db.Scalar("SELECT amount FROM balances WHERE currency = 'C0' AND player_id = " + player),
        std::to_string(1000 - 33 * 30 + 12000));
    // The ledger must add up to the same 12010, which also means that the opening 1000 coins have
    // an entry there.
    EXPECT_EQ(
        db.Scalar("SELECT SUM(delta) FROM ledger WHERE currency = 'C0' AND player_id = " + player),
        std::to_string(1000 - 33 * 30 + 12000));
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE reason = 'receipt'"), "1");

    a.Program.Signal(SIGTERM);
    b.Program.Signal(SIGTERM);
    EXPECT_EQ(a.Program.Wait(15), 0);
    EXPECT_EQ(b.Program.Wait(15), 0);
}

TEST(BumperBackendPostgres, TwoProcessesCountOneLimitOfLoginsAndNewAccountsPerAddress) {
    BackendTest::PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << BackendTest::kNoPostgres;
    // 14 logins at once and 10 new accounts at once from one address, in all: each process
    // counting its own would let twice as many through.
    Backend a(db.Url, {"--logins-per-minute", "14"}), b(db.Url, {"--logins-per-minute", "14"});
    const int ports[2] = {a.Port(), b.Port()};
    ASSERT_NE(ports[0], 0);
    ASSERT_NE(ports[1], 0);
    // Alternates between the processes by index and returns the HTTP status, or 0 without an
    // answer, which counts as neither passed nor limited. Any answer other than 200 must say when
    // to retry.
    auto login = [&](int i, const std::string& customId, bool create) {
        auto answer = Call(ports[i % 2], P::LoginRequest{"bumper-rally", customId, create});
        if (!answer)
            return 0;
        EXPECT_TRUE(answer->status == 200 || !answer->get_header_value("Retry-After").empty());
        return answer->status;
    };

    // Twelve new accounts are tried, six through each process. Ten succeed and two meet the
    // account limit, but all twelve use up logins: 14 - 12 leaves two.
    int made = 0, refused = 0;
    for (int i = 0; i < 12; ++i) {
        const int status = login(i, "device-guid-limit-" + std::to_string(1000 + i), true);
        made += status == 200;
        refused += status == 429;
    }
    EXPECT_EQ(made, 10);
    EXPECT_EQ(refused, 2);
    // Two logins are left (one more comes every 4.3 s).
    int in = 0, limited = 0;
    // Logs in to the first account made above without creating one, so the account limit plays no
    // part. The bounds are loose because time passes: two to four of the six may get in, as up to
    // two more logins can become free meanwhile.
    for (int i = 0; i < 6; ++i) {
        const int status = login(i, "device-guid-limit-1000", false);
        in += status == 200;
        limited += status == 429;
    }
    EXPECT_GE(in, 2);
    EXPECT_GE(limited, 2);
    // Two rows in all, not two per process, show that both count in the same buckets.
    const std::string buckets = db.Scalar("SELECT COUNT(*) FROM rate_buckets");
    EXPECT_EQ(buckets, "2");  // logins and accounts of 127.0.0.1

    a.Program.Signal(SIGTERM);
    b.Program.Signal(SIGTERM);
    EXPECT_EQ(a.Program.Wait(15), 0);
    EXPECT_EQ(b.Program.Wait(15), 0);
}
