// Runs the headless client the way scripts and CI do, against a bumper-backend on 127.0.0.1,
// and looks at what the backend and the profile hold afterwards.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/Preferences.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/SqliteStore.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/Screenshot.h"
#include "support/StoredGamestate.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const TestSupport::ScratchFolder dir("bumper-e2e-startup");
    return dir.Path();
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
    BackendProgram()
        : _program({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend", "--listen",
                    "127.0.0.1:0", "--db",
                    (Folder() / ("backend-" + std::to_string(_count++) + ".db")).string(), "--seed",
                    std::string(BUMPER_SOURCE_DIR) + "/assets/backend", "--quiet"}) {
        EXPECT_GT(_program.Pid(), 0);
        // "bumper-backend listening on 127.0.0.1:PORT"
        const std::string out = _program.ReadLine(20);
        const auto colon = out.rfind(':');
        if (colon != std::string::npos)
            Url = "http://127.0.0.1:" + std::to_string(std::atoi(out.c_str() + colon + 1));
        EXPECT_FALSE(Url.empty()) << "bumper-backend said: " << out;
    }
    ~BackendProgram() {
        _program.Signal(SIGTERM);
        _program.Wait(-1);
    }

    std::string Url;

private:
    static inline int _count = 0;
    TestSupport::ChildProcess _program;
};

struct ClientRun {
    int Code = -1;
    std::string Output;  // stdout and stderr
};

/// Runs the client with a profile folder of this test's own, started from that folder (not
/// where the assets are) and left to find its assets by itself; bounded by the run's own --timeout
/// and, to be sure, by `limit` seconds.
ClientRun Bumper(const std::string& arguments, int limit = 60) {
    std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper", "--headless",
                                  "--data-dir", (Folder() / "data").string()};
    std::istringstream words(arguments);
    for (std::string word; words >> word;)
        args.push_back(word);
    using TestSupport::ChildProcess;
    ChildProcess run(args, ChildProcess::Options()
                               .Pipe(ChildProcess::Stream::Stdout, ChildProcess::Other::SamePipe)
                               .Unset("BUMPER_ASSETS")
                               .In(Folder()));
    const int code = run.Wait(limit);
    return {code, run.ReadAll()};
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
    return TestSupport::StoredGamestate(url, prefs.GetString("guest_account_id"), 10);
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

TEST(ClientStartup, AnEmbeddedDatabaseWithoutItsTitlesIsSeededAtTheNextStart) {
    namespace B = Services::Backend;
    // What a start killed before its seed committed, or a seed stopped by a full disk, leaves.
    const auto unseeded = [](const fs::path& db) {
        B::SqliteStoreOptions options;
        options.Path = db.string();
        ASSERT_TRUE(B::SqliteStore::Open(options).Ok());
    };
    const auto otherTitleOnly = [](const fs::path& db) {
        B::SqliteStoreOptions options;
        options.Path = db.string();
        auto store = B::SqliteStore::Open(options);
        ASSERT_TRUE(store.Ok());
        std::vector<B::TitleSeed> seeds;
        B::BackendSeed::Load(std::string(BUMPER_SOURCE_DIR) + "/assets/backend", seeds);
        for (const auto& seed : seeds) {
            if (seed.Title.TitleId != "bumper-rally") {
                ASSERT_TRUE(store.Value()->Seed(seed, 0).Ok());
            }
        }
    };
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"empty-db", [](const fs::path& db) { std::ofstream{db}; }},
        {"unseeded-db", unseeded},
        {"half-seeded-db", otherTitleOnly},
    };
    for (const auto& [profile, make] : cases) {
        const fs::path folder = Folder() / "data" / profile;
        fs::create_directories(folder);
        make(folder / "backend.db");
        const ClientRun run = Bumper(std::string(ToMenu) + " --profile " + profile, 40);
        EXPECT_EQ(run.Code, 0) << profile << "\n" << run.Output;
        EXPECT_EQ(run.Output.find("UnknownTitle"), std::string::npos) << profile;
    }
}
