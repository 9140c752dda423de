/*
 * Drives BackendClient over HTTP against a server in the same process, a closed port and a server
 * that stalls. Requests return at once and their outcomes wait in a MainThreadQueue, so a test has
 * to drain the queue until its Probe, which counts and keeps the outcome, reports that it is done.
 * The fixture ties store, server and queue together and makes clients for them. The tests check
 * that a request ends in one callback, be it success, refusal, timeout or shutdown.
 */
#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendTestSupport.h"

using namespace BackendTest;
using P::ErrorCode;
using Platform::Backend::BackendClient;
using Platform::Backend::BackendClientOptions;

namespace {

// Drains like the engine's frame loop until `done` holds; false after the deadline.
bool DrainUntil(Platform::MainThreadQueue& queue, const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(10)) {
    // A steady clock keeps the limit right even if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        queue.Drain();
        // Checked after draining, so what a callback has just set is seen in the same round.
        if (done())
            return true;
        // Leaves the processor to the network and server threads instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Counts the callbacks of one request and keeps what they got.
template <typename T>
struct Probe {
    // Successes and errors are counted apart, so a request answered twice, or in both ways, can be
    // told from a proper one.
    int Successes = 0;
    int Errors = 0;
    T Value{};
    P::ErrorReport Error;
    Platform::Backend::OnSuccess<T> Ok() {
        // The callback keeps a pointer to this probe, so the probe must stay alive and in place
        // until the callback has run.
        return [this](const T& value) {
            ++Successes;
            Value = value;
        };
    }
    Platform::Backend::OnError Fail() {
        return [this](const P::ErrorReport& error) {
            ++Errors;
            Error = error;
        };
    }
    // True from the first callback on. It does not show that there was only one; the counters do.
    bool Done() const { return Successes + Errors > 0; }
};

class ClientFixture : public ::testing::Test {
protected:
    ClientFixture() {
        B::BackendHttpServerOptions options;
        options.KeepAliveTimeoutSeconds = 1;
        Server = std::make_unique<B::BackendHttpServer>(*Backend.Service, options);
        // Port 0 lets the system choose a free port. MakeClient builds its address from the saved
        // number.
        Port = Server->Bind("127.0.0.1", 0).Value();
        Server->Start();
    }
    // Stops serving while the store behind the server still exists.
    ~ClientFixture() override { Server->Stop(); }

    // Without an address the client talks to the fixture's server. The client is given a reference
    // to Queue, so it must not outlive the fixture.
    std::unique_ptr<BackendClient> MakeClient(std::string url = {}) {
        BackendClientOptions options;
        options.BaseUrl = url.empty() ? "http://127.0.0.1:" + std::to_string(Port) : url;
        auto client = std::make_unique<BackendClient>(options, Queue);
        client->SetTitleId("title-a");
        return client;
    }

    // Declared before Server, which is built on Backend.Service, and so destroyed after it.
    ServiceFixture Backend;
    std::unique_ptr<B::BackendHttpServer> Server;
    int Port = 0;
    Platform::MainThreadQueue Queue;
};

}  // namespace

TEST_F(ClientFixture, OutcomesArriveOnALaterDrainExactlyOnce) {
    auto client = MakeClient();
    Probe<P::LoginResponse> login;
    client->LoginWithCustomId("device-guid-1", true, login.Ok(), login.Fail());
    EXPECT_FALSE(login.Done());  // never inside the call
    EXPECT_FALSE(client->IsClientLoggedIn());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return login.Done(); }));
    ASSERT_EQ(login.Successes, 1) << login.Error.Text();
    EXPECT_TRUE(login.Value.NewlyCreated);
    EXPECT_TRUE(client->IsClientLoggedIn());

    Probe<P::UpdateUserDataResponse> save;
    Probe<P::KeyValueResponse> read;
    Probe<P::ModifyCurrencyResponse> pay;
    Probe<P::ModifyCurrencyResponse> overdraw;
    // Saving data and paying touch different things, so these two may be served in either order.
    client->UpdateUserData({{"base_player_gamestate", R"({"Nick":"O'Neil"})"}}, save.Ok(),
                           save.Fail());
    client->SubtractUserVirtualCurrency("C0", 100, pay.Ok(), pay.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return save.Done() && pay.Done(); }));
    // After the first answer: two requests in flight may be served in either order.
    client->SubtractUserVirtualCurrency("C0", 100000, overdraw.Ok(), overdraw.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return overdraw.Done(); }));
    // Sent only after the save has been answered, so the saved value must be there.
    client->GetUserData({"base_player_gamestate", "absent"}, read.Ok(), read.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return read.Done(); }));
    EXPECT_EQ(client->Outstanding(), 0u);

    EXPECT_EQ(save.Successes, 1);
    EXPECT_EQ(pay.Successes, 1);
    // 250 is left after paying 100, so the new account started with 350.
    EXPECT_EQ(pay.Value.Balance, 250);
    EXPECT_EQ(overdraw.Successes, 0);
    EXPECT_EQ(overdraw.Errors, 1);
    EXPECT_EQ(overdraw.Error.Code, ErrorCode::InsufficientFunds);
    // The message still gives 250 as the balance: a payment that is too large is refused whole.
    EXPECT_EQ(overdraw.Error.Message, "insufficient funds: C0 balance 250, asked 100000");
    // The key that was never saved is left out of the answer instead of coming back empty.
    EXPECT_EQ(
        read.Value.Data,
        (std::map<std::string, std::string>{{"base_player_gamestate", R"({"Nick":"O'Neil"})"}}));
    // Nothing further arrives later.
    Queue.Drain();
    // Three requests, one callback each. The overdraw has its own counts above.
    EXPECT_EQ(
        save.Successes + save.Errors + pay.Successes + pay.Errors + read.Successes + read.Errors,
        3);
}

TEST_F(ClientFixture, ASecondLoginReachesTheSameAccount) {
    auto client = MakeClient();
    Probe<P::LoginResponse> first, second;
    client->LoginWithCustomId("device-guid-2", true, first.Ok(), first.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return first.Done(); }));
    // Clears the login on the client's side only. The account stays on the server, so the second
    // login finds it although creating one is allowed.
    client->ForgetLogin();
    EXPECT_FALSE(client->IsClientLoggedIn());
    client->LoginWithCustomId("device-guid-2", true, second.Ok(), second.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return second.Done(); }));
    EXPECT_FALSE(second.Value.NewlyCreated);
    EXPECT_EQ(second.Value.PlayerId, first.Value.PlayerId);
    EXPECT_EQ(client->PlayerId(), first.Value.PlayerId);
}

TEST_F(ClientFixture, RequestsBeforeLoginAndWithARefusedTicketEndInTheErrorCallback) {
    auto client = MakeClient();
    Probe<P::GetUserInventoryResponse> early;
    client->GetUserInventory(early.Ok(), early.Fail());
    // Even an error the client can tell at once waits for a drain, just as an answer from the
    // network does.
    EXPECT_FALSE(early.Done());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return early.Done(); }));
    EXPECT_EQ(early.Error.Code, ErrorCode::NotLoggedIn);

    Probe<P::LoginResponse> login;
    client->LoginWithCustomId("device-guid-3", true, login.Ok(), login.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return login.Done(); }));
    // Moves the backend's clock on by 2 * 86,400,000 ms, which is two days. The client still
    // counts as logged in, so the request goes out and the server refuses the ticket.
    Backend.Now += 2LL * 86'400'000;  // past the ticket's lifetime
    Probe<P::GetUserInventoryResponse> expired;
    client->GetUserInventory(expired.Ok(), expired.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return expired.Done(); }));
    EXPECT_EQ(expired.Error.Code, ErrorCode::ExpiredTicket);
    // A refused ticket ends the session on the client too, so a new login is needed.
    EXPECT_FALSE(client->IsClientLoggedIn());
}

TEST_F(ClientFixture, AFailedConnectEndsInTheErrorCallbackSayingSo) {
    // A port that was free a moment ago: nothing listens there.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // All zero, so the port is 0 and bind picks a free one. getsockname then reads back which it
    // was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    const int closedPort = ntohs(address.sin_port);
    ::close(sock);

    auto client = MakeClient("http://127.0.0.1:" + std::to_string(closedPort));
    Probe<P::LoginResponse> login;
    client->LoginWithCustomId("device-guid-4", true, login.Ok(), login.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return login.Done(); }));
    EXPECT_EQ(login.Successes, 0);
    EXPECT_EQ(login.Error.Code, ErrorCode::ConnectionFailed);
    // The text is checked as well as the code, since it has to say what went wrong.
    EXPECT_NE(login.Error.Message.find("could not connect to the backend"), std::string::npos)
        << login.Error.Message;
    EXPECT_FALSE(client->IsClientLoggedIn());
}

TEST(BackendClient, AnAnswerThatTakesTooLongEndsInATimeout) {
    // A server that holds every request until the test lets go.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    httplib::Server slow;
    slow.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        res.set_content("{}", "application/json");
    });
    // Binding apart from listening makes the port known before the thread starts, and the client
    // needs it for its address.
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });

    Platform::MainThreadQueue queue;
    int errors = 0;
    P::ErrorReport error;
    {
        BackendClientOptions options;
        options.BaseUrl = "http://127.0.0.1:" + std::to_string(port);
        // Far below the 10 s that DrainUntil waits, so the client's own limit ends the request.
        options.RequestTimeoutSeconds = 0.3;
        BackendClient client(options, queue);
        client.SetTitleId("title-a");
        client.LoginWithCustomId(
            "device-guid-5", true, [](const P::LoginResponse&) { FAIL() << "no answer was sent"; },
            [&](const P::ErrorReport& e) {
                ++errors;
                error = e;
            });
        // Expects instead of asserting: returning early would destroy a thread that is still
        // joinable, which ends the whole program.
        EXPECT_TRUE(DrainUntil(queue, [&] { return errors > 0; }));
    }
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so a handler that has just found it false cannot miss the wake-up
        // that follows.
        release = true;
    }
    // Has to come before stop and join, because a handler still waiting would keep the server's
    // thread from ending.
    released.notify_all();
    slow.stop();
    serving.join();
    // The held answer has been let go by now. Draining once more shows that it brings no second
    // callback.
    queue.Drain();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(error.Code, ErrorCode::Timeout);
    EXPECT_NE(error.Message.find("no answer within 0.3 s"), std::string::npos) << error.Message;
}

TEST_F(ClientFixture, DestroyingTheClientStillAnswersEveryRequestOnce) {
    int callbacks = 0;
    {
        // Destroyed at the end of this scope, right after 20 requests were queued. Some may have
        // been answered by then; the others must end in ClientShutDown.
        auto client = MakeClient();
        for (int i = 0; i < 20; ++i) {
            client->LoginWithCustomId(
                "device-guid-" + std::to_string(100 + i), true,
                [&](const P::LoginResponse&) { ++callbacks; },
                [&](const P::ErrorReport& e) {
                    EXPECT_EQ(e.Code, ErrorCode::ClientShutDown);
                    ++callbacks;
                });
        }
    }
    // The callbacks run here, after the client is gone, so they may use only what outlives it,
    // such as this counter.
    ASSERT_TRUE(DrainUntil(Queue, [&] { return callbacks == 20; }));
    // One more drain would bring any surplus callback to light.
    Queue.Drain();
    EXPECT_EQ(callbacks, 20);
}

TEST_F(ClientFixture, DisplayNameAndLeaderboardRoundTrip) {
    auto first = MakeClient();
    auto second = MakeClient();
    // The list holds plain pointers because a unique_ptr cannot be copied into one. Both clients
    // stay owned by the variables above.
    for (auto* client : {first.get(), second.get()}) {
        Probe<P::LoginResponse> login;
        client->LoginWithCustomId(client == first.get() ? "device-guid-a" : "device-guid-b", true,
                                  login.Ok(), login.Fail());
        // Waiting inside the loop keeps each round's probe alive until its callback has run.
        ASSERT_TRUE(DrainUntil(Queue, [&] { return login.Done(); }));
        ASSERT_EQ(login.Successes, 1) << login.Error.Text();
    }
    Probe<P::SetDisplayNameResponse> name;
    first->UpdateUserTitleDisplayName("Ann 'the' \"Ram\"", name.Ok(), name.Fail());
    EXPECT_FALSE(name.Done());
    Probe<P::UpdateStatisticsResponse> firstWin, secondWin;
    first->UpdatePlayerStatistics({{"daily_end_race", 1}}, firstWin.Ok(), firstWin.Fail());
    // Another statistic, so this player must not appear on the board requested below.
    second->UpdatePlayerStatistics({{"best_lap", 7}}, secondWin.Ok(), secondWin.Fail());
    // All three must be answered before the board is read, or the name or the score could still be
    // missing from it.
    ASSERT_TRUE(
        DrainUntil(Queue, [&] { return name.Done() && firstWin.Done() && secondWin.Done(); }));
    ASSERT_EQ(name.Successes, 1) << name.Error.Text();
    EXPECT_EQ(name.Value.DisplayName, "Ann 'the' \"Ram\"");

    Probe<P::GetLeaderboardResponse> board;
    second->GetLeaderboard("daily_end_race", 10, board.Ok(), board.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return board.Done(); }));
    ASSERT_EQ(board.Successes, 1) << board.Error.Text();
    ASSERT_EQ(board.Value.Entries.size(), 1u);
    // The second player asked for the board, yet the entry carries the first player's id and
    // display name, quotes intact.
    EXPECT_EQ(board.Value.Entries[0],
              (P::LeaderboardEntry{1, first->PlayerId(), "Ann 'the' \"Ram\"", 1}));

    // Refusals arrive as reports with their code and readable text.
    Probe<P::SetDisplayNameResponse> refusedName;
    Probe<P::GetLeaderboardResponse> unknown;
    first->UpdateUserTitleDisplayName("x", refusedName.Ok(), refusedName.Fail());
    first->GetLeaderboard("no_such_statistic", 10, unknown.Ok(), unknown.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return refusedName.Done() && unknown.Done(); }));
    EXPECT_EQ(refusedName.Error.Code, ErrorCode::InvalidDisplayName);
    EXPECT_EQ(unknown.Error.Code, ErrorCode::UnknownStatistic);
    EXPECT_NE(unknown.Error.Message.find("no_such_statistic"), std::string::npos);
    EXPECT_TRUE(first->IsClientLoggedIn());  // a refusal is not a lost session

    // Without a login nothing is sent.
    auto stranger = MakeClient();
    Probe<P::GetLeaderboardResponse> anonymous;
    stranger->GetLeaderboard("daily_end_race", 10, anonymous.Ok(), anonymous.Fail());
    ASSERT_TRUE(DrainUntil(Queue, [&] { return anonymous.Done(); }));
    EXPECT_EQ(anonymous.Error.Code, ErrorCode::NotLoggedIn);
}
