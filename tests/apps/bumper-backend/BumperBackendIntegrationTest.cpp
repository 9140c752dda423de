// Runs the real bumper-backend program: port 0, the printed addresses, a seed without the
// configuration document, operator pages apart from the players' port, a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "protocol/backend/Messages.h"
#include "protocol/backend/MessagesJson.h"
#include "support/ChildProcess.h"

namespace {

namespace P = Protocol::Backend;
using TestSupport::ChildProcess;

}  // namespace

// Follows one run from start to exit. Both ports are picked by the system, so the test learns them
// from the program's output before it can connect.
TEST(BumperBackend, PrintsItsEphemeralPortServesAndStopsCleanlyOnSigterm) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders; the removal below clears what an earlier run with the same id left.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bumper-backend-app-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The seed without its configuration document: served all the same, title data empty.
    std::filesystem::copy(std::filesystem::path(BUMPER_SOURCE_DIR) / "assets/backend",
                          dir / "seed");
    std::filesystem::remove(dir / "seed" / "dataholder.json");

    ChildProcess program({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend", "--listen",
                          "127.0.0.1:0", "--metrics", "127.0.0.1:0", "--db",
                          (dir / "b.db").string(), "--seed", (dir / "seed").string(), "--quiet"});
    ASSERT_GT(program.Pid(), 0);
    ASSERT_NE(program.Out(), nullptr);
    // The order of the two lines matters: the players' address comes first, the metrics address
    // second.
    const std::string line = program.ReadLine();
    ASSERT_FALSE(line.empty());
    std::smatch match;
    // The pattern covers the whole line with its newline, so extra text fails too. The match
    // points into the line it searched, which is why each line is kept in a variable of its own.
    ASSERT_TRUE(std::regex_search(
        line, match, std::regex(R"(^bumper-backend listening on 127\.0\.0\.1:(\d+)\n$)")))
        << line;
    const int port = std::stoi(match[1].str());
    const std::string metricsLine = program.ReadLine();
    ASSERT_TRUE(std::regex_search(metricsLine, match,
                                  std::regex(R"(^metrics http://127\.0\.0\.1:(\d+)/metrics\n$)")))
        << metricsLine;
    const int metricsPort = std::stoi(match[1].str());

    {
        // The health page answers on the metrics port, while the players' port must give 404.
        // ASSERT_TRUE on a result checks that an HTTP answer arrived at all, whatever its status.
        httplib::Client operatorClient("127.0.0.1", metricsPort);
        auto health = operatorClient.Get("/healthz");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        httplib::Client client("127.0.0.1", port);
        auto hidden = client.Get("/healthz");
        ASSERT_TRUE(hidden);
        EXPECT_EQ(hidden->status, 404);
        auto login =
            client.Post("/v1/LoginWithCustomId",
                        P::ToJson(P::LoginRequest{"bumper-rally", "device-guid-app", true}).dump(),
                        "application/json");
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, 200) << login->body;
    }
    // Both clients went out of scope above, so the test holds no connection open when the signal
    // arrives.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(15), 0);
    std::filesystem::remove_all(dir);
}

// An address without a port ends the program with status 2 instead of leaving it running.
TEST(BumperBackend, RefusesABadListenAddress) {
    ChildProcess program({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend", "--listen",
                          "nowhere", "--db", "/nonexistent/x.db"});
    ASSERT_GT(program.Pid(), 0);
    EXPECT_EQ(program.Wait(15), 2);
}

TEST(BumperBackend, SaysInItsFirstLinesWhetherTheDevelopmentStoreKeyIsTrusted) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bumper-backend-devkey-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Starts the program with or without the flag and returns the first line of its stderr. Stdout
    // goes to the null device, so the listening line cannot be taken for it. The program is
    // stopped and waited for before the return, because the next call opens the same b.db.
    const auto firstLine = [&](bool trusted) {
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend",
                                      "--listen",
                                      "127.0.0.1:0",
                                      "--db",
                                      (dir / "b.db").string(),
                                      "--seed",
                                      std::string(BUMPER_SOURCE_DIR) + "/assets/backend",
                                      "--quiet"};
        if (trusted)
            args.push_back("--dev-store-key");
        ChildProcess program(args, ChildProcess::Options().Pipe(ChildProcess::Stream::Stderr,
                                                                ChildProcess::Other::DevNull));
        const std::string line = program.ReadLine(20);
        program.Signal(SIGTERM);
        program.Wait(15);
        return line;
    };
    // Without the flag the first line must say that receipts are refused, with it that the flag is
    // on.
    EXPECT_NE(firstLine(false).find("title bumper-rally holds only the development store key: its "
                                    "receipts are refused"),
              std::string::npos);
    EXPECT_NE(firstLine(true).find("WARNING: --dev-store-key"), std::string::npos);
    std::filesystem::remove_all(dir);
}
