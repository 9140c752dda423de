// Runs the real bumper-rooms program: ephemeral ports, the printed addresses, its counters over
// HTTP and on SIGUSR1, the user limit, and a clean stop on SIGTERM that tells its clients; and
// bumper-load rooms against a server it starts itself.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/rooms/RoomClient.h"

extern char** environ;

namespace {

using namespace Platform::Rooms;

struct Program {
    pid_t Pid = -1;
    FILE* Out = nullptr;
};

Program Start(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Program program;
    if (posix_spawn(&program.Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        program.Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    program.Out = ::fdopen(pipeFds[0], "r");
    return program;
}

std::string RoomsBinary() {
    return std::string(BUMPER_BINARY_DIR) + "/bin/bumper-rooms";
}

// Waits for the exit with a deadline; -1 when it did not end in time.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

std::string ReadLine(FILE* out) {
    char line[512] = {};
    return std::fgets(line, sizeof line, out) ? std::string(line) : std::string();
}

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

bool ServiceUntil(std::vector<RoomClient*> clients, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        for (RoomClient* client : clients)
            client->Service();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // poll interval
    }
    return false;
}

}  // namespace

TEST(BumperRooms, ServesCountsOnRequestAndStopsCleanlyOnSigterm) {
    Program program = Start({RoomsBinary(), "--listen", "127.0.0.1:0", "--workers", "2",
                             "--max-ccu", "1", "--metrics", "127.0.0.1:0"});
    ASSERT_GT(program.Pid, 0);
    ASSERT_NE(program.Out, nullptr);
    std::smatch match;
    const std::string metricsLine = ReadLine(program.Out);
    ASSERT_TRUE(std::regex_search(metricsLine, match,
                                  std::regex(R"(^metrics http://127\.0\.0\.1:(\d+)/metrics\n$)")))
        << metricsLine;
    const int metricsPort = std::stoi(match[1].str());
    const std::string listenLine = ReadLine(program.Out);
    ASSERT_TRUE(
        std::regex_search(listenLine, match, std::regex(R"(^listening on (127\.0\.0\.1:\d+)\n$)")))
        << listenLine;
    RoomClientSettings settings;
    settings.Address = match[1].str();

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
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return heardB.Lines.size() == 2; }));
    EXPECT_EQ(heardB.Lines, (std::vector<std::string>{
                                "max ccu", "connect failed: limit of concurrent users reached"}));

    httplib::Client http("127.0.0.1", metricsPort);
    auto metrics = http.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    for (const char* line :
         {"bumper_rooms_ccu 1\n", "bumper_rooms_rooms 1\n", "bumper_rooms_ccu_refused_total 1\n"})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;

    ::kill(program.Pid, SIGUSR1);
    std::string counters;
    for (std::string line; (line = ReadLine(program.Out)).size();) {
        counters += line;
        if (line.starts_with("bumper_rooms_timeouts_total"))
            break;
    }
    EXPECT_NE(counters.find("bumper_rooms_players 1\n"), std::string::npos) << counters;

    ::kill(program.Pid, SIGTERM);
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return !a.IsConnected(); }));
    EXPECT_EQ(heardA.Lines.back(), "disconnected: server shut down");
    EXPECT_EQ(WaitExit(program.Pid, std::chrono::seconds(15)), 0);
    std::fclose(program.Out);
}

TEST(BumperRooms, ExplainsItsFlagsAndRefusesABadListenAddress) {
    Program help = Start({RoomsBinary(), "--help"});
    ASSERT_GT(help.Pid, 0);
    std::string text;
    for (std::string line; (line = ReadLine(help.Out)).size();)
        text += line;
    EXPECT_EQ(WaitExit(help.Pid, std::chrono::seconds(15)), 0);
    std::fclose(help.Out);
    for (const char* flag : {"--listen", "--workers", "--max-ccu", "--metrics"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;

    Program bad = Start({RoomsBinary(), "--listen", "nowhere"});
    ASSERT_GT(bad.Pid, 0);
    EXPECT_EQ(WaitExit(bad.Pid, std::chrono::seconds(15)), 2);
    std::fclose(bad.Out);
}

TEST(BumperLoad, RoomsEndsWithOneJsonReportOfDeliveriesLatencyAndTheServer) {
    Program load = Start({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-load", "rooms", "--rooms",
                          "2", "--rate", "10", "--seconds", "1", "--warmup", "0.5"});
    ASSERT_GT(load.Pid, 0);
    std::string last;
    for (std::string line; (line = ReadLine(load.Out)).size();)
        last = line;
    EXPECT_EQ(WaitExit(load.Pid, std::chrono::seconds(120)), 0);
    std::fclose(load.Out);
    const auto report = nlohmann::json::parse(last, nullptr, false);
    ASSERT_TRUE(report.is_object()) << last;
    EXPECT_EQ(report["target"], "bumper-rooms");
    EXPECT_EQ(report["joined"], 8);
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
}
