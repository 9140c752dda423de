/*
 * Follows a lost connection from the failure signal to the menu's return: the room and the service
 * are dropped, the network is awaited, the reconnect scene is loaded, and a pipeline there repeats
 * the backend requests. The fixture registers that scene, takes the network state from a flag and
 * records the scenes requested. Tests that begin at the menu call ReachMenu first, because a
 * failure during start-up is merely remembered until the menu is there. They then fire the failure
 * and answer the requests step by step.
 */
#include "game/app/reconnect/CloudReconnectCommand.h"

#include <gtest/gtest.h>

#include "game/app/GameApplication.h"
#include "game/app/reconnect/ReconnectScene.h"
#include "game/app/reconnect/ReconnectingController.h"
#include "game/app/reconnect/ReconnectingProgressController.h"
#include "game/app/scenes/ApplicationScenes.h"
#include "game/app/signals/CoreSignal.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/StartupTest.h"
#include "platform/core/Scene.h"
#include "platform/ui/Slider.h"

using namespace CoreEngine::Scripts;
using CoreEngine::Scripts::Context::Bindings::GameApplication;
using Platform::LogLevel;
using TestSupport::Reply;

namespace {

// Has to equal the logged text in full, since Lines compares whole lines and not prefixes.
constexpr const char* NoNetwork = "Error. Check internet connection!";

class Reconnection : public TestSupport::StartupTest {
protected:
    Reconnection() {
        Managers::ApplicationScenes::Def def;
        def.Reconnect = &Reconnecting::ReconnectScene::Fill;
        Managers::ApplicationScenes::Register(Engine, Root, def);
        // The flag is read again whenever the provider is called, so a test can cut and restore
        // the network midway.
        Engine.App().SetReachabilityProvider([this] {
            return NetworkUp ? Platform::NetworkReachability::ReachableViaLocalAreaNetwork
                             : Platform::NetworkReachability::NotReachable;
        });
        _scenes = Bus->Subscribe<Signals::CoreSignal::LoadSceneSignal>(
            [this](const Signals::CoreSignal::LoadSceneSignal& s) {
                Requested.push_back(s.SceneName);
                // Looked up at the moment of the request, so it tells whether the menu's scene was
                // already there when the reconnection began.
                if (s.SceneName == "Reconnect")
                    MenuShownAtReconnect = Engine.Scenes().GetSceneByName("MainScene") != nullptr;
            });
    }
    /// The start-up of a player the backend knows, up to the settled menu.
    void ReachMenu() {
        StartPipeline();  // its scene goes with the change to the menu
        AnswerStartup(GamestateText("P"));
        ASSERT_TRUE(Settled("MainScene"));
        ASSERT_EQ(MachineStateId(), "MenuState");
        // Forgets the start-up's own request for MainScene, so later comparisons list what the
        // failure caused.
        Requested.clear();
    }
    // Waits for the scene change to be over, at most 6 seconds in steps of 0.05; false means that
    // it did not settle in time.
    bool Settled(const char* scene) {
        return Engine.RunUntil([&] { return GameApplication::SceneSettled(Engine, scene); }, 6.f,
                               0.05f);
    }
    void Fail() { Bus->Fire(Signals::CloudSignal::CloudCommunicationErrorSignal{}); }
    // Looked up anew on every call, since starting over loads the scene again and a kept pointer
    // could outlive its controller.
    Reconnecting::ReconnectingController* Pipeline() {
        return Engine.FindObjectOfType<Reconnecting::ReconnectingController>();
    }
    /// Answers the requests of the reconnection's actions from `from` up to `upTo` (exclusive).
    void AnswerReconnection(const std::string& from = "Login", const std::string& upTo = {}) {
        bool started = false;
        for (const char* step : {"Login", "GetTitleData", "GetShopItems", "GetUserData"}) {
            // Stays true once `from` has been met: starting at "GetShopItems" passes over two
            // steps and answers the last two. An empty upTo matches no step, so the answers then
            // run to the end.
            started = started || step == from;
            if (step == upTo)
                return;
            if (!started)
                continue;
            Answer(step, Reply::Ok,
                   std::string(step) == "GetTitleData"  ? ConfigText()
                   : std::string(step) == "GetUserData" ? GamestateText("Again")
                                                        : "");
        }
    }
    static std::size_t Lines(const Platform::LogCapture& log, const char* text) {
        std::size_t count = 0;
        for (const auto& line : log.Lines())
            count += line.Text == text;
        return count;
    }

    bool NetworkUp = true;
    bool MenuShownAtReconnect = false;
    std::vector<std::string> Requested;

private:
    Platform::Subscription _scenes;
};

}  // namespace

TEST_F(Reconnection, AFailedCallInTheMenuRunsTheWholeReconnectionBackToTheMenu) {
    ReachMenu();
    // Kept to show at the end that the reconnection bound another configuration object.
    auto holder = Root->Resolve<Configs::DataHolder>();
    // An unrelated window and a joined room give the failure something to clear away.
    Windows->Show(Factory->GetOnlyText("Any", "window"), false);
    Rooms->InRoomFlag = true;
    Rooms->Calls.clear();
    Platform::LogCapture log;
    Fail();
    // The room is left before the service is dropped; with the network up the reconnect
    // popup opens and closes within the call.
    EXPECT_EQ(Rooms->Calls, (std::vector<std::string>{"LeaveRoom(inactive)", "Disconnect"}));
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_EQ(MachineStateId(), "ReconnectingState");
    EXPECT_EQ(Requested, (std::vector<std::string>{"Reconnect"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    ASSERT_TRUE(Settled("Reconnect"));
    ASSERT_NE(Pipeline(), nullptr);
    std::vector<float> progress;
    Platform::Subscription listen =
        Pipeline()->OnProgressUpdate.Add([&](float f) { progress.push_back(f); });
    // Stops before GetShopItems to look at the progress midway. Two answers bring three reports,
    // so one of these actions finishes without an answer of its own. Three of seven is about
    // 0.4286, shown as 43%.
    AnswerReconnection("Login", "GetShopItems");
    ASSERT_TRUE(Engine.RunUntil([&] { return progress.size() == 3; }, 2.f, 0.02f));
    auto* percent = Engine.FindObjectOfType<Reconnecting::ReconnectingProgressController>();
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->Text->Value, "43%");
    EXPECT_FLOAT_EQ(percent->Slider->Value(), 3 / 7.f);

    AnswerReconnection("GetShopItems");
    ASSERT_TRUE(Settled("MainScene"));
    EXPECT_EQ(MachineStateId(), "MenuState");
    // The last report would come after "Reconnect" has gone with the change to the menu.
    ASSERT_EQ(progress.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(progress[i], (i + 1) / 7.f);
    EXPECT_NE(Root->Resolve<Configs::DataHolder>(), holder);
    EXPECT_EQ(Root->Resolve<Modules::BasePlayerGamestate::PlayerGamestate>()->Nick.Value(),
              "Again");
    EXPECT_EQ(Windows->Count(), 0);
}

TEST_F(Reconnection, ThePipelineRunsItsActionsInOrderReportsEachShareAndSaysWhenDone) {
    // An action that finishes in its first run and records both calls made on it, so the journal
    // shows how the pipeline interleaves them.
    struct Instant final : Modules::LoadingScene::ILoadAction {
        explicit Instant(std::vector<std::string>& journal, std::string name)
            : Journal(journal), Name(std::move(name)) {}
        void Inject(Platform::DiContainer&) override { Journal.push_back(Name + ".Inject"); }
        Platform::Routine Action() override {
            Journal.push_back(Name + ".Action");
            SetDone();
            co_return;
        }
        std::vector<std::string>& Journal;
        std::string Name;
    };
    Platform::GameObject& object = Engine.BeginObject(ActiveScene(), "ReconnectingController");
    auto& controller = object.AddComponent<Reconnecting::ReconnectingController>();
    // Set before FinishBuild, so that the list and the listener below are in place before the
    // pipeline runs.
    controller.Actions = [this] {
        Reconnecting::ReconnectingController::ActionList list;
        list.push_back(std::make_unique<Instant>(journal, "a"));
        list.push_back(std::make_unique<Instant>(journal, "b"));
        return list;
    };
    std::vector<float> progress;
    Platform::Subscription listen =
        controller.OnProgressUpdate.Add([&](float f) { progress.push_back(f); });
    Platform::LogCapture log;
    Engine.FinishBuild(object, Root.get());
    ASSERT_TRUE(Engine.RunUntil([&] { return controller.Remaining() == 0; }, 1.f, 0.02f));
    Engine.Step(0.02f);
    // The second action is injected after the first has run, not together with it, so an action
    // can resolve what an earlier one has bound.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Inject", "a.Action", "b.Inject", "b.Action"}));
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.f}));
    EXPECT_TRUE(log.Has(LogLevel::Info, "ReconnectingController: done"));

    // The scene's own pipeline is the seven actions of a reconnection.
    EXPECT_EQ(InitApplication::LoadActions::Reconnection().size(), 7u);
}

TEST_F(Reconnection, WithoutNetworkThePopupStaysAndTheNetworkIsCheckedEveryFiveSecondsOfRealTime) {
    ReachMenu();
    NetworkUp = false;
    Engine.SetTimeScale(0.f);  // real time: a paused game still reconnects
    Platform::LogCapture log;
    Fail();
    // The first check is made within the failing call itself, before any time has passed.
    EXPECT_EQ(Lines(log, NoNetwork), 1u);
    EXPECT_EQ(Windows->Count(), 1);
    StepFor(2.f, 0.05f);
    Fail();  // a second failure while waiting: still one check every five seconds
    EXPECT_EQ(Lines(log, NoNetwork), 2u);
    EXPECT_EQ(Windows->Count(), 1);
    // The wait counts from the second failure, at 2 seconds. A check left over from the first
    // would fall at 5 seconds, inside this span, and add a line. The next is due at 2 + 5 = 7
    // seconds, so 4.9 seconds stay quiet and 0.2 more bring it.
    StepFor(4.9f, 0.05f);
    EXPECT_EQ(Lines(log, NoNetwork), 2u);
    StepFor(0.2f, 0.05f);
    EXPECT_EQ(Lines(log, NoNetwork), 3u);
    StepFor(5.f, 0.05f);
    EXPECT_EQ(Lines(log, NoNetwork), 4u);
    EXPECT_EQ(MachineStateId(), "MenuState");

    NetworkUp = true;
    // The returning network is noticed at the next check, not at once; that check falls within
    // these five seconds.
    StepFor(5.f, 0.05f);
    EXPECT_EQ(Lines(log, NoNetwork), 4u);
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_EQ(MachineStateId(), "ReconnectingState");
    EXPECT_EQ(Requested, (std::vector<std::string>{"Reconnect"}));
    // Two more waiting periods show that no further scene request follows once the reconnection
    // has begun.
    StepFor(10.f, 0.05f);
    EXPECT_EQ(Requested.size(), 1u);
}

TEST_F(Reconnection, DuringStartUpTheActionKeepsItsRetryPopupAndTheReconnectionRunsAtTheMenu) {
    Platform::LogCapture log;
    StartPipeline();
    Answer("Login", Reply::Ok);
    Answer("GetTitleData", Reply::Fail);
    Engine.Step(0.02f);
    EXPECT_EQ(TopPopupText(), "Error / Can't parse configs !");
    // The failure must not move the machine while start-up runs; the action's own popup and its
    // retry deal with it.
    EXPECT_EQ(MachineStateId(), "InitState");
    EXPECT_FALSE(log.Contains("MachineState: "));
    PressTopPopup();
    Answer("GetTitleData", Reply::Ok, ConfigText());
    Answer("GetShopItems", Reply::Ok);
    Answer("GetUserData", Reply::Ok, GamestateText("P"));
    Answer("GetUserInventory", Reply::Fail);  // no popup of its own: only the reconnection helps
    // Two calls have failed by now, yet the waiting is logged once.
    EXPECT_EQ(Lines(log, "CloudReconnectCommand: the reconnection waits for the start-up to end"),
              1u);

    // Once in the menu, its scene change over, the remembered failure runs the reconnection.
    ASSERT_TRUE(
        Engine.RunUntil([&] { return MachineStateId() == "ReconnectingState"; }, 5.f, 0.02f));
    // The reconnection must not overtake the start-up's change to the menu, so MainScene has to
    // exist by the time Reconnect is requested.
    EXPECT_TRUE(MenuShownAtReconnect);
    EXPECT_EQ(Requested, (std::vector<std::string>{"MainScene", "Reconnect"}));
    ASSERT_TRUE(Settled("Reconnect"));
    AnswerReconnection();
    ASSERT_TRUE(Settled("MainScene"));
    EXPECT_EQ(MachineStateId(), "MenuState");
    EXPECT_FALSE(log.Contains("MachineState: "));
}

TEST_F(Reconnection, ASecondFailureWhileReconnectingStartsOverFromConnectToServer) {
    ReachMenu();
    Fail();
    ASSERT_TRUE(Settled("Reconnect"));
    AnswerReconnection("Login", "GetShopItems");
    Answer("GetShopItems", Reply::Fail);
    // The action's popup goes with the other windows; the pipeline starts over.
    EXPECT_EQ(Windows->Count(), 0);
    // Starting over requests the scene a second time instead of rewinding the pipeline already in
    // it.
    EXPECT_EQ(Requested, (std::vector<std::string>{"Reconnect", "Reconnect"}));
    // Read after the failure, because the first attempt has already logged in; one Login more is
    // the sign that the new pipeline is under way.
    const int logins = Cloud->Count("Login");
    ASSERT_TRUE(Engine.RunUntil([&] { return Cloud->Count("Login") == logins + 1; }, 6.f, 0.05f));
    ASSERT_TRUE(Settled("Reconnect"));
    // The action whose Login is still unanswered counts as remaining, so all seven are ahead and
    // nothing of the first attempt is carried over.
    EXPECT_EQ(Pipeline()->Remaining(), 7u);
    AnswerReconnection();
    ASSERT_TRUE(Settled("MainScene"));
    EXPECT_EQ(MachineStateId(), "MenuState");
}
