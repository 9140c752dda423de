/*
 * Steps the engine through a window's fade in and its fade out and reads the CanvasGroup's Alpha
 * on the way. Both tests take a window from the fixture's Factory; the second also puts it on the
 * stack, to show that fading out destroys the object without removing its entry.
 */
#include "game/ui/WindowAnimationController.h"

#include <gtest/gtest.h>

#include "game/support/UiShellTest.h"

using CoreEngine::Scripts::Views::Popups::WindowAnimationController;

namespace {

class WindowFade : public TestSupport::UiShellTest {};

}  // namespace

TEST_F(WindowFade, NewWindowIsInvisibleForItsFirstThirdOfASecondAndOpaqueAtSixTenths) {
    Platform::GameObject& window = Factory->GetOnlyText("Title", "Text");
    const Platform::CanvasGroup& view = GroupOf(window);
    struct Sample {
        float At;  // seconds since the window was made
        float Min, Max;
    };
    const Sample samples[] = {
        {0.f, 0.f, 0.f}, {0.3f, 0.f, 0.f}, {0.45f, 0.1f, 0.9f}, {0.6f, 1.f, 1.f}, {1.f, 1.f, 1.f}};
    float now = 0.f;
    for (const Sample& sample : samples) {
        // At is absolute but StepFor takes a duration, so only the difference is stepped: 0.15 s
        // from the sample at 0.3 to the one at 0.45.
        StepFor(sample.At - now, 0.05f);
        now = sample.At;
        EXPECT_GE(view.Alpha, sample.Min - 1e-4f) << "at " << sample.At;
        EXPECT_LE(view.Alpha, sample.Max + 1e-4f) << "at " << sample.At;
    }
}

TEST_F(WindowFade, AnimationOutFadesAndThenDestroysTheWindowButLeavesTheStackAlone) {
    Platform::GameObject& window = Factory->GetSettings();
    Windows->Show(window, false);
    StepFor(0.6f);
    // A Ref can still be tested once its object is destroyed, while the plain reference must not
    // be used after that.
    Platform::Ref<Platform::GameObject> handle(window);
    window.GetComponent<WindowAnimationController>()->AnimationOut(0.5f);
    StepFor(0.25f, 0.05f);
    ASSERT_TRUE(handle);
    EXPECT_GT(GroupOf(window).Alpha, 0.05f);
    EXPECT_LT(GroupOf(window).Alpha, 0.95f);
    StepFor(0.3f, 0.05f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(Windows->Count(), 1) << "the stack never hears of it";
}
