// Whole client programs meet in the room of their bucket on a standalone bumper-rooms, and a
// fifth player of a full room is told it cannot join.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RoomsAndClients.h"
#include "support/ChildProcess.h"
#include "support/ServerProgram.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;

class Matchmaking : public TestSupport::RoomsAndClients {
protected:
    Matchmaking() : RoomsAndClients("bumper-e2e-match") {}

    // Reads the client's log until a line holds `text`; false after `seconds`.
    static bool Logs(ChildProcess& client, const std::string& text, double seconds = 90) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (client.ReadLine(1).find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(Matchmaking, TwoClientsMeetInOneRoomAndBothExitOnce) {
    ChildProcess& a = Client("a", {"--exit-on-players", "2", "--timeout", "90"});
    ChildProcess& b = Client("b", {"--exit-on-players", "2", "--timeout", "90"});
    a.KeepDrained();
    b.KeepDrained();
    EXPECT_EQ(a.Wait(120), 0);
    EXPECT_EQ(b.Wait(120), 0);
}

TEST_F(Matchmaking, AFifthClientOfAFullRoomIsToldItCannotJoin) {
    for (const char* profile : {"p1", "p2", "p3", "p4"}) {
        ChildProcess& player = Client(profile, {"--timeout", "150"});
        ASSERT_TRUE(Logs(player, "PhotonCallback: joined the room room_1_0")) << profile;
        player.KeepDrained();
    }
    ChildProcess& fifth = Client("p5", {"--timeout", "60"});
    EXPECT_TRUE(Logs(fifth, "PhotonConnectToGame: showing \"Can't joint to game !\""));
}

}  // namespace
