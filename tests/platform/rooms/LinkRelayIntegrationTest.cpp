// Room clients on a bad link: a room server on 127.0.0.1 whose redirects name the relay's
// address, and a LinkRelay on 127.0.0.2 in front of the endpoint and its worker.
#include "platform/rooms/LinkRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>

#include "base/Log.h"
#include "tests/services/rooms/RoomTestSupport.h"

namespace RoomTests {
namespace {

using Services::Rooms::RoomServer;
using Services::Rooms::RoomServerConfig;
using Clock = std::chrono::steady_clock;

// A UDP socket on a loopback address, closed with the test.
struct Udp {
    explicit Udp(const char* host, std::uint16_t port = 0) {
        Fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, host, &address.sin_addr);
        Bound = bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        socklen_t length = sizeof(address);
        getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    ~Udp() { close(Fd); }
    int Fd = -1;
    bool Bound = false;
    std::uint16_t Port = 0;
};

// The relay's own mechanics, with an echo behind it: what share comes back, and how late.
TEST(LinkRelay, DropsItsShareEachWayAndDelaysEachPacketWithinItsJitter) {
    Udp echo("127.0.0.1");
    ASSERT_TRUE(echo.Bound);
    LinkRelayConfig config;
    config.Ports = {echo.Port};
    config.Up = {20, 5, 0.2};
    config.Down = {20, 5, 0.2};
    LinkRelay relay(config);
    ASSERT_TRUE(relay.Start().Ok());
    Udp client("127.0.0.1");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(echo.Port);
    inet_pton(AF_INET, "127.0.0.2", &to.sin_addr);

    constexpr int Sent = 400;
    std::vector<Clock::time_point> sentAt(Sent);
    std::vector<double> roundTripsMs;
    const auto drain = [&] {
        std::uint32_t n = 0;
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        while (recvfrom(echo.Fd, &n, sizeof(n), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                        &length) == sizeof(n))
            sendto(echo.Fd, &n, sizeof(n), 0, reinterpret_cast<sockaddr*>(&from), length);
        while (recv(client.Fd, &n, sizeof(n), MSG_DONTWAIT) == sizeof(n)) {
            if (n < Sent)
                roundTripsMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sentAt[n]).count());
        }
    };
    for (std::uint32_t n = 0; n < Sent; ++n) {
        sentAt[n] = Clock::now();
        sendto(client.Fd, &n, sizeof(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        WaitUntil([] { return false; }, drain, 0.002);
    }
    WaitUntil([] { return false; }, drain, 0.5);

    // Each packet survives both ways with 0.8 × 0.8; its trip takes 30 to 50 ms plus handling.
    EXPECT_NEAR(static_cast<double>(roundTripsMs.size()) / Sent, 0.64, 0.08);
    EXPECT_GE(*std::min_element(roundTripsMs.begin(), roundTripsMs.end()), 29.0);
    const double mean = std::accumulate(roundTripsMs.begin(), roundTripsMs.end(), 0.0) /
                        static_cast<double>(roundTripsMs.size());
    EXPECT_NEAR(mean, 40.0, 8.0);
    EXPECT_EQ(relay.Stats().Clients.load(), 1u);
}

class LinkRelayLive : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::SetStderr(false);
        RoomServerConfig config;
        config.ListenHost = "127.0.0.1";
        config.PublicHost = "127.0.0.2";
        config.Workers = 1;
        server = std::make_unique<RoomServer>(config);
        ASSERT_TRUE(server->Start().Ok());
        LinkRelayConfig relayConfig;
        relayConfig.Ports.push_back(server->Address().Port);
        for (const Endpoint& worker : server->WorkerAddresses())
            relayConfig.Ports.push_back(worker.Port);
        relay = std::make_unique<LinkRelay>(relayConfig);
        auto started = relay->Start();
        ASSERT_TRUE(started.Ok()) << started.ErrorText();
    }
    void TearDown() override {
        clients.clear();
        relay.reset();
        server.reset();
        Platform::Log::SetStderr(true);
    }

    void ServiceAll() {
        for (auto& client : clients)
            client->Client.Service();
    }
    bool Until(const std::function<bool()>& done, double seconds = 20) {
        return WaitUntil(
            done, [this] { ServiceAll(); }, seconds);
    }
    TestClient& Joined(const std::string& name) {
        clients.push_back(std::make_unique<TestClient>(name));
        TestClient& c = *clients.back();
        RoomClientSettings settings;
        settings.Address = "127.0.0.2:" + std::to_string(server->Address().Port);
        settings.ConnectTimeout = 10;
        EXPECT_TRUE(c.Client.ConnectUsingSettings(settings, "1.0"));
        EXPECT_TRUE(Until([&] { return c.Has("connected"); })) << name;
        EXPECT_TRUE(c.Client.JoinOrCreateRoom("room_1_0", {4}));
        EXPECT_TRUE(Until([&] { return c.Client.InRoom(); })) << name;
        return c;
    }
    // Raises `count` events from `from` and waits until `to` has them all.
    bool Exchange(TestClient& from, TestClient& to, int count) {
        const std::size_t before = to.Events.size();
        for (std::int32_t i = 0; i < count; ++i) {
            if (!from.Client.RaiseEvent(1, Value(i)))
                return false;
        }
        return Until([&] { return to.Events.size() >= before + count; });
    }

    std::unique_ptr<RoomServer> server;
    std::unique_ptr<LinkRelay> relay;
    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(LinkRelayLive, ClientsReachTheRoomThroughTheRelayAndSeeItsDelayAsTheirRoundTrip) {
    relay->SetImpairment({40, 0, 0}, {40, 0, 0});
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    ASSERT_TRUE(Until([&] { return a.Client.Players().size() == 2; }));
    EXPECT_GE(relay->Stats().Clients.load(), 4u);  // each client, at the endpoint and the worker

    const auto sent = Clock::now();
    ASSERT_TRUE(Exchange(a, b, 1));
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(80));  // up to the server and down
    ASSERT_TRUE(Until([&] {
        const auto quality = a.Client.Quality();
        return quality && quality->RoundTripMs >= 75;
    }));
    EXPECT_LT(a.Client.Quality()->RoundTripMs, 400);
    EXPECT_EQ(a.Client.Quality()->Loss, 0);
}

TEST_F(LinkRelayLive, ReliableEventsAllArriveInOrderOverALossyJitteryLink) {
    relay->SetImpairment({30, 15, 0.1}, {30, 15, 0.1});
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    ASSERT_TRUE(Until([&] { return b.Client.Players().size() == 2; }));
    ASSERT_TRUE(Exchange(a, b, 50));
    for (std::int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(b.Events[i], "1 from " + std::to_string(a.Actor()) + ": " + Value(i).ToString());
    EXPECT_GT(relay->Stats().Dropped.load(), 0u);
}

// A link that carries nothing for 3 s: the client either goes on in its room or says it lost
// the connection; it never sits in a room that no longer hears it.
TEST_F(LinkRelayLive, ALinkDownForThreeSecondsLeavesTheClientWorkingOrDisconnectedNeverStuck) {
    relay->SetImpairment({25, 5, 0}, {25, 5, 0});
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    ASSERT_TRUE(Until([&] { return a.Client.Players().size() == 2; }));

    relay->SetImpairment({25, 5, 1}, {25, 5, 1});
    a.Client.RaiseEvent(1, Value(std::int32_t{-1}));  // under way while the link is down
    WaitUntil([] { return false; }, [this] { ServiceAll(); }, 3);
    relay->SetImpairment({25, 5, 0}, {25, 5, 0});

    const auto working = [&] {
        return a.Client.InRoom() && b.Client.InRoom() && a.Client.Players().size() == 2 &&
               !b.Events.empty();
    };
    const auto lost = [](const TestClient& c) {
        return std::any_of(c.Lines.begin(), c.Lines.end(),
                           [](const std::string& l) { return l.starts_with("disconnected"); });
    };
    ASSERT_TRUE(Until([&] { return working() || lost(a) || lost(b); }, 20));
    if (working()) {
        ASSERT_TRUE(Exchange(b, a, 3));  // and both ways again
        EXPECT_FALSE(lost(a) || lost(b));
    } else {
        // The side that lost it is out of the room, not waiting in it.
        for (TestClient* c : {&a, &b}) {
            if (lost(*c)) {
                EXPECT_FALSE(c->Client.InRoom()) << c->Client.NickName();
            }
        }
    }
}

}  // namespace
}  // namespace RoomTests

namespace RoomTests {
namespace {

// The loss figure follows the link within seconds both ways; ENet's own changes once every
// 10 s, by an eighth, and would still read the lossy spell long after it ended.
TEST_F(LinkRelayLive, TheLossFigureRisesWithALossyLinkAndFallsBackSoonAfterIt) {
    relay->SetImpairment({20, 0, 0}, {20, 0, 0});
    TestClient& a = Joined("a");
    const auto loss = [&] {
        const auto quality = a.Client.Quality();
        return quality ? quality->Loss : -1.0;
    };
    relay->SetImpairment({20, 0, 0.3}, {20, 0, 0.3});
    ASSERT_TRUE(Until([&] { return loss() > 0.2; }, 8)) << loss();
    relay->SetImpairment({20, 0, 0}, {20, 0, 0});
    ASSERT_TRUE(Until([&] { return loss() == 0; }, 8)) << loss();
    EXPECT_TRUE(a.Client.InRoom());
}

}  // namespace
}  // namespace RoomTests
