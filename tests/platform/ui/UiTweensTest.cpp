/*
 * Checks that UI tweens reach their end values, can be killed by target, and disappear with the
 * object they animate.
 */
#include "platform/ui/UiTweens.h"

#include <gtest/gtest.h>

#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "support/UiTest.h"

using namespace Platform;

namespace {

class UiTweenTest : public TestSupport::UiTest {};

}  // namespace

TEST_F(UiTweenTest, FadesAndMovesAreBoundToTheirTargetAndStopWithTheirObject) {
    GameObject& object = Box("Banner", {100.f, 100.f}, {50.f, 50.f});
    Image& image = WithImage(object);
    auto& group = object.AddComponent<CanvasGroup>();
    image.Color.a = 0.f;
    UiTweens::Fade(image, 1.f, 0.3f);
    // Linear easing makes the midway value exact: 1 - 0.3 / 1 = 0.7.
    UiTweens::Fade(group, 0.f, 1.f).SetEase(Ease::Linear);
    UiTweens::AnchorPosY(RectOf(object), 130.f, 0.3f).From();  // from 130 back to 100
    StepFor(0.3f);
    EXPECT_FLOAT_EQ(image.Color.a, 1.f);
    EXPECT_NEAR(RectOf(object).AnchoredPosition().y, 100.f, 1e-3f);
    EXPECT_NEAR(group.Alpha, 0.7f, 1e-3f);

    EXPECT_EQ(Engine.Tweens().Kill(&group), 1);
    // Had the fade survived the kill, alpha would now be 0.5.
    StepFor(0.2f);
    EXPECT_NEAR(group.Alpha, 0.7f, 1e-3f);

    UiTweens::Colour(image, Color::Black(), 1.f);
    Engine.Destroy(object);
    // Half the tween's duration, so it could not have left the count by finishing.
    StepFor(0.5f);  // no crash, nothing left running
    EXPECT_EQ(Engine.Tweens().Count(), 0u);
}
