// `bumper --bots N`: the bots it starts race in its player's room, report their wins but stay
// off the leaderboard, give their seats to players who find the room full, and never outlive
// their starter, however it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;
using Clock = std::chrono::steady_clock;

std::string Bin(const std::string& name) {
    return std::string(BUMPER_BINARY_DIR) + "/bin/" + name;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Gone: reaped here (an orphan comes to this process, its subreaper) or no longer there.
bool GoneWithin(pid_t pid, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno == ECHILD && ::kill(pid, 0) != 0))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class Bots : public ::testing::Test {
protected:
    void SetUp() override {
        // Bots orphaned by a killed starter come here, so that the test can see them end.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        fs::create_directories(dir);
    }
    void TearDown() override {
        starter.reset();
        for (pid_t pid : botPids)
            if (!GoneWithin(pid, 0)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        fs::remove_all(dir);
    }

    ChildProcess& Start(std::vector<std::string> flags) {
        std::vector<std::string> args{Bin("bumper"), "--headless", "--data-dir", dir.string(),
                                      "--profile",   "human",      "--timeout",  "300"};
        args.insert(args.end(), flags.begin(), flags.end());
        starter = std::make_unique<ChildProcess>(
            args, ChildProcess::Options().Pipe(ChildProcess::Stream::Stderr,
                                               ChildProcess::Other::DevNull));
        return *starter;
    }
    // Reads the starter's log until `done` says so or `seconds` pass; false on the time-out.
    bool ReadUntil(double seconds, const std::function<bool(const std::string&)>& done) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            const std::string line = starter->ReadLine(1);
            static const std::regex started(R"(BotFleet: started \S+ \(pid (\d+)\))");
            std::smatch match;
            static const std::regex backend(R"(EmbeddedBackend: serving .* on (http://\S+))");
            static const std::regex rooms(R"(EmbeddedRooms: serving on (\S+))");
            if (std::regex_search(line, match, started))
                botPids.push_back(std::stoi(match[1].str()));
            else if (std::regex_search(line, match, backend))
                backendUrl = match[1].str();
            else if (std::regex_search(line, match, rooms))
                roomsAddress = match[1].str();
            if (!line.empty() && done(line))
                return true;
        }
        return false;
    }
    std::string BotLog(int i) { return Slurp(dir / ("human-bot" + std::to_string(i)) / "bot.log"); }
    // Reads the starter's log until it is in a room with three others; true then.
    bool UntilThreeOthers(double seconds, Clock::time_point& pressed) {
        int others = 0;
        const std::regex joined(R"(joined the room \S+ with (\d+) player)");
        const bool reached = ReadUntil(seconds, [&](const std::string& line) {
            std::smatch match;
            if (line.find("AutoPlay: pressing Play") != std::string::npos)
                pressed = Clock::now();
            else if (std::regex_search(line, match, joined))
                others = std::stoi(match[1].str()) - 1;
            else if (line.find("entered the room") != std::string::npos)
                ++others;
            else if (line.find(") left the room") != std::string::npos)
                --others;
            return others == 3;
        });
        EXPECT_TRUE(reached) << others << " others in the room";
        return reached;
    }

    fs::path dir = fs::temp_directory_path() / ("bumper-e2e-bots-" + std::to_string(::getpid()));
    std::unique_ptr<ChildProcess> starter;
    std::vector<pid_t> botPids;
    std::string backendUrl;  // the starter's embedded servers
    std::string roomsAddress;
};

TEST_F(Bots, NoBotOutlivesItsStarterWhetherItExitsOrIsKilled) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(::strsignal(signal));
        botPids.clear();
        Start({"--bots", "2"});
        ASSERT_TRUE(ReadUntil(120, [&](const std::string&) { return botPids.size() == 2; }));
        // Up and running, past the point where a bot ties its end to the starter's.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline && (BotLog(1).find("starting") == std::string::npos ||
                                           BotLog(2).find("starting") == std::string::npos))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_NE(BotLog(2).find("starting"), std::string::npos) << BotLog(2);

        starter->Signal(signal);
        const int code = starter->Wait(30);
        EXPECT_EQ(code, signal == SIGTERM ? 0 : 128);
        for (pid_t pid : botPids)
            EXPECT_TRUE(GoneWithin(pid, 30)) << "bot " << pid << " outlived its starter";
        if (signal == SIGTERM) {  // stopped by the starter, and so leaving their rooms themselves
            EXPECT_NE(BotLog(1).find("stopping on a signal"), std::string::npos) << BotLog(1);
        }
    }
}

TEST_F(Bots, ThreeBotsJoinThePlayersRaceReachTheEndPointTakePickupsAndStayOffTheLeaderboard) {
    Start({"--play", "--bots", "3"});
    Clock::time_point pressed;
    ASSERT_TRUE(UntilThreeOthers(180, pressed));
    std::cout << "three bots in the player's match "
              << std::chrono::duration<double>(Clock::now() - pressed).count()
              << " s after pressing Play\n";

    // They race until one of them has won and one has taken a pickup, for a minute at most.
    int wins = 0, pickups = 0, stuck = 0;
    const auto racing = Clock::now();
    const auto tally = [&] {
        wins = pickups = stuck = 0;
        for (int i = 1; i <= 3; ++i) {
            const std::string log = BotLog(i);
            wins += Count(log, "the end point is reached");
            pickups += Count(log, "pickup taken");
            stuck += Count(log, "BotDriver: stuck");
        }
        return wins >= 1 && pickups >= 1;
    };
    while (!tally() && Clock::now() - racing < std::chrono::seconds(60))
        ReadUntil(1, [](const std::string&) { return false; });
    // Time for the reports of their wins to reach the backend.
    ReadUntil(5, [](const std::string&) { return false; });
    starter->Signal(SIGTERM);
    ASSERT_EQ(starter->Wait(30), 0);
    tally();
    std::cout << "in " << std::chrono::duration<double>(Clock::now() - racing).count()
              << " s the three bots won " << wins << " races, took " << pickups
              << " pickups and were stuck " << stuck << " times\n";
    EXPECT_GE(wins, 1);
    EXPECT_GE(pickups, 1);

    // The bots' player ids, by their nicknames on the embedded backend.
    const std::string db = (dir / "human" / "backend.db").string();
    const auto output = [](std::vector<std::string> args) {
        ChildProcess admin(std::move(args),
                           ChildProcess::Options().Pipe(ChildProcess::Stream::Stdout,
                                                        ChildProcess::Other::DevNull));
        std::string text = admin.ReadAll();
        admin.Wait(30);
        return text;
    };
    const std::regex id(R"("playerId": (\d+))");
    const std::regex reported(R"("daily_end_race": \{\s*"value": (\d+))");
    std::set<std::string> bots;
    int botWinsReported = 0;
    const std::string players = output({Bin("bumper-admin"), "players", "list", "--db", db});
    for (auto it = std::sregex_iterator(players.begin(), players.end(), id);
         it != std::sregex_iterator(); ++it) {
        const std::string record = output(
            {Bin("bumper-admin"), "players", "show", "--db", db, "--player-id", (*it)[1].str()});
        std::smatch match;
        if (record.find("Value\\\":\\\"Bot") == std::string::npos)
            continue;
        bots.insert((*it)[1].str());
        if (std::regex_search(record, match, reported))
            botWinsReported += std::stoi(match[1].str());
    }
    EXPECT_EQ(bots.size(), 3u) << players;
    // Their wins are on the backend, so the leaderboard itself leaves them out.
    EXPECT_GE(botWinsReported, 1);
    const std::string board = output({Bin("bumper-admin"), "leaderboard", "--db", db, "--statistic",
                                      "daily_end_race", "--limit", "100"});
    for (auto it = std::sregex_iterator(board.begin(), board.end(), id);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(bots.count((*it)[1].str()), 0u) << "a bot on the leaderboard: " << board;
    }
}

TEST_F(Bots, AFifthHumanOfTheBucketTakesABotsSeatAndThatBotPlaysOn) {
    Start({"--play", "--bots", "3"});
    Clock::time_point pressed;
    ASSERT_TRUE(UntilThreeOthers(180, pressed));
    ASSERT_FALSE(backendUrl.empty());
    ASSERT_FALSE(roomsAddress.empty());

    // New players of the same bucket on the starter's servers. A bot that leaves after its wins
    // may free a seat just as one comes, and then the next one finds the room full.
    std::vector<std::unique_ptr<ChildProcess>> humans;
    int evicted = 0;
    for (int n = 5; n <= 7 && evicted == 0; ++n) {
        humans.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{Bin("bumper"), "--headless", "--play", "--data-dir",
                                     dir.string(), "--profile", "p" + std::to_string(n),
                                     "--backend", backendUrl, "--rooms", roomsAddress, "--timeout",
                                     "200"},
            ChildProcess::Options().Pipe(ChildProcess::Stream::Stderr,
                                         ChildProcess::Other::DevNull)));
        ChildProcess& human = *humans.back();
        bool joined = false;
        for (std::string line; !joined && !(line = human.ReadLine(150)).empty();)
            joined = line.find("joined the room room_1_0 with 4 player(s)") != std::string::npos;
        ASSERT_TRUE(joined) << "p" << n;
        human.KeepDrained();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (evicted == 0 && Clock::now() < deadline) {
            for (int i = 1; i <= 3; ++i)
                if (BotLog(i).find("a player took this bot's seat") != std::string::npos)
                    evicted = i;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ASSERT_NE(evicted, 0) << "no bot gave its seat";

    // The bot that made way goes back to its menu and presses Play again.
    const auto playsOn = [&] {
        const std::string log = BotLog(evicted);
        return log.find("AutoPlay: pressing Play", log.find("a player took this bot's seat")) !=
               std::string::npos;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!playsOn() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(playsOn()) << BotLog(evicted);

    humans.clear();  // killed: they hold nothing a test needs
    starter->Signal(SIGTERM);
    EXPECT_EQ(starter->Wait(30), 0);
}

}  // namespace
