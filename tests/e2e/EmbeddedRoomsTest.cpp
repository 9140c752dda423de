// The client's own room server: without --rooms, bumper serves rooms on 127.0.0.1 to ordinary
// room clients; a --rooms address it cannot use is refused at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rooms/RoomClient.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Platform::Rooms;

fs::path DataDir() {
    return fs::temp_directory_path() / ("bumper-e2e-rooms-" + std::to_string(::getpid()));
}

// Starts bumper with a data folder of the test's own; its stderr (the log) comes back in Log.
struct Bumper {
    explicit Bumper(const std::vector<std::string>& arguments) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper", "--data-dir",
                                      DataDir().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        Log = ::fdopen(pipeFds[0], "r");
    }
    ~Bumper() {
        if (Pid > 0 && ::waitpid(Pid, nullptr, WNOHANG) == 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (Log)
            std::fclose(Log);
    }
    // The exit code, waiting at most 60 s; -1 (and killed) when it did not end.
    int Exit() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(Pid, &status, WNOHANG) == Pid) {
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                Pid = -1;
                return code;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Pid = -1;
        return -1;
    }

    pid_t Pid = -1;
    FILE* Log = nullptr;
};

struct Heard final : RoomCallbacks {
    std::vector<std::string> Lines;
    void OnConnectedToMaster() override { Lines.push_back("connected"); }
    void OnJoinedRoom() override { Lines.push_back("joined"); }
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

TEST(EmbeddedRooms, TheClientServesRoomsOnLoopbackToOrdinaryRoomClients) {
    Bumper bumper({"--headless", "--scene", "WidgetGallery", "--timeout", "120"});
    ASSERT_GT(bumper.Pid, 0);
    ASSERT_NE(bumper.Log, nullptr);
    std::string address;
    char line[1024];
    const std::regex serving(R"(EmbeddedRooms: serving on (127\.0\.0\.1:\d+))");
    while (address.empty() && std::fgets(line, sizeof line, bumper.Log)) {
        std::cmatch match;
        if (std::regex_search(line, match, serving))
            address = match[1].str();
    }
    ASSERT_FALSE(address.empty()) << "no embedded room server in the log";
    // Keep reading the log so that bumper never blocks on a full pipe.
    std::thread drain([log = bumper.Log] {
        char sink[1024];
        while (std::fgets(sink, sizeof sink, log)) {
        }
    });

    RoomClientSettings settings;
    settings.Address = address;
    RoomClient a, b;
    Heard heardA, heardB;
    Platform::Subscription receiverA = a.AddReceiver(heardA);
    Platform::Subscription receiverB = b.AddReceiver(heardB);
    std::vector<std::string> events;
    Platform::Subscription hook = b.AddEventHandler(
        [&](std::uint8_t code, const Protocol::Rooms::Value& content, int sender) {
            events.push_back(std::to_string(code) + " from " + std::to_string(sender) + ": " +
                             content.ToString());
        });
    ASSERT_TRUE(a.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(b.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] {
        return a.State() == ClientState::ConnectedToMaster &&
               b.State() == ClientState::ConnectedToMaster;
    }));
    ASSERT_TRUE(a.JoinOrCreateRoom("room_1_0", {4}));
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return a.InRoom(); }));
    ASSERT_TRUE(b.JoinOrCreateRoom("room_1_0", {4}));
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return b.InRoom() && a.Players().size() == 2; }));
    ASSERT_TRUE(a.RaiseEvent(1, Protocol::Rooms::Value(std::int32_t{1})));
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"1 from 1: 1"}));

    ::kill(bumper.Pid, SIGTERM);
    bumper.Exit();
    drain.join();
    fs::remove_all(DataDir());
}

TEST(EmbeddedRooms, ARoomServerAddressWithoutAUsablePortIsRefusedAtStart) {
    for (const char* rooms : {"nowhere", "127.0.0.1:0", "127.0.0.1:70000"}) {
        Bumper bumper({"--headless", "--frames", "1", "--rooms", rooms});
        ASSERT_GT(bumper.Pid, 0);
        std::string log;
        char line[1024];
        while (std::fgets(line, sizeof line, bumper.Log))
            log += line;
        EXPECT_EQ(bumper.Exit(), 2) << rooms;
        EXPECT_NE(log.find("--rooms must be HOST:PORT"), std::string::npos) << log;
    }
    fs::remove_all(DataDir());
}
