// A client killed with SIGKILL right after a save request loses nothing it saved locally: the
// next start-up of its profile uploads the local copy. The clients are children of this test,
// this very binary run with a filter, so each can be killed at any moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "game/app/signals/GameSignal.h"
#include "game/cloud/CloudKeys.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/LiveClient.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"
#include "platform/signals/SignalBus.h"
#include "support/ChildProcess.h"

using namespace CoreEngine::Scripts;
using PlayerGamestate = Modules::BasePlayerGamestate::PlayerGamestate;

namespace {

float XpOf(const std::string& document) {
    auto state = Utils::SerializeHelper::Parse<PlayerGamestate>(document);
    return state ? state.Value()->Xp.Value() : -1.f;
}

/// One child client: this very binary running one of the child tests, its output piped back.
struct Child {
    Child(const std::string& mode, const std::string& url, const std::string& profile,
          unsigned seed)
        : Program({"/proc/self/exe", "--gtest_filter=SaveDurabilityChild.DISABLED_" + mode,
                   "--gtest_also_run_disabled_tests"},
                  TestSupport::ChildProcess::Options()
                      .Set("BUMPER_CHILD_URL=" + url)
                      .Set("BUMPER_CHILD_PROFILE=" + profile)
                      .Set("BUMPER_CHILD_SEED=" + std::to_string(seed))) {
        EXPECT_GT(Program.Pid(), 0);
    }

    /// The next line the child's game wrote ("child: ..."), without its prefix; gtest's own
    /// lines are passed over. Empty when none came within the deadline.
    std::string Said(double seconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const double left =
                std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return {};
            std::string line = Program.ReadLine(left);
            if (line.empty())
                return {};
            if (line.back() == '\n')
                line.pop_back();
            if (line.rfind("child: ", 0) == 0)
                return line.substr(7);
        }
    }

    TestSupport::ChildProcess Program;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// A child client started up to the menu.
std::unique_ptr<TestSupport::LiveClient> ChildClient() {
    auto client = std::make_unique<TestSupport::LiveClient>(
        TestSupport::LiveClient::Def{Env("BUMPER_CHILD_URL"), Env("BUMPER_CHILD_PROFILE")});
    if (!client->Settled("MainScene", 30.0)) {
        std::printf("child: no menu\n");
        std::fflush(stdout);
        return nullptr;
    }
    return client;
}

}  // namespace

// The child of a round: plays a scripted session of small experience gains, each one a
// non-urgent save, and says so after each; it is killed somewhere in there.
TEST(SaveDurabilityChild, DISABLED_Session) {
    auto client = ChildClient();
    ASSERT_TRUE(client);
    std::mt19937 random(static_cast<unsigned>(std::stoul(Env("BUMPER_CHILD_SEED"))));
    auto bus = client->Root->Resolve<Platform::SignalBus>();
    auto frames = std::uniform_int_distribution<int>(1, 40);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        bus->Fire(Signals::GameSignal::AddXp(5.f));
        std::printf("child: saved %g\n", client->Root->Resolve<PlayerGamestate>()->Xp.Value());
        std::fflush(stdout);
        for (int i = frames(random); i > 0; --i) {
            client->Engine.Step(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The next start of the profile: up to the menu, and until its upload has gone through.
TEST(SaveDurabilityChild, DISABLED_Verify) {
    auto client = ChildClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(TestSupport::PumpUntil(
        client->Engine, [] { return !Utils::LocalSaveHelper::GetShouldLoadLocal(); }, 30.0));
    std::printf("child: verified %g\n", client->Root->Resolve<PlayerGamestate>()->Xp.Value());
    std::fflush(stdout);
}

TEST(SaveDurability, AClientKilledAtRandomMomentsOfASessionNeverLosesWhatItSavedLocally) {
    auto backend = TestSupport::LiveBackend::FromAssets();
    const std::string profile = (backend->Dir.Path / "profile").string();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child session("Session", backend->Url(), profile, random());
        const int saves = std::uniform_int_distribution<int>(1, 8)(random);
        float lastReported = -1.f;
        for (int i = 0; i < saves; ++i) {
            const std::string line = session.Said(30.0);
            ASSERT_EQ(line.rfind("saved ", 0), 0u) << "child said '" << line << "'";
            lastReported = std::stof(line.substr(6));
        }
        // Anywhere from at once to well past the save delay's first frames.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        session.Program.Kill();

        std::string local;
        {
            Platform::Preferences prefs(profile);
            local = prefs.GetString(Utils::LocalSaveHelper::LocalKey);
        }
        const float localXp = XpOf(local);
        EXPECT_GE(localXp, lastReported);

        Child verify("Verify", backend->Url(), profile, 0);
        const std::string line = verify.Said(30.0);
        EXPECT_EQ(verify.Program.Wait(30.0), 0);
        ASSERT_EQ(line.rfind("verified ", 0), 0u) << "child said '" << line << "'";

        // The backend holds the newest state the killed client had saved.
        Platform::Preferences prefs(profile);
        auto login = backend->Service->Login(
            {"bumper-rally", prefs.GetString("guest_account_id"), false}, "127.0.0.1");
        ASSERT_TRUE(login);
        Protocol::Backend::GetUserDataRequest read;
        read.TitleId = "bumper-rally";
        read.SessionTicket = login.Value().SessionTicket;
        read.Keys = {Modules::Cloud::CloudKeys::BasePlayerGamestate};
        auto stored = backend->Service->GetUserData(read);
        ASSERT_TRUE(stored);
        EXPECT_EQ(XpOf(stored.Value().Data.at(Modules::Cloud::CloudKeys::BasePlayerGamestate)),
                  localXp);
        EXPECT_FALSE(prefs.GetBool(Utils::LocalSaveHelper::ShouldLocalKey));
    }
}
