// The whole client in this process against a real backend on 127.0.0.1: start-up, its popups
// and the reconnection, as a player meets them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/app/loading/LoadingProgressController.h"
#include "game/app/signals/CloudSignal.h"
#include "game/app/signals/CoreSignal.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/support/LiveClient.h"
#include "game/support/StartupTest.h"
#include "platform/signals/SignalBus.h"

using namespace CoreEngine::Scripts;
using Platform::LogLevel;
using TestSupport::LiveBackend;
using TestSupport::LiveClient;

namespace {

// Gives each test its own backend, and clients whose profile lies in that backend's folder, so no
// saved state passes from one test to another. Two clients made in the same test would share the
// profile. Clients are locals of the tests, so they are gone before the backend is.
class Startup : public ::testing::Test {
protected:
    Startup() : Backend(LiveBackend::FromAssets()) {}
    std::unique_ptr<LiveClient> Client(bool probe = false) {
        return std::make_unique<LiveClient>(
            LiveClient::Def{Backend->Url(), Backend->Dir.Path / "profile", probe});
    }
    // Counts the lines that equal the text exactly; a line that merely contains it does not count.
    static std::size_t Lines(const Platform::LogCapture& log, const std::string& text) {
        std::size_t count = 0;
        for (const auto& line : log.Lines())
            count += line.Text == text;
        return count;
    }

    std::unique_ptr<LiveBackend> Backend;
};

}  // namespace

TEST_F(Startup, TheLoadingBarRunsFrom11To100PercentAndTheMenuFollows) {
    auto client = Client();
    client->Engine.Step(0.02f);
    auto* bar = client->Engine.FindObjectOfType<Modules::LoadingScene::LoadingProgressController>();
    ASSERT_NE(bar, nullptr);
    // The first share was reported before the test could subscribe, so its label is read from the
    // bar directly and the listener adds the other eight.
    std::vector<std::string> shown{bar->Text->Value};  // the first action is done at once
    // Relies on the bar having handled the same report before this listener runs. If the slider
    // differs from the reported share, the added "?" makes the comparison below fail.
    Platform::Subscription onProgress = bar->LoadingManager->OnProgressUpdate.Add([&](float f) {
        shown.push_back(bar->Text->Value + (bar->Slider->Value() == f ? "" : "?"));
    });
    ASSERT_TRUE(client->Settled("MainScene"));
    EXPECT_EQ(shown, (std::vector<std::string>{"11%", "22%", "33%", "44%", "56%", "67%", "78%",
                                               "89%", "100%"}));
}

TEST_F(Startup, ABackendDownAtStartShowsTheLoginPopupAndItsButtonWorksOnceTheBackendIsUp) {
    // Stopped before the client exists, so its very first login already fails.
    Backend->Stop();
    auto client = Client();
    ASSERT_TRUE(client->AwaitPopup("Error / Can't login to your account !"));
    EXPECT_EQ(client->Windows().Count(), 1);
    EXPECT_EQ(client->State(), "InitState");

    Backend->Start();
    // The backend has to be up again before this press, because the press is what sets the halted
    // start-up going.
    client->PressPopup();
    ASSERT_TRUE(client->Settled("MainScene"));
    EXPECT_EQ(client->State(), "MenuState");
    EXPECT_EQ(client->Windows().Count(), 0);
}

TEST_F(Startup, AVersionThatMustBeUpdatedStopsAtTheUpdatePopupForGood) {
    const std::string config = TestSupport::StartupTest::ConfigText([](Configs::DataHolder& h) {
        h.GetConfig<Configs::ConnectionConfig>()->ShouldUpdateToNewVersion = true;
    });
    // Stored before the client is created, so that start-up already reads the changed
    // configuration.
    ASSERT_TRUE(Backend->Store->SetTitleData("bumper-rally", "dataholder1.0", config, 1));
    Platform::LogCapture log;
    auto client = Client();
    ASSERT_TRUE(client->AwaitPopup("Error / You should update app !"));
    const std::string link = "Application: open URL market://details?id=com.bumperrally.game";
    // The expected count rises with each press, which shows that every press opens the link
    // exactly once and that the popup is still there for the next one.
    for (std::size_t press = 1; press <= 3; ++press) {
        client->PressPopup();
        EXPECT_EQ(Lines(log, link), press);
        // The condition is never met, so this simply runs frames for 0.2 s, time in which the
        // client could wrongly move on.
        TestSupport::PumpUntil(
            client->Engine, [] { return false; }, 0.2);
    }
    EXPECT_EQ(client->TopPopup(), "Error / You should update app !");
    EXPECT_EQ(client->State(), "InitState");
    // The loading pipeline never reached its end, however often the button was pressed.
    EXPECT_FALSE(log.Contains("LoadingManager: done"));
}

TEST_F(Startup, AFailedSaveInTheMenuRunsTheWholeReconnectionBackToTheMenu) {
    auto client = Client(true);
    ASSERT_TRUE(client->Settled("MainScene"));
    // Capturing starts after the first login, so the login line looked for at the end can only
    // come from the reconnection.
    Platform::LogCapture log;
    auto bus = client->Root->Resolve<Platform::SignalBus>();
    Backend->Stop();
    // The probe runs on its own thread: wait for it without running frames, so the game makes no
    // other calls to the stopped backend before this save.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends at the deadline as well, so the check below is needed to tell success from a timeout.
    while (client->Engine.App().InternetReachability() !=
               Platform::NetworkReachability::NotReachable &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(client->Engine.App().InternetReachability(),
              Platform::NetworkReachability::NotReachable);
    bus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(true));
    // The save fails; without a backend to reach, the reconnect popup waits.
    ASSERT_TRUE(TestSupport::PumpUntil(
        client->Engine, [&] { return log.Contains("Error. Check internet connection!"); }));
    EXPECT_EQ(client->Windows().Count(), 1);
    // The state does not change while the popup waits; the machine moves only once the backend can
    // be reached.
    EXPECT_EQ(client->State(), "MenuState");

    Backend->Start();
    // No button is pressed here: the waiting client goes on by itself after the backend is back.
    ASSERT_TRUE(TestSupport::PumpUntil(client->Engine,
                                       [&] { return client->State() == "ReconnectingState"; }));
    EXPECT_EQ(client->Windows().Count(), 0);
    ASSERT_TRUE(client->Settled("MainScene"));
    EXPECT_EQ(client->State(), "MenuState");
    EXPECT_EQ(client->Windows().Count(), 0);
    EXPECT_TRUE(log.Contains("PlayFabPlayerUserCloudStorage: "));  // logged in again
}

TEST_F(Startup, ASecondFailureWhileReconnectingStartsTheReconnectionOverFromTheLogin) {
    auto client = Client();
    ASSERT_TRUE(client->Settled("MainScene"));
    auto bus = client->Root->Resolve<Platform::SignalBus>();
    std::vector<std::string> scenes;
    // Subscribed once the menu is settled, so the list holds only scenes requested from here on
    // and not the start-up's own.
    Platform::Subscription onScene = bus->Subscribe<Signals::CoreSignal::LoadSceneSignal>(
        [&](const Signals::CoreSignal::LoadSceneSignal& s) { scenes.push_back(s.SceneName); });
    Backend->Stop();
    // Fails, and its upload is tried again every 5 s, failing again while the backend is down.
    bus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(true));
    ASSERT_TRUE(client->AwaitPopup("Error / Can't login to your account !"));
    EXPECT_EQ(scenes, (std::vector<std::string>{"Reconnect"}));
    // The login popup is left unpressed, so the second request comes from the upload failing again
    // and not from the player.
    ASSERT_TRUE(TestSupport::PumpUntil(client->Engine, [&] { return scenes.size() == 2; }));
    EXPECT_EQ(scenes, (std::vector<std::string>{"Reconnect", "Reconnect"}));
    // The login popup shows up again because the restarted reconnection fails at the same first
    // step.
    ASSERT_TRUE(client->AwaitPopup("Error / Can't login to your account !"));

    Backend->Start();
    client->PressPopup();
    ASSERT_TRUE(client->Settled("MainScene"));
    EXPECT_EQ(client->State(), "MenuState");
    // Neither of the two failed rounds has left a popup behind.
    EXPECT_EQ(client->Windows().Count(), 0);
}
