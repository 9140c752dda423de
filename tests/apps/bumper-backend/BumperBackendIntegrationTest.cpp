// Runs the real bumper-backend program: port 0, the printed address, a seed without the
// configuration document, and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "protocol/backend/Messages.h"

extern char** environ;

namespace {

namespace P = Protocol::Backend;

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

}  // namespace

TEST(BumperBackend, PrintsItsEphemeralPortServesAndStopsCleanlyOnSigterm) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bumper-backend-app-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The seed without its configuration document: served all the same, title data empty.
    std::filesystem::copy(std::filesystem::path(BUMPER_SOURCE_DIR) / "assets/backend",
                          dir / "seed");
    std::filesystem::remove(dir / "seed" / "dataholder.json");

    Program program =
        Start({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend", "--listen", "127.0.0.1:0",
               "--db", (dir / "b.db").string(), "--seed", (dir / "seed").string(), "--quiet"});
    ASSERT_GT(program.Pid, 0);
    ASSERT_NE(program.Out, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, program.Out), nullptr);
    std::cmatch match;
    ASSERT_TRUE(std::regex_search(
        line, match, std::regex(R"(^bumper-backend listening on 127\.0\.0\.1:(\d+)\n$)")))
        << line;
    const int port = std::stoi(match[1].str());

    {
        httplib::Client client("127.0.0.1", port);
        auto health = client.Get("/healthz");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        auto login =
            client.Post("/v1/LoginWithCustomId",
                        P::ToJson(P::LoginRequest{"bumper-rally", "device-guid-app", true}).dump(),
                        "application/json");
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, 200) << login->body;
    }
    ::kill(program.Pid, SIGTERM);
    EXPECT_EQ(WaitExit(program.Pid, std::chrono::seconds(15)), 0);
    std::fclose(program.Out);
    std::filesystem::remove_all(dir);
}

TEST(BumperBackend, RefusesABadListenAddress) {
    Program program = Start({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend", "--listen",
                             "nowhere", "--db", "/nonexistent/x.db"});
    ASSERT_GT(program.Pid, 0);
    EXPECT_EQ(WaitExit(program.Pid, std::chrono::seconds(15)), 2);
    std::fclose(program.Out);
}
