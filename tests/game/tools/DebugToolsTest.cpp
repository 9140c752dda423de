// The admin and debug tools: config upload, god mode, the panel, the removal marker, the popup
// exercise, the currency buttons and the car switcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/cloud/CloudKeys.h"
#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/GameplayTest.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/support/UiShellTest.h"
#include "game/tools/AdminDataHolder.h"
#include "game/tools/AdminUploadConfig.h"
#include "game/tools/DebugAddCurrencyController.h"
#include "game/tools/DebugCurrencyGrant.h"
#include "game/tools/DebugGodModeController.h"
#include "game/tools/DebugPanel.h"
#include "game/tools/DebugRemoveOnProduction.h"
#include "game/tools/TestPopups.h"
#include "game/tools/demo.h"
#include "game/util/SerializeHelper.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace {

using namespace CoreEngine::Scripts::DebugCore;
using CoreEngine::Scripts::AdminPanel::AdminDataHolder;
using CoreEngine::Scripts::AdminPanel::AdminUploadConfig;
using CoreEngine::Scripts::Configs::DataHolder;
using CoreEngine::Scripts::Configs::PlayerConfig;
using CoreEngine::Scripts::Signals::CloudSignal;
using Platform::GameObject;
using Platform::Key;
using Platform::LogLevel;

// Looks at direct children only and returns the first match, or null. Deeper objects need chained
// calls, as for "Tick" under "Line". The active state is not checked, so a closed view is found
// too.
GameObject* ChildOf(const GameObject& parent, const std::string& name) {
    for (const auto& child : parent.Children())
        if (child->Name() == name)
            return child.get();
    return nullptr;
}

// Notes the arguments of each call and then lets the base class do its work, so a test can check
// both the document handed over and the log line written for it.
class RecordingUpload final : public AdminUploadConfig {
public:
    void SendConfig(const std::string& key, const std::string& data,
                    const std::function<void()>& onSuccess,
                    const std::function<void(const std::string&)>& onError) override {
        Keys.push_back(key);
        Data.push_back(data);
        // The qualified name runs the base version; an unqualified call would recurse into this
        // override.
        AdminUploadConfig::SendConfig(key, data, onSuccess, onError);
    }
    std::vector<std::string> Keys, Data;
};

// Gameplay fixture with an input system and a signal bus added. God mode is a static flag that
// outlasts any one test, so it is cleared both before and after each.
class DebugToolsTest : public GameplayTests::GameplayTest {
protected:
    DebugToolsTest() {
        auto system = std::make_shared<Platform::InputSystem>();
        // Points into the input system, which the engine shares from the next line on; tests press
        // keys through it.
        Input = &system->State();
        Engine.AddSystem(system);
        Bus = std::make_shared<Platform::SignalBus>(Root, nullptr);
        // The signal that the currency buttons' test counts.
        Bus->DeclareSignal<CloudSignal::GetPlayerInventorySignal>();
        Root->Bind<Platform::SignalBus>().FromInstance(Bus);
        DebugGodModeController::IsGodMode = false;
    }
    ~DebugToolsTest() override { DebugGodModeController::IsGodMode = false; }
    void Frame() { Engine.Step(1.f / 60.f); }

    Platform::Input* Input = nullptr;
    std::shared_ptr<Platform::SignalBus> Bus;
};

TEST_F(DebugToolsTest, AdminClickHandsTheWholeDocumentUnderTheVersionKeyAndSendsNothing) {
    auto holder = std::make_shared<DataHolder>();
    auto config = std::make_shared<PlayerConfig>();
    config->Health = {100.f, 120.f};
    holder->_list.push_back(config);
    Root->Bind<DataHolder>().FromInstance(holder);
    RecordingUpload* upload = nullptr;
    GameObject& button = Make([&](GameObject& root) {
        root.AddComponent<Platform::Button>();
        upload = &root.AddComponent<RecordingUpload>();
        root.AddComponent<AdminDataHolder>().AdminUploadConfig = *upload;
    });

    // Capturing starts after the objects are built, so the line counts below cover only what the
    // click and the later direct call write.
    Platform::LogCapture log;
    button.GetComponent<Platform::Button>()->OnClick.Invoke();

    ASSERT_EQ(upload->Keys.size(), 1u);
    EXPECT_EQ(upload->Keys[0], std::string("dataholder") + Platform::Application::Version);
    // The key is checked twice: against its spelled-out form and against the key function in
    // CloudKeys, so a change to either one shows up here.
    EXPECT_EQ(upload->Keys[0], CoreEngine::Scripts::Modules::Cloud::CloudKeys::DataholderKey());
    // The text the clients parse at start-up, with every record.
    auto parsed = CoreEngine::Scripts::Utils::SerializeHelper::Parse<DataHolder>(upload->Data[0]);
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
    ASSERT_TRUE(parsed.Value()->GetConfig<PlayerConfig>());
    EXPECT_EQ(parsed.Value()->GetConfig<PlayerConfig>()->Health, config->Health);
    // One line and nothing else: the uploader has no backend to reach.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].Level, LogLevel::Info);
    EXPECT_TRUE(log.Contains("AdminUploadConfig: publishing '" + upload->Keys[0] + "'"));
    EXPECT_TRUE(log.Contains("server interface"));

    // The real uploader runs neither callback.
    bool succeeded = false, failed = false;
    AdminUploadConfig& plain = *Make([](GameObject& root) {
                                    root.AddComponent<AdminUploadConfig>();
                                }).GetComponent<AdminUploadConfig>();
    plain.SendConfig(
        "k", "{}", [&] { succeeded = true; }, [&](const std::string&) { failed = true; });
    // Gives a callback that was put off to a later frame the chance to run before the flags are
    // checked.
    Frame();
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(failed);
    // The same capture is still running: one line from the click plus one from this direct call.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Covers both ways the flag gets its value: read from the toggle when the panel opens, and
// followed through the toggle's changes afterwards.
TEST_F(DebugToolsTest, GodModeTakesAToggleThatIsAlreadyOnWhenItsPanelOpens) {
    Platform::Toggle* toggle = nullptr;
    GameObject& panel = Make([&](GameObject& root) {
        toggle = &root.CreateChild("Toggle").AddComponent<Platform::Toggle>();
        root.AddComponent<DebugGodModeController>()._toggle = *toggle;
        // The panel is closed while still being built, so the controller cannot take the toggle's
        // value before the test has set it.
        root.SetActive(false);
    });
    // Listeners are not told of this change, so the flag stays false until opening the panel makes
    // the controller read the toggle.
    toggle->SetIsOnWithoutNotify(true);  // switched on while the panel was closed
    EXPECT_FALSE(DebugGodModeController::IsGodMode);

    panel.SetActive(true);
    EXPECT_TRUE(DebugGodModeController::IsGodMode);
    toggle->SetIsOn(false);
    EXPECT_FALSE(DebugGodModeController::IsGodMode);
    toggle->SetIsOn(true);
    EXPECT_TRUE(DebugGodModeController::IsGodMode);
}

TEST_F(DebugToolsTest, MarkedObjectIsGoneInTheFirstFrameWithItsChildrenAndNothingElse) {
    GameObject& kept = Make(
        [](GameObject& root) {
            // The marker sits on one child here, so its own child must go with it while the parent
            // and the sibling stay.
            GameObject& label = root.CreateChild("Label");
            label.CreateChild("Text");
            label.AddComponent<DebugRemoveOnProduction>();
            root.CreateChild("Sibling");
        },
        "Parent");
    // Here the marker sits on the root object itself, with a grandchild to show that removal
    // reaches more than one level down.
    GameObject& grid = Make(
        [](GameObject& root) {
            root.CreateChild("Line").CreateChild("Tick");
            root.AddComponent<DebugRemoveOnProduction>();
        },
        "Grid");
    // The references are taken before the frame because they turn false once their object is gone;
    // a plain pointer would dangle and could not be tested.
    Platform::Ref<GameObject> gridRef(grid), labelRef(*ChildOf(kept, "Label"));
    Platform::Ref<GameObject> tickRef(*ChildOf(*ChildOf(grid, "Line"), "Tick"));
    Platform::Ref<GameObject> keptRef(kept), siblingRef(*ChildOf(kept, "Sibling"));

    Frame();
    EXPECT_FALSE(gridRef);
    EXPECT_FALSE(tickRef);
    EXPECT_FALSE(labelRef);
    EXPECT_TRUE(keptRef);
    EXPECT_TRUE(siblingRef);
}

TEST_F(DebugToolsTest, PanelExistsOnlyWithDebugAndItsButtonOpensAndClosesIt) {
    // Built as the scenes build it, from their fill.
    Engine.Scenes().Register("Plain", [](Platform::Scene& scene) {
        DebugPanel::AddToMenu(scene);
        DebugPanel::AddToArena(scene);
    });
    Engine.Scenes().Register("Debug", [](Platform::Scene& scene) {
        // The flag is static, so it is on only while this scene is filled and goes off again
        // before anything else can read it.
        DebugPanel::Enabled = true;
        DebugPanel::AddToMenu(scene);
        DebugPanel::Enabled = false;
    });
    DebugPanel::Enabled = false;
    Engine.Scenes().LoadSceneAsync("Plain");
    // The load is asynchronous, so frames are stepped before the result is looked at. The check of
    // the scene's name then matters: without it, the null checks below would also pass if the
    // scene had never loaded.
    Frame();
    Frame();
    ASSERT_EQ(ActiveScene().Name(), "Plain");
    EXPECT_EQ(Engine.Find("DebugPanel"), nullptr);
    EXPECT_EQ(Engine.Find("DeveloperGrid"), nullptr);  // built, and stripped at once
    EXPECT_EQ(Engine.Find("SpawnPointLabels"), nullptr);

    // Opening the panel in a new scene must not reset a flag that was already on; this is checked
    // after the first click.
    DebugGodModeController::IsGodMode = true;  // switched on in the scene before
    Engine.Scenes().LoadSceneAsync("Debug");
    Frame();
    Frame();
    GameObject* canvas = Engine.Find("DebugPanel");
    ASSERT_NE(canvas, nullptr);
    GameObject* view = ChildOf(*canvas, "DebugView");
    ASSERT_NE(view, nullptr);
    // The view starts closed, so the first click has to open it and the second to close it.
    EXPECT_FALSE(view->ActiveSelf());
    Platform::Button& toggle = *ChildOf(*canvas, "DebugToggle")->GetComponent<Platform::Button>();
    toggle.OnClick.Invoke();
    EXPECT_TRUE(view->ActiveSelf());
    EXPECT_TRUE(DebugGodModeController::IsGodMode);
    // Its own flag flips even while a parent hides it.
    canvas->SetActive(false);
    toggle.OnClick.Invoke();
    // ActiveSelf reads the view's own flag. ActiveInHierarchy would be false here whatever the
    // click did, since the canvas is inactive.
    EXPECT_FALSE(view->ActiveSelf());
}

// One row of the currency test: whether a grant service is bound and whether it refuses, the
// button to press, and then the expected grant, number of balance refreshes and piece of log text.
// Code and Amount are not looked at when HasGrant is false.
struct CurrencyCase {
    const char* Name;
    bool HasGrant;
    bool GrantFails;
    const char* Button;
    const char* Code;
    int Amount;
    int Refreshes;
    const char* Line;
};

// Each row builds its own buttons, controller and, if wanted, service, presses one button and
// takes everything down again. A refresh is expected only after a successful grant, so the refused
// row and the row without a service both expect 0.
TEST_F(DebugToolsTest, CurrencyButtonsGrantThroughTheServiceAndRefreshTheBalances) {
    const CurrencyCase cases[] = {
        {"coins", true, false, "Coins", "C0", 1000, 1, "added 1000 C0, balance 7"},
        {"gold", true, false, "Gold", "C1", 100, 1, "added 100 C1, balance 7"},
        {"refused", true, true, "Gold", "C1", 100, 0, "adding 100 C1 failed: no player"},
        {"no service", false, false, "Coins", "", 0, 0, "runs its own backend with --debug"},
    };
    for (const CurrencyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> grants;
        if (c.HasGrant)
            Root->Bind<DebugCurrencyGrant>().FromInstance(std::make_shared<DebugCurrencyGrant>(
                [&grants, fails = c.GrantFails](const std::string& code,
                                                int amount) -> Platform::Result<std::int64_t> {
                    // Recorded before the refusal, so the refused row still proves that the
                    // service was asked.
                    grants.push_back(code + " " + std::to_string(amount));
                    if (fails)
                        return Platform::Error{"no player has signed in"};
                    // A balance unlike either amount shows that the logged figure comes from the
                    // service's answer: 1000 added, balance 7.
                    return std::int64_t{7};
                }));
        int refreshes = 0;
        auto sub = Bus->Subscribe<CloudSignal::GetPlayerInventorySignal>([&] { ++refreshes; });
        Platform::Button *coins = nullptr, *gold = nullptr;
        GameObject& object = Make([&](GameObject& root) {
            coins = &root.CreateChild("Coins").AddComponent<Platform::Button>();
            gold = &root.CreateChild("Gold").AddComponent<Platform::Button>();
            auto& controller = root.AddComponent<DebugAddCurrencyController>();
            controller.CoinsDebug = *coins;
            controller.GoldDebug = *gold;
        });
        Platform::LogCapture log;
        (std::string(c.Button) == "Coins" ? coins : gold)->OnClick.Invoke();

        if (c.HasGrant) {
            // The whole list is compared, so a second grant from one click would fail as well. The
            // coins row expects exactly one entry, "C0 1000".
            EXPECT_EQ(grants, std::vector<std::string>{std::string(c.Code) + " " +
                                                       std::to_string(c.Amount)});
        }
        EXPECT_EQ(refreshes, c.Refreshes);
        // Only part of the line is matched; the refused row's "no player" is the start of the
        // service's longer error text.
        EXPECT_TRUE(log.Contains(c.Line)) << log.Lines().back().Text;
        // The old buttons go, with a frame for the removal, before the next row builds its own.
        Engine.Destroy(object);
        Frame();
        // The bound function refers to this row's grants list, so it must not outlive the row. The
        // last row also depends on no service being left bound.
        Root->Unbind<DebugCurrencyGrant>();
    }
}

class DemoSwitchTest : public DebugToolsTest {
protected:
    /// Three cars, each with its driving component, and the switcher, after their first frame.
    DemoSwitchTest() {
        // The cars are made before the switcher, which is expected to have all three in its list
        // after the first frame.
        for (int i = 0; i < 3; ++i)
            Cars.push_back(
                Make([](GameObject& root) { root.AddComponent<CarBehavior>().moveCamera = false; },
                     "Car" + std::to_string(i))
                    .GetComponent<CarBehavior>());
        Switch =
            Make([](GameObject& root) { root.AddComponent<demo>(); }, "Demo").GetComponent<demo>();
        Frame();
    }
    // All keys go down before the one frame, so they count as pressed together. The release gets a
    // frame of its own, so that the next call is a fresh key press even for the same key.
    void Press(std::initializer_list<Key> keys) {
        for (Key key : keys)
            Input->PressKey(key);
        Frame();
        for (Key key : keys)
            Input->ReleaseKey(key);
        Frame();
    }
    // One character per car in the order of creation: "010" means that only the second car takes
    // input.
    std::string Enabled() const {
        std::string flags;
        for (CarBehavior* car : Cars)
            flags += car->Enabled() ? '1' : '0';
        return flags;
    }

    std::vector<CarBehavior*> Cars;
    demo* Switch = nullptr;
};

TEST_F(DemoSwitchTest, KeysMoveTheControlWithinTheCars) {
    ASSERT_EQ(Switch->cars.size(), 3u);
    // One more frame without a key, to show that time alone does not make the switcher change the
    // cars.
    Frame();
    EXPECT_EQ(Enabled(), "111");  // the scene's own states until a key goes down

    struct Step {
        std::initializer_list<Key> Keys;
        int Current;
        const char* Enabled;
    };
    // The steps build on each other, each starting from the car the last one left. The pairs fix
    // the order within a frame, forward before back: from car 0, E goes to 1 and Q returns to 0,
    // while Q first would stop at 0 and E would then end on 1. The first Q changes nothing, so all
    // three cars stay enabled.
    const Step steps[] = {
        {{Key::Q}, 0, "111"},  // nothing before the first car
        {{Key::E}, 1, "010"}, {{Key::E}, 2, "001"},
        {{Key::E}, 2, "001"},                                // nothing after the last car
        {{Key::Q}, 1, "010"}, {{Key::E, Key::Q}, 1, "010"},  // forward and back in one frame
        {{Key::Q}, 0, "100"}, {{Key::E, Key::Q}, 0, "100"},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        Press(step.Keys);
        EXPECT_EQ(Switch->current, step.Current);
        EXPECT_EQ(Enabled(), step.Enabled);
    }
}

// With an empty list there is no car to move to, so both keys in one frame must leave the index at
// 0.
TEST_F(DebugToolsTest, DemoWithoutCarsIgnoresTheKeys) {
    demo& alone = *Make([](GameObject& root) { root.AddComponent<demo>(); }).GetComponent<demo>();
    Frame();
    Input->PressKey(Key::E);
    Input->PressKey(Key::Q);
    Frame();
    EXPECT_EQ(alone.current, 0);
}

// Needs the window stack and popup templates of the UI shell, which the other fixtures here do not
// set up.
class TestPopupsTest : public TestSupport::UiShellTest {};

TEST_F(TestPopupsTest, ShowsOnePopupThreeTimesAndLeavesTheStackEmpty) {
    // Also clears the recorded signals, so the counts below start with the popup exercise.
    MakeBackground();
    auto& runner = Engine.Instantiate([](GameObject& root) { root.AddComponent<TestPopups>(); },
                                      "TestPopups", nullptr, Root.get());
    (void)runner;
    // Time for all three rounds of showing and closing to finish on the manual clock.
    StepFor(1.f);
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_EQ(Signals.front(), "Show");
    // Compares the exact text, so a window shown with "Show(skipDim)" would not be counted.
    EXPECT_EQ(std::count(Signals.begin(), Signals.end(), "Show"), 3);
    EXPECT_EQ(Signals.back(), "Hide");
    GameObject* popup = Engine.Find("PopupOnlyText");
    // Both outcomes are accepted: the popup may be destroyed or kept hidden, as long as it is not
    // visible.
    EXPECT_TRUE(popup == nullptr || !popup->ActiveInHierarchy());
}

}  // namespace
