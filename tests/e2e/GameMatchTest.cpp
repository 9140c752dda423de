// Two whole headless clients in one room of a standalone bumper-rooms, laid out so that the
// ram is certain: no pickups, one car parked on the arena's left lane and the other behind it,
// driven by an input script into its rear and then into it again and again until it is
// wrecked. Each judges its own car; each sees the other's wreck and revival.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RoomsAndClients.h"
#include "support/ChildProcess.h"
#include "support/ServerProgram.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using TestSupport::ChildProcess;

// The left lane of spawn points (x -52.5) is clear of obstacles and of the end point: the target
// parks on its third point, the rammer starts on its first, 22 units behind, facing it.
constexpr const char* TargetPoint = "16";
constexpr const char* RammerPoint = "0";

// Frames count from the rammer's own match start, when the target's car is already there. The
// first drive is long enough at any frame rate; then backing off and ramming again.
std::string RammerScript() {
    std::string script =
        "wait scene Game\n"
        "120 key down W\n"
        "+400 key up W\n";
    for (int i = 0; i < 24; ++i)
        script += "+0 key down S\n+80 key up S\n+0 key down W\n+150 key up W\n";
    return script;
}

class GameMatch : public TestSupport::RoomsAndClients {
protected:
    GameMatch() : RoomsAndClients("bumper-e2e-game") {}

    ChildProcess& Client(const std::string& profile, const char* spawnPoint,
                         const std::string& script) {
        const fs::path scriptFile = dataDir / (profile + ".input");
        std::ofstream(scriptFile) << script;
        return RoomsAndClients::Client(
            profile, {"--seed", "77", "--spawn-point", spawnPoint, "--no-pickups", "--input-script",
                      scriptFile.string(), "--timeout", "400"});
    }

    // The lines a client logged, read as they come.
    struct Log {
        ChildProcess* Process;
        std::vector<std::pair<Clock::time_point, std::string>> Lines;

        // Reads until a line matches; its index, or -1 after `seconds`.
        int Until(const std::regex& pattern, double seconds = 90) {
            for (std::size_t i = 0; i < Lines.size(); ++i)
                if (std::regex_search(Lines[i].second, pattern))
                    return static_cast<int>(i);
            const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < deadline) {
                std::string line = Process->ReadLine(0.2);
                if (line.empty())
                    continue;
                Lines.emplace_back(Clock::now(), line);
                if (std::regex_search(line, pattern))
                    return static_cast<int>(Lines.size()) - 1;
            }
            return -1;
        }
        std::string Dump() const {
            std::string all;
            for (const auto& [at, line] : Lines)
                if (line.find("CarDestroy") != std::string::npos ||
                    line.find("PlayerGameInit") != std::string::npos ||
                    line.find("CreatePlayer") != std::string::npos)
                    all += line;
            return all;
        }
    };
};

TEST_F(GameMatch, CarsCrashDieAndReviveAndEveryClientSeesIt) {
    // Waits are generous: under a full parallel run the clients' frames come slowly.
    constexpr double Arrival = 120;
    Log target{&Client("target", TargetPoint, "# parked: no input\n"), {}};
    ASSERT_GE(target.Until(std::regex("car of actor 1, driven here"), Arrival), 0) << target.Dump();
    Log rammer{&Client("rammer", RammerPoint, RammerScript()), {}};

    // Both see both cars: their own, and a copy driven by its owner.
    ASSERT_GE(rammer.Until(std::regex("car of actor 2, driven here"), Arrival), 0) << rammer.Dump();
    EXPECT_GE(rammer.Until(std::regex("car of actor 1, driven by its owner"), Arrival), 0)
        << rammer.Dump();
    EXPECT_GE(target.Until(std::regex("car of actor 2, driven by its owner"), Arrival), 0)
        << target.Dump();

    // The ram costs both cars life, each by its own client's physics: the first crash of each
    // is with the other car. The rammer meets the parked car at full speed; the target feels
    // its copy of the rammer, drawn between two states, at whatever speed that shows.
    const std::regex hit(
        R"(CarDestroy: hit (a car|the arena) at relative speed ([0-9.]+), life ([0-9.-]+))");
    for (Log* log : {&rammer, &target}) {
        const int first = log->Until(hit, Arrival);
        ASSERT_GE(first, 0) << log->Dump();
        std::smatch found;
        std::regex_search(log->Lines[static_cast<std::size_t>(first)].second, found, hit);
        EXPECT_EQ(found[1].str(), "a car") << log->Dump();
        EXPECT_LT(std::stof(found[3].str()), 10.f) << log->Dump();
        if (log == &rammer) {
            EXPECT_GT(std::stof(found[2].str()), 8.f) << log->Dump();
        }
    }

    // Rammed again and again until its life is gone: wrecked, and back 3 s of its own real
    // time later (the client stamps both, so a slow reader here does not matter).
    const std::regex wreck(R"(car of actor 2 wrecked at real time ([0-9.]+) s)");
    const std::regex revival(R"(car of actor 2 back at real time ([0-9.]+) s)");
    const int wrecked = rammer.Until(wreck, 300);
    ASSERT_GE(wrecked, 0) << rammer.Dump();
    const int back = rammer.Until(revival, 60);
    ASSERT_GE(back, 0) << rammer.Dump();
    auto stamp = [&](int line, const std::regex& pattern) {
        std::smatch found;
        std::regex_search(rammer.Lines[static_cast<std::size_t>(line)].second, found, pattern);
        return std::stod(found[1].str());
    };
    const double seconds = stamp(back, revival) - stamp(wrecked, wreck);
    EXPECT_GT(seconds, 2.9);
    EXPECT_LT(seconds, 4.5);

    // The other client was told: the wrecked look, then the normal one.
    const int seenWrecked = target.Until(std::regex("car of actor 2 wrecked"), 60);
    ASSERT_GE(seenWrecked, 0) << target.Dump();
    EXPECT_GT(target.Until(std::regex("car of actor 2 back"), 60), seenWrecked) << target.Dump();
}

}  // namespace
