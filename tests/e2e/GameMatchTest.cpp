// Two whole headless clients in one room of a standalone bumper-rooms: one is driven by an input
// script into the other's car and then into the wall until it is wrecked; each judges its own
// car, and the other sees the wreck and the revival.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using TestSupport::ChildProcess;

// Both clients play with the same seed, so they draw the same spawn point: the rammer backs
// away from it, the other car appears there, and the rammer drives straight into its rear. Then
// it rams the wall ahead until its life is gone.
std::string RammerScript() {
    std::string script =
        "wait scene Game\n"
        "10 key down S\n"
        "+80 key up S\n"
        "+900 key down W\n"
        "+150 key up W\n";
    for (int i = 0; i < 20; ++i)
        script += "+0 key down S\n+50 key up S\n+0 key down W\n+150 key up W\n";
    return script;
}

class GameMatch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dataDir);
        rooms = std::make_unique<ChildProcess>(
            std::vector<std::string>{std::string(BUMPER_BINARY_DIR) + "/bin/bumper-rooms",
                                     "--listen", "127.0.0.1:0", "--workers", "1"},
            ChildProcess::Options().Pipe(ChildProcess::Stream::Stdout,
                                         ChildProcess::Other::DevNull));
        const std::regex listening(R"(listening on (127\.0\.0\.1:\d+))");
        for (std::string line; address.empty() && !(line = rooms->ReadLine(20)).empty();) {
            std::smatch match;
            if (std::regex_search(line, match, listening))
                address = match[1].str();
        }
        ASSERT_FALSE(address.empty()) << "bumper-rooms printed no address";
        rooms->KeepDrained();
    }
    void TearDown() override {
        clients.clear();
        rooms.reset();
        fs::remove_all(dataDir);
    }

    ChildProcess& Client(const std::string& profile, const std::string& script) {
        const fs::path scriptFile = dataDir / (profile + ".input");
        std::ofstream(scriptFile) << script;
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper",
                                      "--headless",
                                      "--data-dir",
                                      dataDir.string(),
                                      "--profile",
                                      profile,
                                      "--rooms",
                                      address,
                                      "--play",
                                      "--seed",
                                      "77",
                                      "--input-script",
                                      scriptFile.string(),
                                      "--timeout",
                                      "150"};
        clients.push_back(std::make_unique<ChildProcess>(
            args, ChildProcess::Options().Pipe(ChildProcess::Stream::Stderr,
                                               ChildProcess::Other::DevNull)));
        return *clients.back();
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

    fs::path dataDir =
        fs::temp_directory_path() / ("bumper-e2e-game-" + std::to_string(::getpid()));
    std::unique_ptr<ChildProcess> rooms;
    std::string address;
    std::vector<std::unique_ptr<ChildProcess>> clients;
};

TEST_F(GameMatch, CarsCrashDieAndReviveAndEveryClientSeesIt) {
    Log rammer{&Client("rammer", RammerScript()), {}};
    ASSERT_GE(rammer.Until(std::regex("car of actor 1, driven here")), 0) << rammer.Dump();
    // The other car comes once the rammer has backed away from the point.
    Log target{&Client("target", "wait scene Game\n"), {}};

    // Both see both cars: their own, and a copy driven by its owner.
    ASSERT_GE(target.Until(std::regex("car of actor 2, driven here")), 0) << target.Dump();
    EXPECT_GE(target.Until(std::regex("car of actor 1, driven by its owner")), 0) << target.Dump();
    EXPECT_GE(rammer.Until(std::regex("car of actor 2, driven by its owner")), 0) << rammer.Dump();

    // The ram: each client's physics costs its own car life.
    const std::regex carHit(
        R"(CarDestroy: hit a car at relative speed ([0-9.]+), life ([0-9.-]+))");
    const int rammed = rammer.Until(carHit, 40);
    ASSERT_GE(rammed, 0) << rammer.Dump();
    std::smatch hit;
    std::regex_search(rammer.Lines[static_cast<std::size_t>(rammed)].second, hit, carHit);
    EXPECT_GT(std::stof(hit[1].str()), 4.f) << "not at speed: " << hit[0];
    EXPECT_LT(std::stof(hit[2].str()), 10.f);
    EXPECT_GE(target.Until(carHit, 20), 0) << target.Dump();

    // Rammed into the wall until its life is gone: wrecked, and back 3 s of real time later.
    const int wrecked = rammer.Until(std::regex("car of actor 1 wrecked"), 100);
    ASSERT_GE(wrecked, 0) << rammer.Dump();
    const int back = rammer.Until(std::regex("car of actor 1 back"), 10);
    ASSERT_GE(back, 0) << rammer.Dump();
    const double revival =
        std::chrono::duration<double>(rammer.Lines[static_cast<std::size_t>(back)].first -
                                      rammer.Lines[static_cast<std::size_t>(wrecked)].first)
            .count();
    EXPECT_GT(revival, 2.5);
    EXPECT_LT(revival, 4.5);

    // The other client was told: the wrecked look, then the normal one.
    const int seenWrecked = target.Until(std::regex("car of actor 1 wrecked"), 20);
    ASSERT_GE(seenWrecked, 0) << target.Dump();
    EXPECT_GT(target.Until(std::regex("car of actor 1 back"), 10), seenWrecked) << target.Dump();
}

}  // namespace
