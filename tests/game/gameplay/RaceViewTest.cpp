/*
 * Checks race views in two ways. The banner test drives a real scene through the engine's clock
 * and reads opacity and position back from the banner's components after stepping, so the length
 * and order of its steps matter. The arrow tests call static functions of EndRaceUIController with
 * plain numbers and need no engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/gameplay/EndRaceUIController.h"
#include "game/gameplay/GameMessageAnimation.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "support/EngineTest.h"

using namespace Game::Scripts;

namespace {

class Banner : public TestSupport::EngineTest {
protected:
    Banner() {
        Platform::GameObject& canvas = Platform::UiBuilder::CreateCanvas(ActiveScene(), "Canvas");
        Platform::GameObject& banner =
            Platform::UiBuilder::Element(canvas, "Banner", {0.f, -150.f}, {600.f, 90.f});
        // The image starts white, so the zero opacity the test reads first is set by the animation
        // component.
        Platform::UiBuilder::AddImage(banner, Platform::Sprites::Square, Platform::Color::White());
        animation = &banner.AddComponent<GameMessageAnimation>();
        Engine.Step(0.02f);
    }
    float Alpha() { return animation->GetComponent<Platform::Image>()->Color.a; }
    Platform::Vec2 At() {
        return animation->GetComponent<Platform::RectTransform>()->AnchoredPosition();
    }

    GameMessageAnimation* animation = nullptr;
};

TEST_F(Banner, DropsInStaysAndLeavesAndASecondRequestMeanwhileDoesNotRestartIt) {
    EXPECT_EQ(Alpha(), 0.f);  // made transparent when created
    animation->AnimationIn();
    StepFor(0.1f, 0.05f);
    EXPECT_GT(At().y, -150.f);  // falling from 130
    StepFor(0.3f, 0.05f);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_FLOAT_EQ(At().y, -150.f);
    EXPECT_FLOAT_EQ(At().x, 0.f);
    // The steps so far add up to 0.4 s, so this one ends at 1.9 s. A restart there would put the
    // checks at 2.9 s only 1 s into a new run instead of past its end.
    StepFor(1.5f, 0.05f);
    animation->AnimationIn();  // 1.9 s in: ignored
    StepFor(1.0f, 0.05f);      // 2.9 s: gone
    EXPECT_FALSE(animation->IsAnimating());
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    EXPECT_FLOAT_EQ(At().x, GameMessageAnimation::OutX);
    animation->AnimationIn();  // free again
    EXPECT_TRUE(animation->IsAnimating());
    // No step has run since the request, so starting the run itself brings x back from OutX to 0.
    EXPECT_FLOAT_EQ(At().x, 0.f);
}

TEST(EndRaceUIController, TurnsTheArrowFromTheCarToThePointAndWritesTheDistance) {
    struct Case {
        Platform::Vec3 Point;
        float Turn;
    };
    // An arrow drawn pointing up, turned counter-clockwise: above 0, right 270.
    for (const Case& c : {Case{{0.f, 10.f, 0.f}, 0.f}, Case{{10.f, 0.f, 0.f}, 270.f},
                          Case{{0.f, -10.f, 0.f}, 180.f}, Case{{-10.f, 0.f, 0.f}, 90.f}}) {
        // Adding 360 before fmod folds a negative turn into the range from 0 to 360: -90 becomes
        // 270, the turn expected for a point on the right.
        const float turn = 180.f - EndRaceUIController::GetYRotFromVec({0.f, 0.f, 0.f}, c.Point);
        EXPECT_NEAR(std::fmod(turn + 360.f, 360.f), c.Turn, 1e-3f) << c.Point.x << "," << c.Point.y;
    }
    EXPECT_EQ(EndRaceUIController::FormatDistance(12.34f), "12.3M");
    EXPECT_EQ(EndRaceUIController::FormatDistance(0.f), "0.0M");
}

TEST(EndRaceUIController, TheArrowStepsTheShortestWayOutOfAPanelAndStaysOnScreen) {
    // A rectangle is its lower-left corner and its size, so this one spans 0.03 to 0.97 across and
    // 0.08 to 0.95 up.
    const Platform::Rect screen{{0.03f, 0.08f}, {0.94f, 0.87f}};
    // A bar along the top middle and a radar in the top-right corner.
    const Platform::Rect panels[] = {{{0.3f, 0.8f}, {0.4f, 0.2f}}, {{0.8f, 0.6f}, {0.2f, 0.4f}}};
    struct Case {
        Platform::Vec2 At, Expected;
    };
    // The nearest edge loses when it lies off screen. From (0.5, 0.95) the bar's top is 0.05 away
    // but at 1.0, above the limit of 0.95, so the arrow goes 0.15 down. In the corner, left by
    // 0.17 beats down by 0.3.
    for (const Case& c : {
             Case{{0.5f, 0.95f}, {0.5f, 0.8f}},    // under the bar: below it
             Case{{0.97f, 0.9f}, {0.8f, 0.9f}},    // the corner: left of the radar, not off screen
             Case{{0.97f, 0.62f}, {0.97f, 0.6f}},  // near the radar's bottom: just below it
             Case{{0.5f, 0.5f}, {0.5f, 0.5f}},     // in the open: unchanged
         }) {
        const Platform::Vec2 at = EndRaceUIController::AvoidPanels(c.At, panels, screen);
        EXPECT_NEAR(at.x, c.Expected.x, 1e-5f) << c.At.x << "," << c.At.y;
        EXPECT_NEAR(at.y, c.Expected.y, 1e-5f) << c.At.x << "," << c.At.y;
    }
}

}  // namespace
