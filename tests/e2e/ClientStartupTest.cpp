// Runs the headless client the way scripts and CI do, against a bumper-backend on 127.0.0.1,
// and looks at what the backend and the profile hold afterwards.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/Screenshot.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendClient.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/prefs/Preferences.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path dir =
        fs::temp_directory_path() / ("bumper-e2e-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A bumper-backend on an ephemeral port of 127.0.0.1, seeded from the game's seed folder.
class BackendProgram {
public:
    BackendProgram() {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string program = std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend";
        const std::string db =
            (Folder() / ("backend-" + std::to_string(_count++) + ".db")).string();
        const std::string seed = std::string(BUMPER_SOURCE_DIR) + "/assets/backend";
        std::vector<std::string> args{program, "--listen", "127.0.0.1:0", "--db",
                                      db,      "--seed",   seed,          "--quiet"};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        // "bumper-backend listening on 127.0.0.1:PORT"
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{pipeFds[0], POLLIN, 0};
            if (::poll(&wait, 1, 100) == 1) {
                char chunk[256];
                const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
                if (got <= 0)
                    break;
                out.append(chunk, static_cast<std::size_t>(got));
            }
        }
        _out = pipeFds[0];
        const auto colon = out.rfind(':');
        if (colon != std::string::npos)
            Url = "http://127.0.0.1:" + std::to_string(std::atoi(out.c_str() + colon + 1));
        EXPECT_FALSE(Url.empty()) << "bumper-backend said: " << out;
    }
    ~BackendProgram() {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
        ::close(_out);
    }

    std::string Url;

private:
    static inline int _count = 0;
    pid_t _pid = -1;
    int _out = -1;
};

struct ClientRun {
    int Code = -1;
    std::string Output;  // stdout and stderr
};

/// Runs the client with a profile folder of this test's own, started from that folder (not
/// where the assets are) and left to find its assets by itself; bounded by the run's own --timeout
/// and, to be sure, by `limit` seconds.
ClientRun Bumper(const std::string& arguments, int limit = 60) {
    const fs::path log = Folder() / "run.log";
    const std::string command =
        "cd " + Folder().string() + " && env -u BUMPER_ASSETS timeout -s KILL " +
        std::to_string(limit) + " " + std::string(BUMPER_BINARY_DIR) +
        "/bin/bumper --headless --data-dir " + (Folder() / "data").string() + " " + arguments +
        " >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

/// The game-state document the backend holds for a profile; empty when it has none.
std::string StoredGamestate(const std::string& url, const std::string& profile) {
    Platform::Preferences prefs(Folder() / "data" / profile);
    Platform::MainThreadQueue queue;
    Platform::Backend::BackendClientOptions options;
    options.BaseUrl = url;
    Platform::Backend::BackendClient client(options, queue);
    client.SetTitleId("bumper-rally");
    bool done = false;
    std::string document;
    client.LoginWithCustomId(
        prefs.GetString("guest_account_id"), false,
        [&](const auto&) {
            client.GetUserData(
                {"base_player_gamestate"},
                [&](const Protocol::Backend::KeyValueResponse& r) {
                    if (r.Data.count("base_player_gamestate"))
                        document = r.Data.at("base_player_gamestate");
                    done = true;
                },
                [&](const auto&) { done = true; });
        },
        [&](const auto&) { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        queue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return document;
}

std::string NickOf(const std::string& document) {
    const auto json = nlohmann::json::parse(document, nullptr, false);
    if (json.is_discarded() || !json.contains("Nick"))
        return {};
    return json["Nick"]["Value"].get<std::string>();
}

const char* const ToMenu = "--exit-on-scene MainScene --timeout 30";
const char* const NewPlayer = "ParsePlayerGamestate: no game state on the backend, a new player";

}  // namespace

TEST(ClientStartup, AFreshProfileBecomesANewPlayerOnTheBackendAndTheNextRunDownloadsIt) {
    BackendProgram backend;
    const std::string args = std::string(ToMenu) + " --backend " + backend.Url + " --profile fresh";
    const ClientRun first = Bumper(args);
    ASSERT_EQ(first.Code, 0) << first.Output;
    EXPECT_EQ(Occurrences(first.Output, NewPlayer), 1u) << first.Output;
    EXPECT_NE(first.Output.find("ExitWatch: scene MainScene reached"), std::string::npos);
    const std::string stored = StoredGamestate(backend.Url, "fresh");
    const std::string nick = NickOf(stored);
    ASSERT_EQ(nick.rfind("Player", 0), 0u) << stored;
    {
        // The menu saves on opening, and that upload waits a few seconds the run did not
        // stay for: the copy is still pending. As after that upload went through:
        Platform::Preferences prefs(Folder() / "data" / "fresh");
        EXPECT_TRUE(prefs.GetBool("should_local_data"));
        EXPECT_EQ(NickOf(prefs.GetString("local_data")), nick);
        prefs.SetBool("should_local_data", false);
    }

    const ClientRun second = Bumper(args);
    ASSERT_EQ(second.Code, 0) << second.Output;
    EXPECT_EQ(Occurrences(second.Output, NewPlayer), 0u);
    EXPECT_NE(second.Output.find("\"Value\":\"" + nick + "\""), std::string::npos)
        << second.Output;  // the downloaded document, as the adapter logs it
    EXPECT_EQ(NickOf(StoredGamestate(backend.Url, "fresh")), nick);
}

TEST(ClientStartup, APendingLocalCopyIsTakenAndUploadedAtTheNextStart) {
    BackendProgram backend;
    const std::string args = std::string(ToMenu) + " --backend " + backend.Url + " --profile local";
    ASSERT_EQ(Bumper(args).Code, 0);
    // As after a run that ended before its save reached the backend.
    // The document as the game writes it, with another nickname.
    std::string document = StoredGamestate(backend.Url, "local");
    const std::string nick = "\"Value\":\"" + NickOf(document) + "\"";
    ASSERT_NE(document.find(nick), std::string::npos) << document;
    document.replace(document.find(nick), nick.size(), "\"Value\":\"LocalHero\"");
    {
        Platform::Preferences prefs(Folder() / "data" / "local");
        prefs.SetString("local_data", document);
        prefs.SetBool("should_local_data", true);
    }
    const ClientRun run = Bumper(args);
    ASSERT_EQ(run.Code, 0) << run.Output;
    const std::string stored = StoredGamestate(backend.Url, "local");
    EXPECT_EQ(NickOf(stored), "LocalHero");
    // The backend holds exactly the document the client keeps on the device.
    EXPECT_EQ(stored, Platform::Preferences(Folder() / "data" / "local").GetString("local_data"));
}

TEST(ClientStartup, ExitOnSceneTimesOutWithAMessageWritesTheScreenshotAndTheStoreIsConfigurable) {
    // Nothing listens on port 1: the start-up waits at its login popup.
    const ClientRun stuck = Bumper(
        "--exit-on-scene MainScene --timeout 2 --backend http://127.0.0.1:1 --profile stuck");
    EXPECT_EQ(stuck.Code, 3);
    EXPECT_NE(stuck.Output.find("bumper: timed out after 2 s waiting for scene MainScene"),
              std::string::npos)
        << stuck.Output;

    const fs::path shot = Folder() / "menu.png";
    const ClientRun arrived = Bumper(std::string(ToMenu) + " --profile shot --store-offline" +
                                     " --screenshot " + shot.string());
    ASSERT_EQ(arrived.Code, 0) << arrived.Output;
    EXPECT_NE(arrived.Output.find("OnInitializeFailed: PurchasingUnavailable"), std::string::npos);
    EXPECT_EQ(arrived.Output.find("cannot load sprite"), std::string::npos) << arrived.Output;
    const auto facts = TestSupport::ReadScreenshot(shot);
    ASSERT_TRUE(facts) << IMG_GetError();
    EXPECT_EQ(facts->Width, 1280);
    EXPECT_EQ(facts->Height, 720);
    EXPECT_GT(facts->Colours, 4u);  // the menu, not a blank or faded frame

    // The signing key is a setting: another key file is used, and a missing one stops only
    // the store.
    const ClientRun keyless = Bumper(std::string(ToMenu) + " --profile shot --store-key " +
                                     (Folder() / "none.pem").string());
    ASSERT_EQ(keyless.Code, 0) << keyless.Output;
    EXPECT_NE(keyless.Output.find("SandboxStore: cannot read the signing key " +
                                  (Folder() / "none.pem").string()),
              std::string::npos)
        << keyless.Output;

    EXPECT_EQ(Bumper("--exit-on-scene NoSuchScene --profile shot").Code, 2);
}

TEST(ClientStartup, HeadlessAdsEndAsToldAndAreRecordedInTheProfilesAnalytics) {
    const fs::path profile = Folder() / "data" / "ads";
    fs::create_directories(profile);
    Platform::Preferences(profile).SetInt("ads_showed", 3);  // this start is the one for an ad
    const ClientRun run = Bumper(std::string(ToMenu) + " --profile ads --ad-result Skipped");
    ASSERT_EQ(run.Code, 0) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "The ad was skipped before reaching the end."), 1u)
        << run.Output;
    EXPECT_EQ(Platform::Preferences(profile).GetInt("ads_showed"), 0);
    std::istringstream lines(ReadFile(profile / "analytics.jsonl"));
    std::vector<nlohmann::json> ads;
    for (std::string line; std::getline(lines, line);) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << line;
        if (event.value("name", "") == "AdsService.HandleShowResult")
            ads.push_back(event);
    }
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["body"], nlohmann::json({{"body", "Skipped"}}));

    EXPECT_NE(Bumper("--ad-result Watched --frames 1 --profile ads").Code, 0);
}
