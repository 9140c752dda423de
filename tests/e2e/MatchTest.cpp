// A whole match of client programs on standalone servers: a bot drives to the end point, the
// others see it win, and its progress is saved when it leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "RoomsAndClients.h"
#include "support/ChildProcess.h"

namespace {

using TestSupport::ChildProcess;

std::string Bin(const std::string& name) {
    return std::string(BUMPER_BINARY_DIR) + "/bin/" + name;
}

class Match : public TestSupport::RoomsAndClients {
protected:
    Match() : RoomsAndClients("bumper-e2e-race", Backend::Program) {}

    ChildProcess& Client(const std::string& profile, const std::string& role) {
        return RoomsAndClients::Client(profile, {"--timeout", "240"}, role);
    }
    // Reads the log until a line holds `text`; counts on the way the lines holding `counted`.
    static bool Logs(ChildProcess& client, const std::string& text, double seconds,
                     std::map<std::string, int>* counted = nullptr) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string line = client.ReadLine(1);
            if (counted)
                for (auto& [what, count] : *counted)
                    count += line.find(what) != std::string::npos ? 1 : 0;
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // What bumper-admin says of the only player whose nickname starts with "Bot".
    std::string BotRecord() {
        ChildProcess admin({Bin("bumper-admin"), "players", "list", "--db", BackendDb().string()},
                           ChildProcess::Options().Pipe(ChildProcess::Stream::Stdout,
                                                        ChildProcess::Other::DevNull));
        const std::string list = admin.ReadAll();
        admin.Wait(30);
        const std::regex id(R"("playerId": (\d+))");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), id);
             it != std::sregex_iterator(); ++it) {
            ChildProcess show({Bin("bumper-admin"), "players", "show", "--db", BackendDb().string(),
                               "--player-id", (*it)[1].str()},
                              ChildProcess::Options().Pipe(ChildProcess::Stream::Stdout,
                                                           ChildProcess::Other::DevNull));
            const std::string record = show.ReadAll();
            show.Wait(30);
            if (record.find("Value\\\":\\\"Bot") != std::string::npos)
                return record;
        }
        return {};
    }
};

TEST_F(Match, ABotWinsTheRaceTheOthersSeeItAndItsExperienceIsSavedWhenItLeaves) {
    std::vector<ChildProcess*> players;
    for (const char* profile : {"p1", "p2", "p3"}) {
        players.push_back(&Client(profile, "--play"));
        ASSERT_TRUE(Logs(*players.back(), "PhotonCallback: joined the room", 120)) << profile;
    }
    ChildProcess& bot = Client("bot", "--bot");
    // Counted from the start: the car drives while the scene's fade-in still runs.
    std::map<std::string, int> seen{{"the end point is reached", 0}, {"pickup taken", 0}};
    ASSERT_TRUE(Logs(bot, "wins; leaving for the next match", 240, &seen));
    const int wins = seen["the end point is reached"];
    const int pickups = seen["pickup taken"];
    EXPECT_EQ(wins, 3);
    // Back in the menu, with the save of the leave long done, it presses Play again.
    ASSERT_TRUE(Logs(bot, "AutoPlay: pressing Play", 60));
    bot.Kill();
    for (ChildProcess* player : players)
        EXPECT_TRUE(Logs(*player, "reached the end point first", 5));

    const std::string record = BotRecord();
    ASSERT_FALSE(record.empty()) << "no bot on the backend";
    // Its wins are not reported: bots stay off the leaderboard.
    EXPECT_EQ(record.find("daily_end_race"), std::string::npos) << record;
    std::smatch match;
    const std::regex xp(R"(Xp\\":\{[^}]*Value\\":([0-9.]+))");
    ASSERT_TRUE(std::regex_search(record, match, xp)) << record;
    EXPECT_EQ(std::stof(match[1].str()), 10.f * wins + 5.f * pickups) << pickups << " pickups";
}

}  // namespace
