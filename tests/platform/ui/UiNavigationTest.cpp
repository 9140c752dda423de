#include "platform/ui/UiNavigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "support/UiTest.h"

using namespace Platform;

namespace {

class Navigation : public TestSupport::UiTest {
protected:
    Button& AddButton(GameObject& canvas, const std::string& name, Vec2 centre,
                      Vec2 size = {100.f, 50.f}) {
        GameObject& object = Box(canvas, name, centre, size);
        WithImage(object);
        auto& button = object.AddComponent<Button>();
        button.ClickSound.clear();
        _clicks.push_back(button.OnClick.Add([this, name] { Clicks.push_back(name); }));
        return button;
    }
    Button& AddButton(const std::string& name, Vec2 centre) {
        return AddButton(*CanvasObject, name, centre);
    }
    GameObject& AddCanvas(const std::string& name, int order, bool modal) {
        GameObject& object = ActiveScene().CreateObject<RectTransform>(name);
        auto& canvas = object.AddComponent<Canvas>();
        canvas.SortingOrder = order;
        canvas.Modal = modal;
        return object;
    }
    void Hit(Platform::Key key) {
        Input->PressKey(key);
        Input->ReleaseKey(key);
        Frame();
    }
    void Pad(GamepadButton button) {
        InputEvent down = InputEvent::Pad(InputEvent::Kind::GamepadButtonDown, 7);
        down.Button = button;
        InputEvent up = InputEvent::Pad(InputEvent::Kind::GamepadButtonUp, 7);
        up.Button = button;
        Input->Push(down);
        Input->Push(up);
        Frame();
    }
    void Stick(float x, float y) {
        for (auto [axis, value] : {std::pair{GamepadAxis::LeftX, x}, {GamepadAxis::LeftY, y}}) {
            InputEvent moved = InputEvent::Pad(InputEvent::Kind::GamepadAxisMoved, 7);
            moved.Axis = axis;
            moved.Value = value;
            Input->Push(moved);
        }
    }
    void ConnectPad() {
        Input->Push(InputEvent::Pad(InputEvent::Kind::GamepadConnected, 7));
        Frame();
    }
    void Frame(float seconds = 1.f / 60.f) { Engine.Step(seconds); }
    std::string FocusedName() const {
        const Selectable* focused = Ui->Navigation().Focused();
        return focused ? focused->GetGameObject().Name() : "";
    }

    std::vector<std::string> Clicks;

private:
    std::vector<Subscription> _clicks;
};

}  // namespace

TEST_F(Navigation, KeysMoveAVisibleFocusInReadingOrderAndByDirection) {
    // A     B
    // C     D      (E below D, disabled; F hidden)
    AddButton("A", {200.f, 500.f});
    AddButton("B", {600.f, 505.f});  // slightly off the row: still read after A
    AddButton("C", {200.f, 300.f});
    AddButton("D", {600.f, 300.f});
    AddButton("E", {600.f, 100.f}).Interactable = false;
    AddButton("F", {900.f, 300.f}).GetGameObject().SetActive(false);
    Frame();
    EXPECT_EQ(Ui->Navigation().Focused(), nullptr);  // a mouse user sees no focus

    struct Step {
        Platform::Key Key;
        const char* Focus;
    };
    const Step steps[] = {
        {Key::Tab, "A"},  {Key::Tab, "B"},   {Key::Tab, "C"},
        {Key::Tab, "D"},  {Key::Tab, "A"},  // wraps, skipping the disabled and the hidden
        {Key::Down, "C"}, {Key::Right, "D"}, {Key::Down, "D"},  // nothing reachable below
        {Key::Up, "B"},   {Key::Left, "A"},  {Key::Left, "A"},
    };
    for (const Step& step : steps) {
        Hit(step.Key);
        EXPECT_EQ(FocusedName(), step.Focus) << "after key " << static_cast<int>(step.Key);
    }
    EXPECT_TRUE(Ui->Navigation().FocusVisible());
    EXPECT_TRUE(Ui->Navigation().Focused()->IsFocused());

    Input->PressKey(Key::LeftShift);
    Hit(Key::Tab);
    EXPECT_EQ(FocusedName(), "D");  // Shift+Tab goes back, wrapping
    Input->ReleaseKey(Key::LeftShift);

    // A press of the mouse hides the focus; the next key shows it where it was.
    Tap({5.f, 5.f});
    EXPECT_FALSE(Ui->Navigation().FocusVisible());
    EXPECT_FALSE(Ui->Navigation().Focused()->IsFocused());
    Hit(Key::Up);
    EXPECT_EQ(FocusedName(), "B");
    EXPECT_TRUE(Clicks.empty());
}

TEST_F(Navigation, SubmitKeysAndPadButtonPressTheFocusedWidgetAndSlidersTakeLeftAndRight) {
    AddButton("Play", {200.f, 500.f});
    GameObject& sliderObject = Box("Volume", {200.f, 300.f}, {300.f, 30.f});
    WithImage(sliderObject);
    auto& slider = sliderObject.AddComponent<Slider>();
    slider.SetValue(0.5f);
    GameObject& toggleObject = Box("Mute", {200.f, 100.f}, {60.f, 60.f});
    WithImage(toggleObject);
    auto& toggle = toggleObject.AddComponent<Toggle>();
    ConnectPad();

    // The first Enter of someone who has not navigated yet only shows the focus.
    Hit(Key::Return);
    EXPECT_EQ(FocusedName(), "Play");
    EXPECT_TRUE(Clicks.empty());
    Hit(Key::Return);
    Hit(Key::Space);
    Pad(GamepadButton::A);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"Play", "Play", "Play"}));

    Hit(Key::Down);
    ASSERT_EQ(FocusedName(), "Volume");
    Hit(Key::Right);
    EXPECT_NEAR(slider.Value(), 0.6f, 1e-5f);
    Pad(GamepadButton::DpadLeft);
    Hit(Key::Left);
    EXPECT_NEAR(slider.Value(), 0.4f, 1e-5f);
    EXPECT_EQ(FocusedName(), "Volume");  // left and right stayed on the slider

    Hit(Key::Down);
    ASSERT_EQ(FocusedName(), "Mute");
    Pad(GamepadButton::A);
    EXPECT_TRUE(toggle.IsOn());
}

TEST_F(Navigation, AHeldDirectionRepeatsAndTheStickLeansLikeTheDpad) {
    for (int i = 0; i < 5; ++i)
        AddButton("B" + std::to_string(i), {200.f, 600.f - 100.f * static_cast<float>(i)});
    ConnectPad();
    Pad(GamepadButton::DpadDown);
    EXPECT_EQ(FocusedName(), "B0");  // the first direction puts the focus on the first widget

    Stick(0.f, -0.9f);  // down
    Frame();
    EXPECT_EQ(FocusedName(), "B1");
    Frame(UiNavigation::RepeatDelay - 0.05f);
    EXPECT_EQ(FocusedName(), "B1");  // not yet
    Frame(0.1f);
    EXPECT_EQ(FocusedName(), "B2");
    Frame(UiNavigation::RepeatInterval + 0.01f);
    EXPECT_EQ(FocusedName(), "B3");
    Stick(0.f, -0.2f);  // back in the dead zone
    Frame(1.f);
    EXPECT_EQ(FocusedName(), "B3");
    Stick(0.f, 0.8f);
    Frame();
    EXPECT_EQ(FocusedName(), "B2");

    Input->PressKey(Key::Up);  // a held key repeats the same way
    Stick(0.f, 0.f);
    Frame();
    EXPECT_EQ(FocusedName(), "B1");
    Frame(UiNavigation::RepeatDelay + 0.01f);
    EXPECT_EQ(FocusedName(), "B0");
}

TEST_F(Navigation, AModalCanvasKeepsTheFocusAndEveryPressAndGivesTheFocusBackWhenItCloses) {
    AddButton("Shop", {200.f, 100.f});
    AddButton("Play", {640.f, 100.f});
    Hit(Key::Tab);
    Hit(Key::Tab);
    ASSERT_EQ(FocusedName(), "Play");

    // A small window in the middle, as a popup is.
    GameObject& window = AddCanvas("Window", 10, true);
    AddButton(window, "Ok", {640.f, 360.f});
    AddButton(window, "Close", {800.f, 450.f}, {40.f, 40.f});
    Frame();
    EXPECT_EQ(FocusedName(), "Close");  // moved into the window (reading order: top first)
    for (const char* expected : {"Ok", "Close", "Ok"}) {
        Hit(Key::Tab);
        EXPECT_EQ(FocusedName(), expected);
    }
    Hit(Key::Down);
    EXPECT_EQ(FocusedName(), "Ok");  // the menu below is out of reach

    // Taps beside the window's elements, on the menu's buttons, reach nothing.
    Tap({200.f, 100.f});
    Tap({640.f, 100.f});
    EXPECT_TRUE(Clicks.empty());
    Tap({640.f, 360.f});
    EXPECT_EQ(Clicks, (std::vector<std::string>{"Ok"}));

    // A canvas above the window that is not modal (a caption) takes presses too.
    GameObject& caption = AddCanvas("Caption", 20, false);
    AddButton(caption, "Help", {100.f, 650.f});
    Tap({100.f, 650.f});
    EXPECT_EQ(Clicks, (std::vector<std::string>{"Ok", "Help"}));
    Engine.Destroy(caption);

    Engine.Destroy(window);
    Frame();
    Hit(Key::Left);  // shows the focus again after the taps
    EXPECT_EQ(FocusedName(), "Shop");
    Tap({640.f, 100.f});
    EXPECT_EQ(Clicks.back(), "Play");
}

TEST_F(Navigation, AFocusThatStopsTakingPartGoesToTheFirstWidgetWithoutAKey) {
    AddButton("Shop", {200.f, 100.f});
    GameObject& panel = Box("Panel", {640.f, 300.f}, {600.f, 500.f});
    auto& group = panel.AddComponent<CanvasGroup>();
    Button& play = AddButton(panel, "Play", {440.f, 50.f});
    struct Way {
        const char* What;
        std::function<void(bool)> Apply;  // true: take it out, false: put it back
    };
    const Way ways[] = {
        {"faded out", [&](bool out) { group.Alpha = out ? 0.f : 1.f; }},
        {"touches let through", [&](bool out) { group.BlocksRaycasts = !out; }},
        {"not interactable", [&](bool out) { play.Interactable = !out; }},
        {"group not interactable", [&](bool out) { group.Interactable = !out; }},
        {"hidden", [&](bool out) { play.GetGameObject().SetActive(!out); }},
        {"panel hidden", [&](bool out) { panel.SetActive(!out); }},
    };
    Hit(Key::Tab);
    ASSERT_EQ(FocusedName(), "Shop");
    for (const Way& way : ways) {
        Hit(Key::Right);
        ASSERT_EQ(FocusedName(), "Play") << way.What;
        Frame();
        EXPECT_EQ(FocusedName(), "Play") << way.What << ": kept while nothing changes";
        way.Apply(true);
        Frame();
        EXPECT_EQ(FocusedName(), "Shop") << way.What;
        way.Apply(false);
        Frame();
        EXPECT_EQ(FocusedName(), "Shop") << way.What << ": back, the focus stays";
    }
}

TEST_F(Navigation, BackPressesTheTopWindowsCancelButtonOrElseTheNewestClaim) {
    std::vector<std::string> claims;
    bool sceneTakesIt = true;
    Subscription older = Ui->Navigation().ClaimBack([&] {
        claims.push_back("menu");
        return true;
    });
    Subscription newer = Ui->Navigation().ClaimBack([&] {
        claims.push_back("scene");
        return sceneTakesIt;
    });
    AddButton("Play", {640.f, 100.f});
    ConnectPad();

    Hit(Key::Escape);
    EXPECT_EQ(claims, (std::vector<std::string>{"scene"}));
    sceneTakesIt = false;  // lets it through to the older claim
    Pad(GamepadButton::B);
    EXPECT_EQ(claims, (std::vector<std::string>{"scene", "scene", "menu"}));
    newer.Reset();
    claims.clear();
    Hit(Key::AcBack);
    Pad(GamepadButton::Back);
    EXPECT_EQ(claims, (std::vector<std::string>{"menu", "menu"}));
    claims.clear();

    // Two windows: back presses the cancel button of the top one only.
    GameObject& lower = AddCanvas("Lower", 10, true);
    AddButton(lower, "LowerClose", {640.f, 360.f}).IsCancel = true;
    GameObject& upper = AddCanvas("Upper", 10, true);
    AddButton(upper, "UpperOk", {640.f, 200.f});
    Button& upperClose = AddButton(upper, "UpperClose", {900.f, 500.f});
    upperClose.IsCancel = true;
    Frame();
    Hit(Key::Escape);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"UpperClose"}));

    // A window without a way out (waiting for a payment) swallows back: nothing under it hears.
    upperClose.GetGameObject().SetActive(false);
    Hit(Key::Escape);
    Pad(GamepadButton::B);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"UpperClose"}));
    EXPECT_TRUE(claims.empty());
}

TEST_F(Navigation, ASceneKeepingTheKeysStillGetsBackAndWindowsStillNavigate) {
    AddButton("Leave", {100.f, 650.f});
    AddButton("Chat", {300.f, 650.f});
    int backs = 0;
    Subscription claim = Ui->Navigation().ClaimBack([&] { return ++backs > 0; });
    Subscription keys = Ui->Navigation().KeepKeysForScene();

    // Arrows and Space drive the car: the HUD's buttons neither take the focus nor get pressed.
    for (Platform::Key key : {Key::Tab, Key::Right, Key::Space, Key::Return})
        Hit(key);
    EXPECT_EQ(Ui->Navigation().Focused(), nullptr);
    EXPECT_TRUE(Clicks.empty());
    Hit(Key::Escape);
    EXPECT_EQ(backs, 1);

    GameObject& window = AddCanvas("LeaveRace", 10, true);
    AddButton(window, "Yes", {540.f, 360.f});
    AddButton(window, "No", {740.f, 360.f}).IsCancel = true;
    Frame();
    Hit(Key::Right);  // the first key only shows the focus, on the first button
    EXPECT_EQ(FocusedName(), "Yes");
    Hit(Key::Right);
    Hit(Key::Return);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"No"}));

    keys.Reset();
    Engine.Destroy(window);
    Frame();  // gone at the end of this frame
    Frame();
    EXPECT_EQ(FocusedName(), "Leave");
    Hit(Key::Tab);
    EXPECT_EQ(FocusedName(), "Chat");
}
