/*
 * Checks how a canvas group fades in and out, and how a toggle starts such fades on two lists of
 * panels. Each test builds panels with a known alpha, starts a fade and steps the engine by part
 * of its duration. Alpha is checked with wide bounds midway and tightly at the end, so the easing
 * curve is left open. Touch blocking is a separate matter from alpha: it changes with the call
 * itself, before a frame has run.
 */
#include "game/ui/AnimationCanvasGroup.h"

#include <gtest/gtest.h>

#include "game/ui/ToggleRunCanvasAnimation.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Toggle.h"
#include "support/UiTest.h"

using CoreEngine::Scripts::Utils::Animation::AnimationCanvasGroup;
using CoreEngine::Scripts::Utils::Animation::ToggleRunCanvasAnimation;

namespace {

class CanvasFades : public TestSupport::UiTest {
protected:
    // A panel that takes touches over its whole rectangle.
    AnimationCanvasGroup& Panel(const std::string& name, float alpha) {
        // The raycasts in the tests aim at this same position, so they hit the panel whenever it
        // takes touches.
        Platform::GameObject& panel = Box(name, {640.f, 360.f}, {400.f, 300.f});
        WithImage(panel);
        panel.AddComponent<Platform::CanvasGroup>().Alpha = alpha;
        return panel.AddComponent<AnimationCanvasGroup>();
    }
};

}  // namespace

TEST_F(CanvasFades, OutStopsTouchesAtOnceWhileStillVisibleThenFadesOverItsDuration) {
    AnimationCanvasGroup& panel = Panel("Panel", 1.f);
    EXPECT_NE(Ui->Raycast(Engine, {640.f, 360.f}), nullptr);
    panel.AnimationOut(0.4f);
    // No frame has run since the call, so alpha is untouched while the touch checks below already
    // see the change.
    EXPECT_EQ(panel.View->Alpha, 1.f);
    EXPECT_FALSE(panel.View->Interactable);
    EXPECT_EQ(Ui->Raycast(Engine, {640.f, 360.f}), nullptr);
    // Four steps of 0.05 s, half of the 0.4 s fade.
    StepFor(0.2f, 0.05f);
    EXPECT_GT(panel.View->Alpha, 0.05f);
    EXPECT_LT(panel.View->Alpha, 0.95f);
    StepFor(0.2f, 0.05f);
    EXPECT_NEAR(panel.View->Alpha, 0.f, 1e-4f);
    EXPECT_TRUE(panel.GetGameObject().ActiveSelf()) << "hidden, still present";
}

TEST_F(CanvasFades, InDuringAnOutFadeRisesFromWhereTheFadeOutStopped) {
    AnimationCanvasGroup& panel = Panel("Panel", 1.f);
    panel.AnimationOut(0.4f);
    StepFor(0.2f, 0.05f);
    // The fade-in must start from this value and not from 0, or the panel would flicker.
    const float stopped = panel.View->Alpha;
    ASSERT_LT(stopped, 0.95f);
    panel.AnimationIn(0.4f);
    EXPECT_TRUE(panel.View->Interactable);
    EXPECT_NE(Ui->Raycast(Engine, {640.f, 360.f}), nullptr);
    Engine.Step(0.05f);
    EXPECT_GE(panel.View->Alpha, stopped) << "no jump down, no second fade-out";
    EXPECT_LT(panel.View->Alpha, 1.f);
    // With the 0.05 s step above this makes 0.4 s, the whole fade-in.
    StepFor(0.35f, 0.05f);
    EXPECT_NEAR(panel.View->Alpha, 1.f, 1e-4f);
}

TEST_F(CanvasFades, ToggleOnSwapsThePanelsTogetherAndOffChangesNothing) {
    AnimationCanvasGroup& shown = Panel("Shown", 1.f);
    AnimationCanvasGroup& hidden = Panel("Hidden", 0.f);
    // This panel stands in both lists, so one switch asks it to fade out and in.
    AnimationCanvasGroup& both = Panel("Both", 0.f);
    Platform::GameObject& tab = Box("Tab", {100.f, 100.f}, {80.f, 40.f});
    WithImage(tab);
    auto& toggle = tab.AddComponent<Platform::Toggle>();
    // Set silently and before the swap component exists, so no fade starts here and the later
    // SetIsOn(false) is a real change.
    toggle.SetIsOnWithoutNotify(true);
    auto& swap = tab.AddComponent<ToggleRunCanvasAnimation>();
    swap.ObjectToOff = {shown, both};
    swap.ObjectToOn = {hidden, both};

    toggle.SetIsOn(false);
    StepFor(0.4f);
    EXPECT_EQ(shown.View->Alpha, 1.f);
    EXPECT_EQ(hidden.View->Alpha, 0.f);
    EXPECT_EQ(both.View->Alpha, 0.f);

    toggle.SetIsOn(true);
    StepFor(0.15f, 0.05f);
    EXPECT_LT(shown.View->Alpha, 0.95f);
    EXPECT_GT(hidden.View->Alpha, 0.05f);
    // Both fades are over after 0.3 s in total, and they run side by side, not one after the
    // other.
    StepFor(0.15f, 0.05f);
    EXPECT_NEAR(shown.View->Alpha, 0.f, 1e-4f);
    EXPECT_NEAR(hidden.View->Alpha, 1.f, 1e-4f);
    EXPECT_NEAR(both.View->Alpha, 1.f, 1e-4f) << "its fade-in kills its fade-out";
    EXPECT_TRUE(both.View->BlocksRaycasts);
}
