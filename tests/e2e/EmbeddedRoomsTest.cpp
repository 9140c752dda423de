// The client's own room server: without --rooms, bumper serves rooms on 127.0.0.1 to ordinary
// room clients; a --rooms address it cannot use is refused at start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/rooms/RoomClient.h"
#include "support/ChildProcess.h"
#include "support/ServiceUntil.h"

namespace {

namespace fs = std::filesystem;
using namespace Platform::Rooms;
using TestSupport::ServiceUntil;

// The process id keeps runs going on side by side apart. Both tests here run under the same path
// if they share a process, so each clears it as its last step.
fs::path DataDir() {
    return fs::temp_directory_path() / ("bumper-e2e-rooms-" + std::to_string(::getpid()));
}

// Starts bumper with a data folder of the test's own; its stderr (the log) comes back.
struct Bumper : TestSupport::ChildProcess {
    // Args is static because it runs while the base class is still being built, before a Bumper
    // exists.
    explicit Bumper(const std::vector<std::string>& arguments)
        : ChildProcess(Args(arguments), Options().Pipe(Stream::Stderr, Other::DevNull)) {}
    static std::vector<std::string> Args(const std::vector<std::string>& arguments) {
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper", "--data-dir",
                                      DataDir().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return args;
    }
};

struct Heard final : RoomCallbacks {
    std::vector<std::string> Lines;
    void OnConnectedToMaster() override { Lines.push_back("connected"); }
    void OnJoinedRoom() override { Lines.push_back("joined"); }
};

}  // namespace

TEST(EmbeddedRooms, TheClientServesRoomsOnLoopbackToOrdinaryRoomClients) {
    Bumper bumper({"--headless", "--scene", "WidgetGallery", "--timeout", "120"});
    ASSERT_GT(bumper.Pid(), 0);
    ASSERT_NE(bumper.Out(), nullptr);
    std::string address;
    const std::regex serving(R"(EmbeddedRooms: serving on (127\.0\.0\.1:\d+))");
    // Ends at the first line that names the address, or at an empty read. In the second case
    // address stays empty and the assertion below reports it.
    for (std::string line; address.empty() && (line = bumper.ReadLine()).size();) {
        std::smatch match;
        if (std::regex_search(line, match, serving))
            address = match[1].str();
    }
    ASSERT_FALSE(address.empty()) << "no embedded room server in the log";
    // The test reads no more of the log from here on, and a pipe left to fill up would block the
    // program in its next write.
    bumper.KeepDrained();

    RoomClientSettings settings;
    settings.Address = address;
    RoomClient a, b;
    Heard heardA, heardB;
    Platform::Subscription receiverA = a.AddReceiver(heardA);
    Platform::Subscription receiverB = b.AddReceiver(heardB);
    // Declared before the subscription whose handler writes to it by reference, so it is destroyed
    // after that subscription.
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
    // The first client is in the room before the second asks to join, which makes it actor 1, the
    // sender number expected below.
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return a.InRoom(); }));
    ASSERT_TRUE(b.JoinOrCreateRoom("room_1_0", {4}));
    // Waiting for b alone is not enough: a must also list two players, so that both ends know of
    // each other before the event is raised.
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return b.InRoom() && a.Players().size() == 2; }));
    ASSERT_TRUE(a.RaiseEvent(1, Protocol::Rooms::Value(std::int32_t{1})));
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return !events.empty(); }));
    // Reads as code 1, from actor 1, with content 1. The whole list is compared, so an event
    // delivered twice by then would fail too.
    EXPECT_EQ(events, (std::vector<std::string>{"1 from 1: 1"}));

    // The program is asked to stop and waited for before its data folder is removed from under it.
    bumper.Signal(SIGTERM);
    bumper.Wait(60);
    fs::remove_all(DataDir());
}

TEST(EmbeddedRooms, ARoomServerAddressWithoutAUsablePortIsRefusedAtStart) {
    // One address has no port at all, one has port 0, which cannot be connected to, and one has a
    // port above 65535, the highest there is.
    for (const char* rooms : {"nowhere", "127.0.0.1:0", "127.0.0.1:70000"}) {
        Bumper bumper({"--headless", "--frames", "1", "--rooms", rooms});
        ASSERT_GT(bumper.Pid(), 0);
        // The log is read to its end before the exit status is collected, so the program cannot
        // hang on a full pipe while the test waits for it.
        const std::string log = bumper.ReadAll();
        EXPECT_EQ(bumper.Wait(60), 2) << rooms;
        EXPECT_NE(log.find("--rooms must be HOST:PORT"), std::string::npos) << log;
    }
    fs::remove_all(DataDir());
}
