/*
 * Drives the window stack through Show, Hide, HideTop and HideAll and checks three things
 * together: the entries left on the stack, the signals sent, and the state of the dim behind the
 * windows. The dim is made by the fixture before a test shows its first window and follows the
 * stack from then on. Destroying a window takes two stages: hiding marks it at once, and a later
 * engine step removes it. Tests that look at what is left, by entry or by raycast, therefore step
 * the engine first.
 */
#include "game/ui/WindowManager.h"

#include <gtest/gtest.h>

#include "game/support/UiShellTest.h"
#include "game/ui/popups/PopupTemplates.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace CoreEngine::Scripts;
using Signals::CoreSignal;
using Views::Popups::PopupTemplates;
using Strings = std::vector<std::string>;

namespace {

class WindowStack : public TestSupport::UiShellTest {
protected:
    // Background is a reference member, so it has to be bound here, and the dim exists before the
    // test body runs.
    WindowStack() : Background(MakeBackground()) {}

    float Dim() { return GroupOf(Background).Alpha; }
    // Reads the flags that decide about touches, not the alpha, because the two change at
    // different times: the flags switch at once and the alpha follows over the fade. Both flags
    // must be on for a true answer.
    bool DimTakesTouches() {
        return GroupOf(Background).Interactable &&
               Background.GetComponentInChildren<Platform::Image>()->RaycastTarget;
    }
    // Each call makes another window, which is on no stack until it is passed to Show.
    Platform::GameObject& Window() { return Factory->GetSettings(); }

    Platform::GameObject& Background;
};

}  // namespace

TEST_F(WindowStack, ShowKeepsTheWindowThroughSceneLoadsAndSaysWhetherToDim) {
    Platform::GameObject& a = Window();
    EXPECT_FALSE(InPersistentScene(a)) << "made in the active scene";
    Windows->Show(a, false);
    Windows->Show(Window(), true);
    EXPECT_TRUE(InPersistentScene(a));
    EXPECT_EQ(Windows->Count(), 2);
    EXPECT_EQ(Signals, (Strings{"Show", "Show(skipDim)"}));
}

TEST_F(WindowStack, UndimmedWindowOnAnEmptyStackLeavesTheDimHidden) {
    Platform::GameObject& waiting = Factory->GetWaiting();
    Windows->Show(waiting, true);
    StepFor(0.4f);
    // An exact zero, with no tolerance: a fade that had merely started would already fail here.
    EXPECT_EQ(Dim(), 0.f);
    EXPECT_FALSE(DimTakesTouches());

    Windows->HideTop();
    EXPECT_TRUE(waiting.IsDestroying());
    EXPECT_EQ(Signals, (Strings{"Show(skipDim)", "Hide"}));
    StepFor(0.4f);
    EXPECT_EQ(Dim(), 0.f);
}

TEST_F(WindowStack, DimFadesInForADimmedWindowAndOutOnlyWhenTheLastWindowCloses) {
    Windows->Show(Window(), false);
    EXPECT_TRUE(DimTakesTouches()) << "at once, before the fade";
    // The fade lasts 0.3 s. At 0.25 s only a wide range is checked, which leaves the easing curve
    // open, and the next 0.05 s must bring it to its end.
    StepFor(0.25f, 0.05f);
    EXPECT_GT(Dim(), 0.5f);
    EXPECT_LT(Dim(), 0.99f);
    StepFor(0.05f, 0.05f);
    EXPECT_NEAR(Dim(), 1.f, 1e-4f);

    // B without dim over A: closing B keeps the dim, since A is still open.
    Windows->Show(Window(), true);
    // The closing window was shown without a dim, yet that does not matter here: what counts is
    // whether any entry remains.
    Windows->HideTop();
    StepFor(0.4f);
    EXPECT_NEAR(Dim(), 1.f, 1e-4f);
    EXPECT_TRUE(DimTakesTouches());

    Windows->HideTop();
    EXPECT_FALSE(DimTakesTouches()) << "at once, before the fade";
    StepFor(0.25f, 0.05f);
    EXPECT_GT(Dim(), 0.01f);
    EXPECT_LT(Dim(), 0.5f);
    StepFor(0.05f, 0.05f);
    EXPECT_NEAR(Dim(), 0.f, 1e-4f);
}

TEST_F(WindowStack, HideAllClosesTopFirstAndTheDimFadesOnlyOnTheLastSignal) {
    Platform::GameObject* shown[] = {&Window(), &Window(), &Window()};
    for (Platform::GameObject* window : shown)
        Windows->Show(*window, false);
    StepFor(0.3f);
    Signals.clear();
    // Subscribed after the background, so each line sees what the background made of it.
    Strings seen;
    // The probe runs inside HideAll, once for each signal, so it catches the states between two
    // closings that can't be seen after the call returns. The subscription has to be held in a
    // variable to stay active.
    Platform::Subscription probe = Bus->Subscribe<CoreSignal::HideWindowSignal>([&] {
        std::string line;
        for (Platform::GameObject* window : shown)
            line += window->IsDestroying() ? "x" : "o";
        // One letter for each window in the order shown, x once it is being destroyed. The first
        // line is "oox dim": the window shown last goes first, and the two still open keep the
        // dim.
        seen.push_back(line + (DimTakesTouches() ? " dim" : " clear"));
    });

    Windows->HideAll();
    EXPECT_EQ(seen, (Strings{"oox dim", "oxx dim", "xxx clear"}));
    EXPECT_EQ(Windows->Count(), 0);
    Signals.clear();
    Windows->HideAll();
    Windows->HideTop();
    EXPECT_TRUE(Signals.empty()) << "an empty stack fires nothing";
}

TEST_F(WindowStack, HideOfAnUnlistedWindowStillDestroysItAndSignals) {
    Platform::GameObject& listed = Window();
    Windows->Show(listed, false);
    // The stray window is made but never shown, so Hide finds no entry for it. The count stays at
    // 1, and the Hide signal that still goes out must not make the dim fade while the listed
    // window is open.
    Platform::GameObject& stray = Window();
    Windows->Hide(stray);
    EXPECT_TRUE(stray.IsDestroying());
    EXPECT_FALSE(listed.IsDestroying());
    EXPECT_EQ(Windows->Count(), 1);
    EXPECT_EQ(Signals, (Strings{"Show", "Hide"}));
    EXPECT_TRUE(DimTakesTouches()) << "the listed window is still open";
}

TEST_F(WindowStack, CloseButtonClosesTheTopWindowWhicheverWindowItSitsIn) {
    Platform::GameObject& lower = Factory->NeedMoreCoins(10);  // its OK closes the top window
    Platform::GameObject& upper = Factory->GetWaiting();       // no button of its own
    Windows->Show(lower, false);
    Windows->Show(upper, true);
    Platform::Transform* ok = lower.GetTransform().Find("Frame/Ok");
    // The path depends on the object names in the popup's template. The assertion ends the test on
    // a null result before ok is dereferenced below.
    ASSERT_NE(ok, nullptr);
    ok->GetGameObject().GetComponent<Platform::Button>()->Press();
    EXPECT_TRUE(upper.IsDestroying());
    EXPECT_FALSE(lower.IsDestroying());
    EXPECT_EQ(Windows->Count(), 1);
}

TEST_F(WindowStack, OneWindowShownTwiceTakesTwoEntriesAndTheSecondHideOnlySignals) {
    Platform::GameObject& window = Window();
    Windows->Show(window, false);
    Windows->Show(window, false);
    EXPECT_EQ(Windows->Count(), 2);

    // This takes off one of the two entries and marks the window they share. Until the engine
    // steps, the other entry still refers to an object that exists.
    Windows->HideTop();
    EXPECT_EQ(Windows->Count(), 1);
    Engine.Step(0.01f);  // the window is gone; its second entry reads empty
    ASSERT_EQ(Windows->Windows().size(), 1u);
    EXPECT_FALSE(Windows->Windows()[0]);
    // The dim goes by the number of entries, not by living windows: one entry is left, so it stays
    // although its window is gone.
    EXPECT_TRUE(DimTakesTouches());

    Signals.clear();
    // There is no object left to destroy, but the entry is removed and Hide is still sent, and
    // that is what lets the dim go.
    Windows->HideTop();
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_EQ(Signals, (Strings{"Hide"}));
    EXPECT_FALSE(DimTakesTouches()) << "the stack is empty, so the dim goes";
}

TEST_F(WindowStack, OpenWindowAndDimSurviveASceneChangeAndStayOverTheNewScene) {
    Engine.Scenes().Register("Game", [](Platform::Scene& scene) {
        Platform::GameObject& canvas = scene.CreateObject<Platform::RectTransform>("Hud");
        // One below the dim's own order puts this canvas directly under it. Its cover stretches
        // over the whole screen, so a press that got past the window and the dim would hit the
        // cover instead of nothing.
        canvas.AddComponent<Platform::Canvas>().SortingOrder =
            PopupTemplates::BackgroundSortingOrder - 1;
        Platform::GameObject& cover = canvas.CreateChild<Platform::RectTransform>("Cover");
        static_cast<Platform::RectTransform&>(cover.GetTransform())
            .Place({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {}, {});
        cover.AddComponent<Platform::Image>();
    });
    Platform::GameObject& window = Window();
    Windows->Show(window, false);
    Engine.Scenes().LoadSceneAsync("Game");
    StepFor(0.7f);
    ASSERT_EQ(Engine.Scenes().ActiveScene()->Name(), "Game");

    EXPECT_EQ(Windows->Count(), 1);
    EXPECT_TRUE(Windows->Windows()[0]);
    EXPECT_TRUE(InPersistentScene(Background));
    EXPECT_NEAR(GroupOf(window).Alpha, 1.f, 1e-4f);
    // The frame of the window at the centre; beside it the window takes the press itself, so
    // neither the dim nor the scene under both is hit.
    Platform::GameObject* centre = Ui->Raycast(Engine, {640.f, 360.f});
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->GetTransform().IsChildOf(window.GetTransform())) << centre->Name();
    EXPECT_EQ(Ui->Raycast(Engine, {5.f, 5.f}), nullptr);
}

TEST_F(WindowStack, LaterShownWindowLiesOverAnEarlierOneWhateverTheOrderTheyWereMade) {
    Platform::GameObject& madeFirst = Factory->NeedMoreGold(5);
    Platform::GameObject& madeSecond = Factory->NeedMoreCoins(5);
    // The raycast returns the innermost object hit, such as a part of the frame, so this climbs
    // through the parents to the root, which can be compared with a window. It gives null when
    // nothing is hit.
    auto topAtCentre = [&]() -> Platform::GameObject* {
        Platform::GameObject* hit = Ui->Raycast(Engine, {640.f, 360.f});
        for (Platform::GameObject* o = hit; o; o = o->Parent())
            if (!o->Parent())
                return o;
        return nullptr;
    };
    // Shown in the reverse of the order they were made, so that an overlap decided by creation
    // order would fail the next check.
    Windows->Show(madeSecond, false);
    EXPECT_EQ(topAtCentre(), &madeSecond);
    Windows->Show(madeFirst, false);
    EXPECT_EQ(topAtCentre(), &madeFirst);
    Windows->HideTop();
    // HideTop only marks the window; after this step the ray can reach the one below.
    Engine.Step(0.01f);
    EXPECT_EQ(topAtCentre(), &madeSecond);
}

TEST_F(WindowStack, BackClosesOnlyTheTopWindowByItsOwnWayOutAndNeverAWaitingOne) {
    Platform::Input& input = Engine.GetSystem<Platform::InputSystem>()->State();
    input.Push(Platform::InputEvent::Pad(Platform::InputEvent::Kind::GamepadConnected, 3));
    // Sends one complete press, down and up, through the pad or the keyboard and then runs several
    // frames. Because the key is released each time, the next call counts as a new press.
    auto back = [&](bool pad) {
        if (pad) {
            auto e = Platform::InputEvent::Pad(Platform::InputEvent::Kind::GamepadButtonDown, 3);
            e.Button = Platform::GamepadButton::B;
            input.Push(e);
            e.What = Platform::InputEvent::Kind::GamepadButtonUp;
            input.Push(e);
        } else {
            input.PressKey(Platform::Key::Escape);
            input.ReleaseKey(Platform::Key::Escape);
        }
        StepFor(0.1f, 1.f / 60.f);
    };
    // Lists the entries from the bottom of the stack to the top; an entry whose window no longer
    // exists reads "(gone)".
    auto names = [&] {
        Strings out;
        for (const auto& window : Windows->Windows())
            out.push_back(window ? window->Name() : "(gone)");
        return out;
    };
    Windows->Show(Factory->GetSettings(), false);     // its close cross
    Windows->Show(Factory->NeedMoreCoins(5), false);  // its OK
    int noes = 0;
    // The popup's No callback calls HideTop itself. With noes at 1 and only one entry gone, back
    // must have gone through that callback, and the popup was not closed a second time.
    Windows->Show(Factory->YesNo("Quit?", "", {}, [&] { ++noes, Windows->HideTop(); }), false);
    Signals.clear();
    back(false);
    EXPECT_EQ(noes, 1);
    EXPECT_EQ(names(), (Strings{"Settings", "NeedMoreCoins"}));
    back(true);
    EXPECT_EQ(names(), (Strings{"Settings"}));
    // One Hide for each back press; a second one would mean that a press had closed more than its
    // own window.
    EXPECT_EQ(Signals, (Strings{"Hide", "Hide"}));

    // A payment under way cannot be escaped: the waiting popup and the window under it stay.
    Windows->Show(Factory->GetWaiting(), true);
    back(false);
    EXPECT_EQ(names(), (Strings{"Settings", "Waiting"}));
    Windows->HideTop();  // the payment ended
    // Lets the waiting popup leave before the next press, which then finds Settings on top and
    // closes it.
    Engine.Step(1.f / 60.f);
    back(false);
    EXPECT_EQ(Windows->Count(), 0);
    Signals.clear();
    back(false);  // nothing open, and nobody claims back here
    EXPECT_TRUE(Signals.empty());
}
