/*
 * Checks the opacity curve of a blinking sprite over nearly three cycles, and that its tween goes
 * away with the object. The engine is stepped by hand, so the sample times are exact up to
 * rounding.
 */
#include "game/ui/Blink2dAnimation.h"

#include <gtest/gtest.h>

#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenManager.h"
#include "support/EngineTest.h"

using CoreEngine::Scripts::Utils::Animation::Blink2dAnimation;

namespace {

class Blinking : public TestSupport::EngineTest {};

}  // namespace

TEST_F(Blinking, OpaqueForSixTenthsInvisibleAtOneSecondOpaqueAgainAtOnePointFourAndRepeats) {
    Platform::GameObject& object = ActiveScene().CreateObject("Pickup");
    auto& sprite = object.AddComponent<Platform::SpriteRenderer>();
    object.AddComponent<Blink2dAnimation>();
    struct Sample {
        float At;
        float Min, Max;
    };
    // One cycle lasts 1.4 s: opaque until 0.6, down to 0 at 1.0, back up at 1.4. Later rows add
    // whole cycles: 2.4 = 1.4 + 1.0 and 3.8 = 2.8 + 1.0 are both invisible.
    const Sample samples[] = {{0.3f, 1.f, 1.f},   {0.6f, 1.f, 1.f},   {0.8f, 0.1f, 0.9f},
                              {1.0f, 0.f, 0.01f}, {1.2f, 0.1f, 0.9f}, {1.4f, 0.99f, 1.f},
                              {2.0f, 1.f, 1.f},   {2.4f, 0.f, 0.01f}, {2.8f, 0.99f, 1.f},
                              {3.4f, 1.f, 1.f},   {3.8f, 0.f, 0.01f}};
    float now = 0.f;
    for (const Sample& sample : samples) {
        // Only the gap since the last sample is stepped, for example 0.8 - 0.6 = 0.2 s, as engine
        // time adds up.
        StepFor(sample.At - now, 0.02f);
        now = sample.At;
        EXPECT_GE(sprite.Opacity, sample.Min - 1e-3f) << "at " << sample.At;
        EXPECT_LE(sprite.Opacity, sample.Max + 1e-3f) << "at " << sample.At;
    }
}

TEST_F(Blinking, DestroyingTheSpriteStopsTheBlinking) {
    Platform::GameObject& object = ActiveScene().CreateObject("Pickup");
    object.AddComponent<Platform::SpriteRenderer>();
    object.AddComponent<Blink2dAnimation>();
    Engine.Step(0.1f);
    // Compared with a later count instead of zero, so other tweens in the engine would not matter.
    const std::size_t running = Engine.Tweens().Count();
    ASSERT_GT(running, 0u);
    Engine.Destroy(object);
    StepFor(0.3f);
    EXPECT_LT(Engine.Tweens().Count(), running);
}
