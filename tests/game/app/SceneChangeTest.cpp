/*
 * Fires scene requests on the root's bus and steps the engine through the whole change: the
 * "Between" scene replaces the old one, fades to black, swaps in the target and fades out again.
 * The target is kept in LoadSceneModel and read only at the swap, so a later request can still
 * replace it. The tests watch the loaded scene names and the "Fade" object to tell how far a
 * change has come. Others check the signals of each scene's own bus, the percent label and the
 * menu's ad counter.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/app/ads/ShowAdsController.h"
#include "game/app/loading/LoadingProgressController.h"
#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/app/scenes/ApplicationScenes.h"
#include "game/app/scenes/LoadSceneModel.h"
#include "game/app/signals/CoreGameplaySignals.h"
#include "game/app/signals/CoreSignal.h"
#include "game/app/signals/GameplaySignals.h"
#include "game/player/configs/DataHolder.h"
#include "game/support/AppTest.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/WindowManager.h"
#include "game/ui/popups/PopupTemplates.h"
#include "platform/ads/AdService.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/RoomClient.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/backend/BackendTestSupport.h"

using namespace CoreEngine::Scripts;
using Modules::LoadingScene::LoadingProgressController;
using Modules::MachineState::StateTransitions;
using Signals::CoreSignal;

namespace {

class SceneChange : public TestSupport::AppTest {
protected:
    SceneChange() { Managers::ApplicationScenes::Register(Engine, Root, {}); }
    // "Game" listens to a room client; this one never connects.
    void BindRoomClient() {
        Root->Unbind<Platform::Rooms::IRoomSession>();
        Platform::Rooms::BindRoomClient(*Root, std::make_shared<Platform::Rooms::RoomClient>(), {},
                                        Root->Resolve<Platform::Resources>());
    }
    // Names of all scenes loaded at this moment. Comparing with a list of one name therefore also
    // proves that no other scene is loaded beside it.
    std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (int i = 0; i < Engine.Scenes().SceneCount(); ++i)
            names.push_back(Engine.Scenes().GetSceneAt(i).Name());
        return names;
    }
    // Looks for the fade object and not for the scene, because the fade is still there after
    // "Between" has left the scene list. A change is complete only when the target is loaded and
    // this is true.
    bool BetweenGone() { return Engine.Find("Fade") == nullptr; }
};

}  // namespace

TEST_F(SceneChange, LandsInItsTargetBehindTwoOneSecondFadesAndLeavesNothingBehind) {
    Bus->Fire(CoreSignal::LoadSceneSignal("MainScene"));
    // The target is stored while the signal is being fired, before any frame runs.
    EXPECT_EQ(Root->Resolve<Managers::LoadSceneModel>()->ActualLevel, "MainScene");
    Engine.Step(0.1f);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Between"}));
    // Counts the step already made above, so that elapsed covers the time since the request.
    float elapsed = 0.1f;
    while (Loaded() != std::vector<std::string>{"MainScene"} && elapsed < 5.f) {
        Engine.Step(0.1f);
        elapsed += 0.1f;
    }
    // The small tolerance absorbs the rounding error of adding 0.1f again and again.
    EXPECT_GE(elapsed, 1.f - 1e-3f);  // the fade to black comes first
    EXPECT_FALSE(BetweenGone());      // the fade-out is still to come
    while (!BetweenGone() && elapsed < 5.f) {
        Engine.Step(0.1f);
        elapsed += 0.1f;
    }
    EXPECT_GE(elapsed, 2.f - 1e-3f);
    // Two fades of one second take 2 s; the remaining half second leaves room for about five steps
    // of 0.1 s in which scenes are loaded.
    EXPECT_LT(elapsed, 2.5f);
    EXPECT_TRUE(BetweenGone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"MainScene"}));
}

TEST_F(SceneChange, ASecondRequestBeforeTheSwapReplacesTheTarget) {
    Bus->Fire(CoreSignal::LoadSceneSignal("MainScene"));
    Engine.Step(0.1f);
    // With the step before, this is 0.6 s after the request: still inside the first one-second
    // fade, so "MainScene" has not been swapped in yet.
    StepFor(0.5f);
    Bus->Fire(CoreSignal::LoadSceneSignal("Reconnect"));  // reloads "Between" too, as asked
    std::set<std::string> seen;
    // Looks at the scenes after every small step, so that even a brief appearance of "MainScene"
    // would be noticed. Four seconds are enough for both fades to run again from the start.
    for (float t = 0.f; t < 4.f; t += 0.05f) {
        Engine.Step(0.05f);
        for (const std::string& name : Loaded())
            seen.insert(name);
    }
    EXPECT_EQ(seen.count("MainScene"), 0u);  // the swap read the newer target
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Reconnect"}));
    EXPECT_TRUE(BetweenGone());
}

TEST_F(SceneChange, TheRaceSignalsExistOnlyInTheGameScene) {
    BindRoomClient();
    Bus->Fire(CoreSignal::LoadSceneSignal("Game"));
    ASSERT_TRUE(
        Engine.RunUntil([&] { return Loaded() == std::vector<std::string>{"Game"}; }, 6.f, 0.1f));
    // The bus comes from the scene's own container. A signal declared there is unknown to the
    // root's bus, as the checks on Bus below show.
    auto& sceneBus =
        *Engine.Scenes().GetSceneByName("Game")->Container()->Resolve<Platform::SignalBus>();
    EXPECT_TRUE(sceneBus.IsDeclared<Game::Scripts::GameplaySignals::WinRace>());
    EXPECT_TRUE(sceneBus.IsDeclared<Game::Scripts::GameplaySignals::LoseRace>());
    EXPECT_TRUE(sceneBus.IsDeclared<Signals::CoreGameplaySignals::MyPlayerCreated>());
    EXPECT_FALSE(Bus->IsDeclared<Game::Scripts::GameplaySignals::WinRace>());
    EXPECT_FALSE(Bus->IsDeclared<Signals::CoreGameplaySignals::MyPlayerCreated>());

    Bus->Fire(CoreSignal::LoadSceneSignal("MainScene"));
    ASSERT_TRUE(Engine.RunUntil([&] { return Loaded() == std::vector<std::string>{"MainScene"}; },
                                6.f, 0.1f));
    auto& menuBus =
        *Engine.Scenes().GetSceneByName("MainScene")->Container()->Resolve<Platform::SignalBus>();
    // The menu's bus is a different one and has not taken over the race signals from the scene
    // that was left.
    EXPECT_FALSE(menuBus.IsDeclared<Game::Scripts::GameplaySignals::WinRace>());
}

TEST_F(SceneChange, ReconnectingAgainReloadsTheReconnectScene) {
    Bus->Fire(CoreSignal::InitAppSignal{});
    auto machine = Root->Resolve<Modules::MachineState::MachineState>();
    machine->Transition(StateTransitions::GoMenu);
    // Waits for the fade to go as well, so that the next transition does not begin in the middle
    // of this change.
    ASSERT_TRUE(Engine.RunUntil(
        [&] { return Loaded() == std::vector<std::string>{"MainScene"} && BetweenGone(); }, 6.f,
        0.1f));
    machine->Transition(StateTransitions::GoReconnect);
    ASSERT_TRUE(Engine.RunUntil(
        [&] { return Loaded() == std::vector<std::string>{"Reconnect"} && BetweenGone(); }, 6.f,
        0.1f));
    EXPECT_TRUE(machine->Transition(StateTransitions::GoReconnect));
    // The old "Reconnect" goes for "Between", then comes back.
    EXPECT_TRUE(Engine.RunUntil([&] { return Loaded() == std::vector<std::string>{"Between"}; },
                                0.5f, 0.1f));
    // Seeing "Between" first matters: "Reconnect" was loaded before the second request too, so
    // this condition alone could be met without any reload.
    ASSERT_TRUE(Engine.RunUntil(
        [&] { return Loaded() == std::vector<std::string>{"Reconnect"} && BetweenGone(); }, 6.f,
        0.1f));
}

TEST(LoadingProgressController, LabelIsARoundedPercentOfAtLeastTwoDigits) {
    std::vector<std::string> labels;
    // The shares of a nine-step pipeline: 1/9 is 11.1 and gives 11%, while 5/9 is 55.6 and is
    // rounded up to 56%.
    for (int done = 1; done <= 9; ++done)
        labels.push_back(LoadingProgressController::FormatPercent(done / 9.f));
    EXPECT_EQ(labels, (std::vector<std::string>{"11%", "22%", "33%", "44%", "56%", "67%", "78%",
                                                "89%", "100%"}));
    // A single digit is padded with a zero, so 5 percent reads 05%.
    EXPECT_EQ(LoadingProgressController::FormatPercent(0.05f), "05%");
    EXPECT_EQ(LoadingProgressController::FormatPercent(0.f), "00%");
}

TEST_F(SceneChange, TheMenuCountsItsStartsForTheAdsOnceAConfigurationIsBound) {
    BackendTest::TempDir folder;
    // Preferences in a fresh folder, so the counter read at the end has no earlier value.
    Root->Bind<Platform::Preferences>().FromInstance(
        std::make_shared<Platform::Preferences>(folder.Path));
    Root->Bind<Configs::DataHolder>().FromInstance(std::make_shared<Configs::DataHolder>());
    Platform::Ads::AdServiceDef ads;
    ads.Headless = true;
    Root->Bind<Platform::Ads::AdService>().FromInstance(
        std::make_shared<Platform::Ads::AdService>(Engine, ads));
    auto backend = std::make_shared<Platform::Backend::BackendClient>(
        Platform::Backend::BackendClientOptions{}, Engine.Queue());
    Platform::Analytics::AnalyticsDef analytics;
    analytics.Folder = folder.Path;
    Root->Bind<Platform::Analytics::AnalyticsClient>().FromInstance(
        Platform::Analytics::AnalyticsClient::Create(Engine, backend, analytics));
    // The scene is requested only after all bindings are in the root, so they can be found when
    // the menu is built.
    Bus->Fire(CoreSignal::LoadSceneSignal("MainScene"));
    ASSERT_TRUE(Engine.RunUntil([&] { return Loaded() == std::vector<std::string>{"MainScene"}; },
                                6.f, 0.1f));
    EXPECT_NE(Engine.FindObjectOfType<Modules::Ads::ShowAdsController>(), nullptr);
    // Gives the controller one more frame before its counter is read.
    Engine.Step(0.1f);
    EXPECT_EQ(Root->Resolve<Platform::Preferences>()->GetInt("ads_showed"), 1);
}
