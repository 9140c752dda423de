/*
 * Presses the menu's buttons and works the widgets of the settings window, then checks which
 * window is on top, what is sent in which order and what the preferences keep. The helpers look
 * inside the top window, so a test has to open the right one first. SettingsByKeys adds the input
 * and UI systems to the same menu for keys and game controllers. The last test builds a whole
 * client instead, to see stored volumes applied at its start.
 */
#include <gtest/gtest.h>

#include "game/app/machine/IState.h"
#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/gameplay/TouchControlsController.h"
#include "game/menu/ChangeMusicVolume.h"
#include "game/menu/ChangeSFXVolume.h"
#include "game/menu/MenuTest.h"
#include "game/menu/PlayButtonController.h"
#include "game/menu/ShowSettingsButtonController.h"
#include "game/menu/ShowShopButtonController.h"
#include "game/menu/ShowSocialButtonController.h"
#include "game/menu/TouchControlsSetting.h"
#include "game/menu/VolumePreferences.h"
#include "game/support/LiveClient.h"
#include "game/ui/PopupFactory.h"
#include "platform/audio/AudioManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "support/UiSystems.h"

namespace {

using namespace CoreEngine::Scripts;
using Modules::MainMenu::VolumePreferences;

// Records only that it was entered. It writes to the fixture's Journal, where state changes,
// analytics events and saves then appear in one common order. The journal is borrowed and must
// outlive the state's use.
class JournalState final : public Modules::MachineState::IState {
public:
    JournalState(std::string id, std::vector<std::string>& journal)
        : _id(std::move(id)), _journal(journal) {}
    const std::string& Id() const override { return _id; }
    void OnEnter() override { _journal.push_back("Enter " + _id); }
    void OnExit() override {}

private:
    std::string _id;
    std::vector<std::string>& _journal;
};

class MenuButtons : public TestSupport::MenuTest {
public:
    template <typename T>
    void Press() {
        // The button is expected on the same object as the controller T.
        Find<T>().template GetComponent<Platform::Button>()->Press();
    }
    std::string TopWindow() {
        return Windows->Count() == 0 ? "(none)" : Windows->Windows().back()->Name();
    }
    // Finds the slider through its controller in the top window, which must be the settings. A
    // category other than "Music" gives the sound effects slider.
    Platform::Slider& SliderOf(const std::string& category) {
        Platform::GameObject& window = *Windows->Windows().back();
        // The cast gives both branches of the conditional one common pointer type; the two
        // controllers are different classes.
        Platform::Component* volume =
            category == "Music"
                ? static_cast<Platform::Component*>(
                      window.GetComponentInChildren<Modules::MainMenu::ChangeMusicVolume>())
                : window.GetComponentInChildren<Modules::MainMenu::ChangeSFXVolume>();
        return *volume->GetComponent<Platform::Slider>();
    }
    // Runs a frame after hiding the window, so that callers can read what closing it leaves
    // behind.
    void CloseTop() {
        Windows->HideTop();
        Engine.Step(0.02f);
    }
    // The base class is built before this member, so Root is already set up here.
    std::shared_ptr<Platform::AudioManager> Audio = Root->Resolve<Platform::AudioManager>();
};

TEST_F(MenuButtons, PlayRecordsTheEventThenSavesAtOnceThenLeavesForTheConnectingState) {
    auto machine = Root->Resolve<Modules::MachineState::MachineState>();
    auto menu = std::make_shared<JournalState>("MenuState", Journal);
    machine->AddTransition(menu, {Modules::MachineState::StateTransitions::GoConnectToGame,
                                  std::make_shared<JournalState>("ConnectToGameState", Journal)});
    machine->SetStartState(menu);
    OpenMenu();
    // Leaves out the save sent on opening and whatever the start state logged.
    Journal.clear();
    Press<Modules::MainMenu::PlayButtonController>();
    // The order is the point: the save has to be on its way before the menu is left.
    EXPECT_EQ(Journal, (std::vector<std::string>{"PlayButtonController.OnClick info", "Send(force)",
                                                 "Enter ConnectToGameState"}));
    EXPECT_EQ(Storage->Uploads.size(), 1u);  // forced: on its way without waiting
}

TEST_F(MenuButtons, ShopReplacesTheTopWindowOrOpensAlone) {
    struct Case {
        bool WindowOpen;
    };
    // With settings open, the shop takes their place, so the count is 1 in both cases. Each pass
    // closes its window at the end, or the next one would start with a window already open.
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.WindowOpen);
        OpenMenu();
        if (c.WindowOpen)
            Press<Modules::MainMenu::ShowSettingsButtonController>();
        Press<Modules::MainMenu::ShowShopButtonController>();
        Engine.Step(0.02f);
        ASSERT_EQ(Windows->Count(), 1);
        EXPECT_EQ(TopWindow(), "PopupShop");
        CloseTop();
    }
}

TEST_F(MenuButtons, SocialAndSettingsOpenTheirPopupsOverWhatIsOpen) {
    OpenMenu();
    Press<Modules::MainMenu::ShowSocialButtonController>();
    EXPECT_EQ(TopWindow(), "Social");
    Press<Modules::MainMenu::ShowSettingsButtonController>();
    EXPECT_EQ(TopWindow(), "Settings");
    // Unlike the shop, settings stack: Social is still open underneath.
    EXPECT_EQ(Windows->Count(), 2);
}

TEST_F(MenuButtons, MusicSliderToZeroMutesMusicAndLeavesSoundEffects) {
    // Set before the menu opens, so the window has to read the current volume and not a default.
    Audio->SetVolume("SFX", 0.6f);
    OpenMenu();
    Press<Modules::MainMenu::ShowSettingsButtonController>();
    // Reads the label beside a slider. The labels are named with "Sfx" while the audio category is
    // "SFX", so percent("Sfx") finds "Frame/SfxVolumePercent".
    auto percent = [&](const char* category) {
        return Windows->Windows()
            .back()
            ->GetTransform()
            .Find(std::string("Frame/") + category + "VolumePercent")
            ->GetGameObject()
            .GetComponent<Platform::Text>()
            ->Value;
    };
    EXPECT_EQ(percent("Sfx"), "60%");  // from the start, at the category's volume
    SliderOf("Music").SetValue(0.f);
    EXPECT_EQ(percent("Music"), "0%");
    // Each slider is checked against both categories, so a slider wired to the wrong one would
    // show.
    EXPECT_FLOAT_EQ(Audio->Volume("Music"), 0.f);
    EXPECT_FLOAT_EQ(Audio->Volume("SFX"), 0.6f);
    SliderOf("SFX").SetValue(0.35f);
    EXPECT_EQ(percent("Sfx"), "35%");
    EXPECT_FLOAT_EQ(Audio->Volume("SFX"), 0.35f);
    EXPECT_FLOAT_EQ(Audio->Volume("Music"), 0.f);
    CloseTop();
}

TEST_F(MenuButtons, VolumesAreKeptWhenSettingsCloseAndSlidersStartAtThem) {
    OpenMenu();
    Press<Modules::MainMenu::ShowSettingsButtonController>();
    // With nothing stored, the volume starts at full.
    EXPECT_FLOAT_EQ(SliderOf("Music").Value(), 1.f);
    SliderOf("Music").SetValue(0.2f);
    SliderOf("SFX").SetValue(0.45f);
    EXPECT_FALSE(Prefs->HasKey(VolumePreferences::MusicKey));  // not on every step of a drag
    CloseTop();
    // Volumes are stored as whole thousandths: 0.2 becomes 200 and 0.45 becomes 450. They are
    // written when the window closes, while the sliders change the sound right away.
    EXPECT_EQ(Prefs->GetInt(VolumePreferences::MusicKey), 200);
    EXPECT_EQ(Prefs->GetInt(VolumePreferences::SfxKey), 450);

    Press<Modules::MainMenu::ShowSettingsButtonController>();
    EXPECT_FLOAT_EQ(SliderOf("Music").Value(), 0.2f);
    EXPECT_FLOAT_EQ(SliderOf("SFX").Value(), 0.45f);

    // A fresh manager knows nothing of the sliders, so the volumes it ends up with can only come
    // from the preferences.
    Platform::AudioManagerDef def;
    def.Headless = true;
    Platform::AudioManager next(def);  // the next run
    VolumePreferences::Restore(next, *Prefs);
    EXPECT_FLOAT_EQ(next.Volume("Music"), 0.2f);
    EXPECT_FLOAT_EQ(next.Volume("SFX"), 0.45f);
}

// The menu with the input and UI systems, so that keys and a game controller move through it.
class SettingsByKeys : public MenuButtons {
public:
    // Adds the systems before a test opens the menu. The fixture keeps plain pointers to them and
    // does not delete them.
    SettingsByKeys() {
        const TestSupport::UiSystems systems = TestSupport::AddUiSystems(Engine);
        Input = systems.Input;
        Ui = systems.Ui;
    }
    // Opens the settings and lets its opening animation end, so its widgets take input.
    void OpenSettings() {
        Press<Modules::MainMenu::ShowSettingsButtonController>();
        // One second in steps of 0.02 is about 50 frames.
        StepFor(1.f, 0.02f);
    }
    // Press and release are both queued before the step, so one frame handles the whole tap.
    void Key(Platform::Key key) {
        Input->PressKey(key);
        Input->ReleaseKey(key);
        Engine.Step(0.02f);
    }
    void Pad(Platform::GamepadButton button) {
        // Sends button down, then button up, and steps once for both. The events carry the same 3
        // as the GamepadConnected event in the test below, so keep them equal.
        for (auto kind : {Platform::InputEvent::Kind::GamepadButtonDown,
                          Platform::InputEvent::Kind::GamepadButtonUp}) {
            Platform::InputEvent event = Platform::InputEvent::Pad(kind, 3);
            event.Button = button;
            Input->Push(event);
        }
        Engine.Step(0.02f);
    }
    // Looks the toggle up in the window now on top; after the settings are closed and reopened it
    // has to be fetched again.
    Platform::Toggle& Choice(const std::string& name) {
        return *Windows->Windows()
                    .back()
                    ->GetTransform()
                    .Find("Frame/TouchControls/" + name)
                    ->GetGameObject()
                    .GetComponent<Platform::Toggle>();
    }
    const Platform::Selectable* Focused() const { return Ui->Navigation().Focused(); }
    // Reads the preference by the key of the match's own controller, which ties the menu and the
    // match to one entry.
    std::string Stored() const {
        return Prefs->GetString(Game::Scripts::TouchControlsController::TouchControlsKey);
    }

    Platform::Input* Input = nullptr;
    Platform::UiSystem* Ui = nullptr;
};

TEST_F(SettingsByKeys, TouchControlsAreChosenByKeysOrPadKeptAtOnceAndReadByTheMatch) {
    using Game::Scripts::TouchControlsController;
    OpenMenu();
    OpenSettings();
    EXPECT_TRUE(Choice("Buttons").IsOn());  // nothing stored: the buttons
    EXPECT_FALSE(Choice("Joysticks").IsOn());

    // Keys: Tab through the window to the joysticks, Enter chooses them.
    for (int i = 0; i < 12 && Focused() != &Choice("Joysticks"); ++i)
        Key(Platform::Key::Tab);
    // The loop gives up after 12 Tabs, so a focus order that never reaches the toggle fails here
    // instead of running forever.
    ASSERT_EQ(Focused(), &Choice("Joysticks"));
    Key(Platform::Key::Return);
    EXPECT_TRUE(Choice("Joysticks").IsOn());
    EXPECT_FALSE(Choice("Buttons").IsOn());
    // Checked while the window is still open: the choice is kept at once, unlike the volumes,
    // which wait for closing.
    EXPECT_EQ(Stored(), TouchControlsController::JoysticksValue);

    // A game controller: the d-pad to the buttons on the left, A chooses them.
    Input->Push(Platform::InputEvent::Pad(Platform::InputEvent::Kind::GamepadConnected, 3));
    Pad(Platform::GamepadButton::DpadLeft);
    // The focus was on the joysticks, so one step to the left reaches the buttons. Moving it does
    // not choose; pressing A does.
    ASSERT_EQ(Focused(), &Choice("Buttons"));
    Pad(Platform::GamepadButton::A);
    EXPECT_EQ(Stored(), TouchControlsController::ButtonsValue);
    Pad(Platform::GamepadButton::A);  // the chosen one stays chosen
    EXPECT_TRUE(Choice("Buttons").IsOn());

    // Shown as kept when the window opens again, and what the match's controls start with.
    Pad(Platform::GamepadButton::DpadRight);
    // Ends on the joysticks because the buttons are the default: a lost preference would otherwise
    // look like a kept one.
    ASSERT_EQ(Focused(), &Choice("Joysticks"));
    Pad(Platform::GamepadButton::A);
    CloseTop();
    OpenSettings();
    EXPECT_TRUE(Choice("Joysticks").IsOn());
    EXPECT_FALSE(Choice("Buttons").IsOn());
    TouchControlsController controls;
    // This controller is made by hand and not by a scene, so it needs its dependencies injected
    // before Start reads the stored choice.
    Root->Inject(controls);
    controls.Start();
    EXPECT_TRUE(controls.UsesJoysticks());
}

TEST(VolumePreferences, TheClientRestoresTheStoredVolumesWhenItsRootIsBuilt) {
    TestSupport::TempFolder profile;
    {
        // The inner scope ends this object before the client opens the same profile folder.
        Platform::Preferences prefs(profile.Path);
        prefs.SetInt(VolumePreferences::SfxKey, 300);
    }
    TestSupport::LiveClient client({"http://127.0.0.1:9", profile.Path});
    // No frame has been stepped and no sign-in awaited: the volumes must be in place as soon as
    // the root exists.
    auto audio = client.Root->Resolve<Platform::AudioManager>();
    // The stored 300 thousandths are 0.3.
    EXPECT_FLOAT_EQ(audio->Volume("SFX"), 0.3f);
    EXPECT_FLOAT_EQ(audio->Volume("Music"), 1.f);  // never stored: full
}

}  // namespace
