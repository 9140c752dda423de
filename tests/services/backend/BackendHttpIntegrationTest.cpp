/*
 * Runs the backend's HTTP server on loopback ports and talks to it as clients do, over real
 * sockets. The fixture starts a service with its store behind the server, and the tests compare
 * the answers with what the store holds afterwards. Derived fixtures hook into the store's fail
 * points or tighten the server's limits to reach failures, held workers and full queues on
 * purpose. Raw sockets serve where a client library would send too well-formed a request. The last
 * tests set up servers of their own, to control start, stop and login rate.
 */
#include "protocol/backend/MessagesJson.h"
#include "services/backend/BackendHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "BackendTestSupport.h"

using namespace BackendTest;
using nlohmann::json;
using P::ErrorCode;

namespace {

// An HTTP status with its parsed body. A negative status is the client library's error number, for
// a request that got no answer at all.
struct Answer {
    int Status = 0;
    json Body;
    // Gives ErrorCode::Count when the body is no error report, so a comparison with a real code
    // fails instead of throwing.
    ErrorCode Code() const {
        P::ErrorReport report;
        if (!Body.is_object() || !P::ReadErrorBody(Body.dump(), report))
            return ErrorCode::Count;
        return report.Code;
    }
};

class HttpFixture : public ::testing::Test {
protected:
    // Both hooks are optional: the fail point is handed to the store's side, and configure may
    // change the options before the server is built from them.
    explicit HttpFixture(std::function<void(const char*)> failPoint = {},
                         std::function<void(B::BackendHttpServerOptions&)> configure = {})
        : Backend(std::move(failPoint)) {
        B::BackendHttpServerOptions options;
        // Idle connections are let go after a second, which keeps the tests short.
        options.KeepAliveTimeoutSeconds = 1;
        if (configure)
            configure(options);
        Server = std::make_unique<B::BackendHttpServer>(*Backend.Service, options);
        // Port 0 lets the system choose a free port, so test runs side by side do not collide; the
        // chosen one is read back from the server.
        auto port = Server->Bind("127.0.0.1", 0);
        if (!port)
            throw std::runtime_error(port.Error().Message);
        auto operatorPort = Server->BindOperator("127.0.0.1", 0);
        if (!operatorPort)
            throw std::runtime_error(operatorPort.Error().Message);
        // Both addresses are bound before the server starts, so a client made after this finds
        // them listening.
        Server->Start();
    }
    ~HttpFixture() override {
        // The shared client goes first, so that its kept-alive connection is closed before the
        // server stops.
        _client.reset();
        Server->Stop();
    }

    // Makes a separate connection each time, for tests that need several at once or one per
    // thread.
    std::unique_ptr<httplib::Client> Client(bool forOperator = false) {
        auto client = std::make_unique<httplib::Client>(
            "127.0.0.1", forOperator ? Server->OperatorPort() : Server->Port());
        client->set_keep_alive(true);
        client->set_read_timeout(10);
        return client;
    }

    Answer Post(httplib::Client& client, const std::string& path, const std::string& body) {
        auto result = client.Post(path.c_str(), body, "application/json");
        // No HTTP answer came; the negated error number cannot be mistaken for a status.
        if (!result)
            return Answer{-static_cast<int>(result.error()), json{}};
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // Code() then reports as Count.
        return Answer{result->status, json::parse(result->body, nullptr, false)};
    }
    Answer Post(const std::string& path, const json& body) {
        // Uses the shared client, which exists from SetUp on.
        return Post(*_client, path, body.dump());
    }

    template <typename Request>
    Answer Call(const Request& request) {
        // The request's type names its call and the call's description gives the path, so the two
        // cannot drift apart in a test.
        return Post(std::string(P::Describe(Request::kCall).Path), P::ToJson(request));
    }

    // Logs in and creates the account if needed. It throws on failure with the answer's body as
    // text, since a helper that returns a value cannot use a fatal assertion.
    P::LoginResponse Login(const std::string& customId, const std::string& title = "title-a") {
        auto answer = Call(P::LoginRequest{title, customId, true});
        auto login = P::FromJson<P::LoginResponse>(answer.Body);
        if (!login)
            throw std::runtime_error(answer.Body.dump());
        return login.Value();
    }

    // Declared before the server, which works on this service: members are destroyed in reverse
    // order, so the server goes first.
    ServiceFixture Backend;
    std::unique_ptr<B::BackendHttpServer> Server;

private:
    std::unique_ptr<httplib::Client> _client = nullptr;

protected:
    void SetUp() override { _client = Client(); }
};

// Adds up a player's ledger entries in one currency. The starting deposits are entries too, so the
// sum must equal the balance and not just the change since login.
std::int64_t LedgerSum(B::Store& store, const P::LoginResponse& login, const std::string& code) {
    std::int64_t sum = 0;
    for (const auto& entry : store.Ledger(std::stoll(login.PlayerId), 100000).Value())
        if (entry.Code == code)
            sum += entry.Delta;
    return sum;
}

}  // namespace

TEST_F(HttpFixture, SameIdentifierReachesTheSameAccount) {
    auto first = Call(P::LoginRequest{"title-a", "device-guid-1", true});
    ASSERT_EQ(first.Status, 200);
    EXPECT_TRUE(first.Body["newlyCreated"].get<bool>());
    auto again = Call(P::LoginRequest{"title-a", "device-guid-1", true});
    ASSERT_EQ(again.Status, 200);
    EXPECT_FALSE(again.Body["newlyCreated"].get<bool>());
    // The same player id shows that the second login found the account and did not make another.
    EXPECT_EQ(again.Body["playerId"], first.Body["playerId"]);
}

TEST_F(HttpFixture, ConcurrentSubtractsNeverOverdrawAndTheLedgerAgrees) {
    const auto login = Login("guest-0001");  // C0 starts at 350
    constexpr int kRequests = 64;
    // Each thread writes its own slot and the slots are read after the join, so they need no lock.
    std::vector<int> status(kRequests);
    std::vector<ErrorCode> codes(kRequests, ErrorCode::Internal);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRequests; ++i) {
        threads.emplace_back([&, i] {
            // A connection per thread lets the requests really overlap instead of queueing on one
            // client.
            auto client = Client();
            P::SubtractCurrencyRequest request;
            request.TitleId = "title-a";
            request.SessionTicket = login.SessionTicket;
            request.VirtualCurrency = "C0";
            // Four full rounds of 1 to 13 already ask 4 * 91 = 364, more than the 350 there is, so
            // some requests must be refused.
            request.Amount = i % 13 + 1;  // 64 requests ask 438 in all
            auto answer =
                Post(*client, "/v1/SubtractUserVirtualCurrency", P::ToJson(request).dump());
            status[i] = answer.Status;
            if (answer.Status != 200)
                codes[i] = answer.Code();
            if (answer.Status == 200) {
                // A balance below 0 in an accepted answer would mean that two requests had spent
                // the same money.
                EXPECT_GE(answer.Body["balance"].get<std::int64_t>(), 0);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::int64_t taken = 0;
    int refused = 0;
    for (int i = 0; i < kRequests; ++i) {
        if (status[i] == 200) {
            taken += i % 13 + 1;
        } else {
            ++refused;
            EXPECT_EQ(status[i], 409) << i;
            EXPECT_EQ(codes[i], ErrorCode::InsufficientFunds);
        }
    }
    // Makes sure that the money did run out; without a refusal the test would say nothing about
    // overdrawing.
    EXPECT_GT(refused, 0);
    const auto balance = Backend.Store->Balances(std::stoll(login.PlayerId)).Value().at("C0");
    EXPECT_GE(balance, 0);
    // Exactly the accepted amounts are gone: a lost update would leave more, a charge for a
    // refused request less.
    EXPECT_EQ(balance, 350 - taken);
    EXPECT_EQ(LedgerSum(*Backend.Store, login, "C0"), balance);
}

// Lets a test break the store in the middle of a transaction. Rows are counted while Armed is set,
// so the deposits made by a login before that do not use up the count.
class FailingStoreFixture : public HttpFixture {
protected:
    FailingStoreFixture()
        : HttpFixture([this](const char* point) {
              // Fails the second balance row of one transaction: after the debit, before the grant.
              if (Armed && std::string_view(point) == "balance_change" && ++Calls == 2)
                  throw B::SqliteError(SQLITE_IOERR, "injected failure");
          }) {}
    std::atomic<bool> Armed{false};
    std::atomic<int> Calls{0};
};

TEST_F(FailingStoreFixture, PurchaseIsAllOrNothingWhenTheStoreFailsMidway) {
    const auto login = Login("guest-0001");
    P::PurchaseItemRequest buy;
    buy.TitleId = "title-a";
    buy.SessionTicket = login.SessionTicket;
    buy.CatalogVersion = "v1";
    buy.ItemId = "gold_pack_0";
    buy.VirtualCurrency = "C0";
    buy.Price = 100;
    // Set after the login, so that the next two balance rows are the purchase's own.
    Armed = true;
    auto failed = Call(buy);
    EXPECT_EQ(failed.Status, 500);
    EXPECT_EQ(failed.Code(), ErrorCode::Internal);
    // The hook was reached twice, so the debit had been made when the failure came and had to be
    // rolled back.
    EXPECT_EQ(Calls.load(), 2);
    const auto id = std::stoll(login.PlayerId);
    EXPECT_EQ(Backend.Store->Balances(id).Value(),
              (std::map<std::string, std::int64_t>{{"C0", 350}, {"C1", 20}}));
    EXPECT_EQ(Backend.Store->Ledger(id, 100).Value().size(), 2u);  // the two initial deposits

    // The same request goes through once the store works, so the failed attempt left nothing
    // behind that blocks it.
    Armed = false;
    auto bought = Call(buy);
    ASSERT_EQ(bought.Status, 200) << bought.Body.dump();
    // 350 - 100 = 250 paid in C0, and 20 + 5 = 25 after the pack's 5 C1.
    EXPECT_EQ(Backend.Store->Balances(id).Value(),
              (std::map<std::string, std::int64_t>{{"C0", 250}, {"C1", 25}}));
}

TEST_F(HttpFixture, ReceiptsForgedReplayedAndStolen) {
    const auto alice = Login("guest-alice");
    const auto bob = Login("guest-bob");
    const std::string data = PurchaseData("GPA.77", "coins_pack_2");
    P::ValidateReceiptRequest validate;
    validate.TitleId = "title-a";
    validate.SessionTicket = alice.SessionTicket;
    validate.PurchaseData = data;
    // Signed with the right key but over another product's data, so a check of the key alone would
    // let it pass.
    validate.Signature = Sign(DevPrivateKey(), PurchaseData("GPA.77", "gold_pack_0"));  // forged
    auto forged = Call(validate);
    EXPECT_EQ(forged.Status, 403);
    EXPECT_EQ(forged.Code(), ErrorCode::InvalidSignature);

    validate.Signature = Sign(DevPrivateKey(), data);
    auto first = Call(validate);
    ASSERT_EQ(first.Status, 200) << first.Body.dump();
    auto replay = Call(validate);
    ASSERT_EQ(replay.Status, 200);
    // Sending a receipt again gives the first answer once more, so a client that lost the reply
    // can retry.
    EXPECT_EQ(replay.Body, first.Body);
    // 12000 was added once, although the receipt was accepted twice.
    EXPECT_EQ(LedgerSum(*Backend.Store, alice, "C0"), 350 + 12000);

    // The data and signature are still valid; just the player who sends them has changed.
    validate.SessionTicket = bob.SessionTicket;
    auto stolen = Call(validate);
    EXPECT_EQ(stolen.Status, 403);
    EXPECT_EQ(stolen.Code(), ErrorCode::ReceiptOfOtherPlayer);
    // Still the starting balance: the refusal credited nothing.
    EXPECT_EQ(LedgerSum(*Backend.Store, bob, "C0"), 350);
}

TEST_F(HttpFixture, RefusesRequestsWithoutValidTicketOfOtherTitleOrTooLarge) {
    const auto login = Login("guest-0001");
    // 401 stands for a ticket that is missing or unknown, 403 for a real ticket used with another
    // title, and 400 for a fault in the request itself. The unknown title comes with a real ticket
    // and is still reported as an unknown title, so the title is looked up before the ticket is
    // matched to it.
    struct Case {
        json Body;
        int Status;
        ErrorCode Code;
    } cases[] = {
        {{{"titleId", "title-a"}}, 401, ErrorCode::MissingTicket},
        {{{"titleId", "title-a"}, {"sessionTicket", std::string(64, '0')}},
         401,
         ErrorCode::InvalidTicket},
        {{{"titleId", "title-b"}, {"sessionTicket", login.SessionTicket}},
         403,
         ErrorCode::TicketOfOtherTitle},
        {{{"titleId", "unknown"}, {"sessionTicket", login.SessionTicket}},
         400,
         ErrorCode::UnknownTitle},
        {{{"sessionTicket", login.SessionTicket}}, 400, ErrorCode::InvalidRequest},
    };
    for (const auto& c : cases) {
        auto answer = Post("/v1/GetUserInventory", c.Body);
        EXPECT_EQ(answer.Status, c.Status) << c.Body.dump();
        EXPECT_EQ(answer.Code(), c.Code) << c.Body.dump();
        // Each refusal carries a text as well as a code.
        EXPECT_FALSE(answer.Body["error"]["message"].get<std::string>().empty());
    }
    auto client = Client();
    // Cut off after the colon, so it fails in the parser before any field is looked at.
    auto notJson = Post(*client, "/v1/GetUserInventory", "{\"titleId\": ");
    EXPECT_EQ(notJson.Status, 400);
    EXPECT_EQ(notJson.Code(), ErrorCode::InvalidRequest);

    auto unknownPath = Post(*client, "/v1/DropEverything", "{}");
    EXPECT_EQ(unknownPath.Status, 404);
    EXPECT_EQ(unknownPath.Code(), ErrorCode::UnknownCall);

    P::UpdateUserDataRequest huge;
    huge.TitleId = "title-a";
    huge.SessionTicket = login.SessionTicket;
    // 2 MiB of text in a single value puts the whole body over the server's limit.
    huge.Data = {{"base_player_gamestate", std::string(2 * 1024 * 1024, 'x')}};
    auto tooLarge = Call(huge);
    EXPECT_EQ(tooLarge.Status, 413);
    EXPECT_EQ(tooLarge.Code(), ErrorCode::BodyTooLarge);
    // The refusal came before anything was stored.
    EXPECT_TRUE(Backend.Store->UserData(std::stoll(login.PlayerId), {}).Value().empty());
}

TEST_F(HttpFixture, TextWithQuotesAndSqlFragmentsIsStoredAsItIs) {
    // Quotes, a semicolon and a comment mark would change a statement built by joining strings; as
    // bound text they are plain characters.
    const std::string customId = R"(robert'); DROP TABLE players;-- "x")";
    const auto login = Login(customId);
    const std::string value =
        R"({"Nick":"a\"b'c","q":"' OR '1'='1","semi":"; DELETE FROM user_data;"})";
    P::UpdateUserDataRequest update;
    update.TitleId = "title-a";
    update.SessionTicket = login.SessionTicket;
    // The key gets the same treatment as the value, since both end up in the store.
    update.Data = {{R"(key'"; --)", value}};
    ASSERT_EQ(Call(update).Status, 200);
    P::GetUserDataRequest read;
    read.TitleId = "title-a";
    read.SessionTicket = login.SessionTicket;
    read.Keys = {R"(key'"; --)"};
    auto answer = Call(read);
    ASSERT_EQ(answer.Status, 200);
    // Compared character by character with what was sent, so neither added nor removed escapes get
    // through.
    EXPECT_EQ(answer.Body["data"][R"(key'"; --)"].get<std::string>(), value);
    // Kept hashed, like a session ticket, so the stored form of such text is its digest.
    auto player =
        Backend.Store->FindPlayer("title-a", B::SessionTickets::CustomIdHash(customId)).Value();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->CustomId, B::SessionTickets::CustomIdHash(customId));
}

TEST_F(HttpFixture, HealthAndMetricsOnlyOnTheOperatorAddress) {
    const auto login = Login("guest-0001");
    P::SubtractCurrencyRequest subtract;
    subtract.TitleId = "title-a";
    subtract.SessionTicket = login.SessionTicket;
    subtract.VirtualCurrency = "C0";
    // More than the starting 350, so this gives one InsufficientFunds for the metrics to count.
    subtract.Amount = 1000;
    EXPECT_EQ(Call(subtract).Status, 409);
    auto players = Client();
    // On the players' address these paths are answered like any unknown one.
    for (const char* path : {"/healthz", "/metrics"}) {
        auto answer = players->Get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << path;
    }
    auto client = Client(true);
    // Sent to the operator's address, where the path does not exist, so it must not show in the
    // login count below.
    auto calls = Post(*client, "/v1/LoginWithCustomId", "{}");
    EXPECT_EQ(calls.Status, 404);  // and no calls there
    auto health = client->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    auto metrics = client->Get("/metrics");
    ASSERT_TRUE(metrics);
    // One, from the login at the start of the test.
    EXPECT_NE(metrics->body.find("bumper_backend_requests_total{call=\"login\"} 1"),
              std::string::npos);
    EXPECT_NE(
        metrics->body.find(
            "bumper_backend_errors_total{call=\"subtract_currency\",code=\"InsufficientFunds\"} 1"),
        std::string::npos);
    // The refused call is timed as well: its duration is counted along with its error.
    EXPECT_NE(metrics->body.find(
                  "bumper_backend_request_duration_seconds_count{call=\"subtract_currency\"} 1"),
              std::string::npos);
}

namespace {

// A raw connection, for what an HTTP client library would not send.
class RawConnection {
public:
    // Connects from a chosen loopback address, so that one machine can play several clients to a
    // server that counts by address.
    explicit RawConnection(int port, const char* from = "127.0.0.1") {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval wait{10, 0};  // bounds every read of the test
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in local{};
        // The local port stays 0, so the system picks one and the address alone is fixed.
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        // Kept as a flag for the test to assert on, since a constructor has no result to return.
        Connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawConnection() { ::close(_fd); }
    bool Send(std::string_view bytes) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would end the test
        // process with SIGPIPE; this way it comes back as false, as does a partial send.
        return ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    /// What arrives until the server closes (or the read times out).
    std::string ReadToClose() {
        std::string all;
        char chunk[4096];
        for (;;) {
            const auto n = ::recv(_fd, chunk, sizeof chunk, 0);
            // Zero is an orderly close and a negative result a timeout or an error; either way the
            // bytes received so far are returned.
            if (n <= 0)
                return all;
            all.append(chunk, static_cast<std::size_t>(n));
        }
    }
    bool Connected = false;

private:
    int _fd = -1;
};

// The same identifier each time: the first login creates the account and later ones find it.
std::string LoginText() {
    return P::ToJson(P::LoginRequest{"title-a", "guest-fresh", true}).dump();
}

// Small limits that a test can reach within a second or two: two workers, 40 connections for an
// address, one second for the headers and 64 KiB for a body.
class FrontEndFixture : public HttpFixture {
protected:
    FrontEndFixture()
        : HttpFixture({}, [](B::BackendHttpServerOptions& options) {
              options.WorkerThreads = 2;
              options.MaxConnectionsPerAddress = 40;
              options.HeaderTimeoutSeconds = 1;
              options.MaxBodyBytes = 64 * 1024;
          }) {}
};

}  // namespace

// A body nesting 60,000 levels used to overflow the server's stack before the ticket was read.
TEST_F(HttpFixture, DeeplyNestedBodyIsRefusedAndTheServerGoesOn) {
    // The body has no ticket, yet the answer is 400 and not 401, so the nesting is refused before
    // the ticket is looked for.
    const std::string body = R"({"titleId":"title-a","events":[{"name":"e","body":{"x":)" +
                             std::string(60000, '[') + std::string(60000, ']') + "}}]}";
    auto client = Client();
    auto answer = Post(*client, "/v1/WriteEvents", body);
    EXPECT_EQ(answer.Status, 400);
    EXPECT_EQ(answer.Code(), ErrorCode::InvalidRequest);
    // A crash would take the server down with it, so a login that still works shows that it
    // survived.
    EXPECT_EQ(Call(P::LoginRequest{"title-a", "guest-after", true}).Status, 200);
}

// Connections that hold a request half-sent or sit idle once held a thread each; with more of
// them than workers, a new player could not log in.
TEST_F(FrontEndFixture, IdleAndSlowConnectionsLeaveRoomForANewPlayer) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 10; ++i) {
        held.push_back(std::make_unique<RawConnection>(Server->Port()));
        ASSERT_TRUE(held.back()->Connected);
        // The blank line that ends the headers is left out, so the server has to keep waiting for
        // the rest.
        ASSERT_TRUE(held.back()->Send("POST /v1/LoginWithCustomId HTTP/1.1\r\nHost: x\r\n"));
    }
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(Client());
        // Each client completes a login and stays connected; with the ten above that makes 20 open
        // connections against two workers, still below the cap of 40.
        ASSERT_EQ(Post(*idle.back(), "/v1/LoginWithCustomId", LoginText()).Status, 200);
    }
    auto fresh = Client();
    // Shorter than the default of 10 seconds, so that a server with its workers tied up fails the
    // test soon.
    fresh->set_read_timeout(5);
    EXPECT_EQ(Post(*fresh, "/v1/LoginWithCustomId", LoginText()).Status, 200);

    // A request whose headers do not arrive in time is dropped, and its connection with it.
    const std::string rest = held.front()->ReadToClose();
    // The connection is closed without an error page.
    EXPECT_TRUE(rest.empty()) << rest;
}

TEST_F(FrontEndFixture, ChunkedBodyIsHeldToTheBodyLimit) {
    RawConnection raw(Server->Port());
    ASSERT_TRUE(raw.Connected);
    // A chunked request gives no length up front, so the server has to count the bytes as they
    // come in.
    ASSERT_TRUE(
        raw.Send("POST /v1/WriteEvents HTTP/1.1\r\nHost: x\r\n"
                 "Transfer-Encoding: chunked\r\n\r\n"));
    // The chunk's size is written in hexadecimal: 4000 is 16384 bytes, so the fifth chunk already
    // takes the body past 64 KiB.
    const std::string chunk = "4000\r\n" + std::string(0x4000, ' ') + "\r\n";
    // A failed send ends the loop early, as the server may close before it has taken all eight
    // chunks.
    for (int i = 0; i < 8 && raw.Send(chunk); ++i) {  // 128 KiB against a 64 KiB limit
    }
    const std::string answer = raw.ReadToClose();
    // rfind from position 0 asks whether the text starts with this. The closing chunk was not
    // sent, so the answer came without waiting for the body's end.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("BodyTooLarge"), std::string::npos);
}

TEST_F(FrontEndFixture, ConnectionsPastThePerAddressCapAreToldToComeBack) {
    // Keeps the 40 connections open; closed ones would no longer count towards the cap.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 40; ++i) {
        held.push_back(std::make_unique<RawConnection>(Server->Port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->Connected);
    }
    RawConnection over(Server->Port(), "127.0.0.2");
    // The connection itself succeeds, and the refusal comes as an HTTP answer although no request
    // was sent.
    ASSERT_TRUE(over.Connected);
    const std::string answer = over.ReadToClose();
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
    EXPECT_NE(answer.find("ServerBusy"), std::string::npos);
    // Other addresses are not held back by it.
    EXPECT_EQ(Call(P::LoginRequest{"title-a", "guest-other", true}).Status, 200);
}

namespace {

// One worker and room for one request in line; the store's writer can be held inside a money
// write, so that the worker waits in a call.
class SaturatedFixture : public HttpFixture {
protected:
    SaturatedFixture()
        : HttpFixture(
              [this](const char* point) {
                  // While Hold is off, money writes pass straight through, so a test can log in
                  // first and have its deposits made.
                  if (std::string_view(point) != "balance_change" || !Hold)
                      return;
                  // Tells the test that the worker is now inside the write.
                  Held = true;
                  // The wait has a limit, so a test that fails before it clears Hold does not
                  // leave the worker stuck for good.
                  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                  while (Hold && std::chrono::steady_clock::now() < limit)
                      std::this_thread::yield();
              },
              [](B::BackendHttpServerOptions& options) {
                  options.IoThreads = 1;  // which then runs no calls itself
                  options.WorkerThreads = 1;
                  options.MaxQueuedRequests = 1;
              }) {}
    // Hold is the test's order to wait and Held the hook's reply that it is waiting; both are
    // atomic because they cross threads.
    std::atomic<bool> Hold{false};
    std::atomic<bool> Held{false};
};

}  // namespace

TEST_F(SaturatedFixture, ASaturatedServerAnswersBusyAtOnceAndServesOnceFree) {
    const auto login = Login("guest-0001");
    P::SubtractCurrencyRequest subtract;
    subtract.TitleId = "title-a";
    subtract.SessionTicket = login.SessionTicket;
    subtract.VirtualCurrency = "C0";
    subtract.Amount = 1;
    // Set after the login, whose own deposits would otherwise be held.
    Hold = true;
    Answer held;
    // Runs in a thread of its own, because this call does not return until the hold is lifted.
    std::thread holder([&] {
        auto client = Client();
        held = Post(*client, "/v1/SubtractUserVirtualCurrency", P::ToJson(subtract).dump());
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sending the other requests before the worker is held would let it take one of them, and none
    // might be refused.
    while (!Held && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(Held);

    // The worker is in a call: of two more requests one waits in line, the other is refused.
    Answer answers[2];
    std::vector<std::thread> more;
    for (int i = 0; i < 2; ++i)
        more.emplace_back([&, i] {
            auto client = Client();
            // Each thread fills its own element, which is read after the join.
            answers[i] = Post(
                *client, "/v1/LoginWithCustomId",
                P::ToJson(P::LoginRequest{"title-a", "guest-" + std::to_string(i), true}).dump());
            // Whichever request is refused lifts the hold, and the worker can then finish and take
            // the one in line. Waiting for both before lifting it would leave the queued one stuck
            // until the hook's limit.
            if (answers[i].Status == 503)
                Hold = false;  // the refusal came while the worker was held
        });
    for (auto& thread : more)
        thread.join();
    // Lifts the hold in any case, also when no refusal came, so that the first request can end.
    Hold = false;
    holder.join();
    // The held call was delayed but not lost.
    EXPECT_EQ(held.Status, 200);
    // Either of the two may have come first, so the statuses are sorted before they are compared.
    std::vector<int> statuses{answers[0].Status, answers[1].Status};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{200, 503}));
    for (const auto& answer : answers)
        if (answer.Status == 503) {
            EXPECT_EQ(answer.Code(), ErrorCode::ServerBusy);
        }
    EXPECT_EQ(Call(P::LoginRequest{"title-a", "guest-after", true}).Status, 200);
}

// Stop right after Start usually comes before the serving thread runs.
TEST(BackendHttp, AServerStoppedAtOnceAfterStartRefusesConnections) {
    ServiceFixture backend;
    // Whether Stop overtakes the serving thread is a matter of timing, so one round could pass by
    // luck.
    for (int i = 0; i < 20; ++i) {
        B::BackendHttpServer server(*backend.Service, {});
        // A new port each round, read before the stop, since the connection below needs it
        // afterwards.
        const int port = server.Bind("127.0.0.1", 0).Value();
        server.Start();
        server.Stop();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A plain socket shows the system's own error, which tells a refused connection from one
        // that was accepted and dropped.
        const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Saved at once, because the close that follows may overwrite errno.
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(connected, -1) << "round " << i << ": the stopped server's port still listens";
        EXPECT_EQ(error, ECONNREFUSED);
    }
}

TEST(BackendHttp, LoginsPastTheAddressRateAreAnswered429WithRetryAfter) {
    ServiceFixture backend;
    B::BackendServiceOptions options;
    // Two a minute is one every 30 seconds, and the burst lets the first two through together. The
    // third has to wait for the next one, hence the Retry-After of 30.
    options.LoginsPerMinute = 2;
    options.LoginBurst = 2;
    // A second service over the same store, because the fixture's own was made without these
    // limits.
    B::BackendService service(backend.Store, options);
    B::BackendHttpServerOptions httpOptions;
    httpOptions.KeepAliveTimeoutSeconds = 1;
    B::BackendHttpServer server(service, httpOptions);
    ASSERT_TRUE(server.Bind("127.0.0.1", 0).Ok());
    server.Start();
    {
        // Lives in an inner block, so that it is gone before the server stops.
        httplib::Client client("127.0.0.1", server.Port());
        const std::string body = P::ToJson(P::LoginRequest{"title-a", "guest-0001", true}).dump();
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(client.Post("/v1/LoginWithCustomId", body, "application/json")->status, 200);
        auto refused = client.Post("/v1/LoginWithCustomId", body, "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 429);
        EXPECT_EQ(refused->get_header_value("Retry-After"), "30");
        P::ErrorReport report;
        ASSERT_TRUE(P::ReadErrorBody(refused->body, report));
        EXPECT_EQ(report.Code, ErrorCode::TooManyRequests);
    }
    server.Stop();
}
