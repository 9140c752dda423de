// Runs the real bumper-rooms program: ephemeral ports, the printed addresses, its counters over
// HTTP and on SIGUSR1, the user limit, and a clean stop on SIGTERM that tells its clients; and
// bumper-load rooms against a server it starts itself.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/rooms/RoomClient.h"
#include "support/ChildProcess.h"
#include "support/ServiceUntil.h"

namespace {

using namespace Platform::Rooms;
using TestSupport::ChildProcess;
using TestSupport::ServiceUntil;

// BUMPER_BINARY_DIR comes from the build, so the test runs the program just built, whatever the
// current folder.
std::string RoomsBinary() {
    return std::string(BUMPER_BINARY_DIR) + "/bin/bumper-rooms";
}

// Keeps the callbacks as text in the order they came, with the cause written into the line, so
// that a test can compare the whole sequence at once.
struct Listener final : RoomCallbacks {
    std::vector<std::string> Lines;
    void OnConnectedToMaster() override { Lines.push_back("connected"); }
    void OnConnectFailed(DisconnectCause cause) override {
        Lines.push_back(std::string("connect failed: ") + ToString(cause));
    }
    void OnDisconnected(DisconnectCause cause) override {
        Lines.push_back(std::string("disconnected: ") + ToString(cause));
    }
    void OnJoinedRoom() override { Lines.push_back("joined"); }
    void OnMaxCcuReached() override { Lines.push_back("max ccu"); }
};

}  // namespace

TEST(BumperRooms, ServesCountsOnRequestAndStopsCleanlyOnSigterm) {
    // Port 0 lets the system pick a free port for each address, so the real ones must be read from
    // the output. A limit of one user makes the second client the refused one.
    ChildProcess program({RoomsBinary(), "--listen", "127.0.0.1:0", "--workers", "2", "--max-ccu",
                          "1", "--metrics", "127.0.0.1:0"});
    ASSERT_GT(program.Pid(), 0);
    ASSERT_NE(program.Out(), nullptr);
    std::smatch match;
    // The metrics address is printed before the listening one, so the two reads must keep this
    // order. ReadLine leaves the newline on, which is why both patterns end in \n.
    const std::string metricsLine = program.ReadLine();
    ASSERT_TRUE(std::regex_search(metricsLine, match,
                                  std::regex(R"(^metrics http://127\.0\.0\.1:(\d+)/metrics\n$)")))
        << metricsLine;
    // Taken before the second search, which overwrites match.
    const int metricsPort = std::stoi(match[1].str());
    const std::string listenLine = program.ReadLine();
    ASSERT_TRUE(
        std::regex_search(listenLine, match, std::regex(R"(^listening on (127\.0\.0\.1:\d+)\n$)")))
        << listenLine;
    RoomClientSettings settings;
    settings.Address = match[1].str();

    // Listeners come first, then clients, then subscriptions. Destruction runs the other way, so
    // no subscription outlives its client or the listener it reports to.
    Listener heardA, heardB;
    RoomClient a, b;
    Platform::Subscription receiverA = a.AddReceiver(heardA);
    Platform::Subscription receiverB = b.AddReceiver(heardB);
    ASSERT_TRUE(a.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return a.State() == ClientState::ConnectedToMaster; }));
    ASSERT_TRUE(a.JoinOrCreateRoom("room_1_0", {4}));
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return a.InRoom(); }));
    // The one user the limit admits is in its room: the next is refused with its own reason.
    ASSERT_TRUE(b.ConnectUsingSettings(settings, "1.0"));
    // Servicing a as well keeps the admitted client's connection going while b waits. Two lines
    // are awaited because a refusal for the limit calls back twice: its own callback, then the
    // failed connect.
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return heardB.Lines.size() == 2; }));
    EXPECT_EQ(heardB.Lines, (std::vector<std::string>{
                                "max ccu", "connect failed: limit of concurrent users reached"}));

    httplib::Client http("127.0.0.1", metricsPort);
    auto metrics = http.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    // The newline belongs to each searched text: without it "bumper_rooms_ccu 1" would also match
    // a count of 10.
    for (const char* line :
         {"bumper_rooms_ccu 1\n", "bumper_rooms_rooms 1\n", "bumper_rooms_ccu_refused_total 1\n"})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;

    // SIGUSR1 makes the program write its counters to the same output and go on running. There is
    // no end of output to read up to, so the loop stops at the timeouts counter, or at an empty
    // read.
    program.Signal(SIGUSR1);
    std::string counters;
    for (std::string line; (line = program.ReadLine()).size();) {
        counters += line;
        if (line.starts_with("bumper_rooms_timeouts_total"))
            break;
    }
    EXPECT_NE(counters.find("bumper_rooms_players 1\n"), std::string::npos) << counters;

    // The client must be serviced while the program stops, or it would not hear the reason. Only
    // after that is the exit status collected, with 15 seconds at most.
    program.Signal(SIGTERM);
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return !a.IsConnected(); }));
    EXPECT_EQ(heardA.Lines.back(), "disconnected: server shut down");
    EXPECT_EQ(program.Wait(15), 0);
}

TEST(BumperRooms, ExplainsItsFlagsAndRefusesABadListenAddress) {
    ChildProcess help({RoomsBinary(), "--help"});
    ASSERT_GT(help.Pid(), 0);
    std::string text;
    // A blank line of the help text still holds its newline, so only a read that yields nothing
    // ends the loop.
    for (std::string line; (line = help.ReadLine()).size();)
        text += line;
    EXPECT_EQ(help.Wait(15), 0);
    for (const char* flag : {"--listen", "--workers", "--max-ccu", "--metrics"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;

    // "nowhere" has no port; the program must end by itself with status 2 instead of serving.
    ChildProcess bad({RoomsBinary(), "--listen", "nowhere"});
    ASSERT_GT(bad.Pid(), 0);
    EXPECT_EQ(bad.Wait(15), 2);
}

TEST(BumperLoad, RoomsEndsWithOneJsonReportOfDeliveriesLatencyAndTheServer) {
    // Polling and sleeping client threads, against two workers: a thread then joins its clients
    // from a host per worker.
    for (const bool spin : {true, false}) {
        SCOPED_TRACE(spin ? "polling" : "sleeping");
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper-load",
                                      "rooms",
                                      "--rooms",
                                      "3",
                                      "--workers",
                                      "2",
                                      "--rate",
                                      "10",
                                      "--seconds",
                                      "1",
                                      "--warmup",
                                      "0.5",
                                      "--threads",
                                      "1"};
        // Polling is the default, so only the sleeping run needs a flag; load_spins in the report
        // must agree with it.
        if (!spin)
            args.push_back("--no-spin");
        ChildProcess load(args);
        ASSERT_GT(load.Pid(), 0);
        std::string last;
        // Earlier lines may be progress or notes; only the last one has to be the report.
        for (std::string line; (line = load.ReadLine()).size();)
            last = line;
        EXPECT_EQ(load.Wait(120), 0);
        // With exceptions off, bad text gives a discarded value, which is no object. The assertion
        // then stops the test before the lookups below, which need an object.
        const auto report = nlohmann::json::parse(last, nullptr, false);
        ASSERT_TRUE(report.is_object()) << last;
        EXPECT_EQ(report["target"], "bumper-rooms");
        // Three rooms of four clients each: 3 * 4 = 12.
        EXPECT_EQ(report["joined"], 12);
        EXPECT_GE(report["event_bytes"].get<int>(), 40);
        EXPECT_LE(report["event_bytes"].get<int>(), 50);
        // Every client sends to the three others of its room, and reliably.
        EXPECT_GT(report["deliveries"].get<double>(), 0);
        EXPECT_EQ(report["lost"], 0) << last;
        for (const char* key : {"p50", "p99", "max"})
            EXPECT_TRUE(report["latency_ms"][key].is_number()) << key;
        EXPECT_TRUE(report["deliveries_per_s"].is_number());
        EXPECT_TRUE(report["server"]["cpu_percent"].is_number()) << last;
        EXPECT_GT(report["server"]["rss_mb"].get<double>(), 0);
        EXPECT_EQ(report["load_spins"], spin) << last;
        EXPECT_TRUE(report["load_send_lag_ms"]["p99"].is_number()) << last;
    }
}
