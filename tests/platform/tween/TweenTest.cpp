/*
 * Checks easing curves, tweens, timers and sequences by stepping the engine through known times
 * and reading the value a tween writes. The fixture's helper builds tweens on one shared float,
 * and each test chains its options on before the first step. The manager keeps the running tweens,
 * hands out references to them and drops them when they complete or are killed. A value normally
 * changes only during a step; From and a kill with completion write it at once.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include "platform/tween/TweenManager.h"
#include "support/EngineTest.h"

using namespace Platform;

namespace {

class Tweens : public TestSupport::EngineTest {
protected:
    TweenManager& tweens = Engine.Tweens();
    float value = 0.f;
    ValueTween<float>& FloatTo(float end, float duration) {
        // Passes a getter and not a start value, because the start is read when the tween begins
        // to run, which may be long after this call.
        return tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, end,
                                duration);
    }
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on Linear being the first curve and InOutBounce the
    // last, with no gaps between.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0.f), 0.f) << e;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1.f), 1.f) << e;
    }
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);  // overshoots backwards
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
    // 1 - (1 - 0.5)² = 0.75.
    EXPECT_FLOAT_EQ(Evaluate(DefaultEase, 0.5f), 0.75f);  // OutQuad
}

TEST_F(Tweens, ReachesEndAfterDurationAndCompletesOnce) {
    int completed = 0;
    FloatTo(10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Engine.Step(0.1f);
    EXPECT_FLOAT_EQ(value, 1.f);
    StepFor(0.5f);
    // 0.1 s and 0.5 s make 0.6 of the way to 10. The small tolerance allows for rounding over many
    // added frame times.
    EXPECT_NEAR(value, 6.f, 1e-4);
    StepFor(0.4f);
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_EQ(completed, 1);
    StepFor(1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(Tweens, FromJumpsAtOnceAndAnimatesBackToCurrent) {
    value = 1.f;
    // From swaps the ends: the 0 given here is written at once as the start, and the current 1
    // becomes the end.
    FloatTo(0.f, 0.5f).From().SetEase(Ease::Linear);
    EXPECT_FLOAT_EQ(value, 0.f);
    StepFor(0.5f);
    EXPECT_FLOAT_EQ(value, 1.f);
}

TEST_F(Tweens, TimeScaleZeroStopsScaledTweensAndTimersOnly) {
    int scaledCalls = 0;
    int realCalls = 0;
    FloatTo(1.f, 1.f).SetEase(Ease::Linear);
    // The final false ties this timer to scaled time. Without it a timer runs on real time, as the
    // next one does.
    tweens.DelayedCall(
        1.f, [&] { ++scaledCalls; }, false);
    tweens.DelayedCall(1.f, [&] { ++realCalls; });
    Engine.SetTimeScale(0.f);
    StepFor(1.5f);
    EXPECT_FLOAT_EQ(value, 0.f);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_EQ(realCalls, 1);
    Engine.SetTimeScale(1.f);
    StepFor(1.1f);
    EXPECT_EQ(scaledCalls, 1);
}

TEST_F(Tweens, DelayHoldsTheStartValueUntilItPasses) {
    FloatTo(1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Engine.Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.f);
    value = 0.5f;  // the start is read when the delay ends
    Engine.Step(0.25f);
    Engine.Step(0.5f);
    // Half of the run from 0.5 to 1 gives 0.5 + 0.5 * 0.5 = 0.75. A start read at creation would
    // have given 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(Tweens, KillByTargetWithAndWithoutCompletion) {
    int target = 0;
    int completions = 0;
    FloatTo(1.f, 1.f).SetTarget(&target).OnComplete([&] { ++completions; });
    // Returns how many tweens were killed. The target serves only as an address to find them by.
    EXPECT_EQ(tweens.Kill(&target), 1);
    StepFor(2.f);
    EXPECT_FLOAT_EQ(value, 0.f);
    EXPECT_EQ(completions, 0);

    FloatTo(5.f, 1.f).SetTarget(&target).OnComplete([&] { ++completions; });
    // With true the tween jumps to its end and runs its completion inside this call, without a
    // step.
    tweens.Kill(&target, true);
    EXPECT_FLOAT_EQ(value, 5.f);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, LinkedOwnerDestroyedCancelsTweenAndTimerSilently) {
    GameObject& owner = ActiveScene().CreateObject("owner");
    int calls = 0;
    FloatTo(1.f, 1.f).SetLink(owner).OnComplete([&] { ++calls; });
    tweens.DelayedCall(0.5f, [&] { ++calls; }).SetLink(owner);
    Engine.Step(0.1f);
    Engine.Destroy(owner);
    StepFor(2.f);
    EXPECT_EQ(calls, 0);
    // The value stays where the first 0.1 s left it; a cancelled tween does not jump to its end.
    EXPECT_LT(value, 0.5f);
}

TEST_F(Tweens, SequencePlaysInOrderWithIntervalsAndCallbacks) {
    float other = 0.f;
    std::vector<std::string> events;
    auto& first = FloatTo(1.f, 1.f).SetEase(Ease::Linear);
    auto& second = tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 2.f, 1.f);
    second.SetEase(Ease::Linear);
    tweens.CreateSequence()
        .Append(first)
        .AppendInterval(0.5f)
        .AppendCallback([&] { events.push_back("middle"); })
        .Append(second)
        .OnComplete([&] { events.push_back("done"); });
    // Quarter-second frames are exact in binary and land on each boundary: the first tween runs to
    // 1 s, the gap ends at 1.5 s where "middle" is written, and the second tween runs to 2.5 s.
    StepFor(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    StepFor(1.f, 0.25f);
    EXPECT_FLOAT_EQ(value, 1.f);
    EXPECT_FLOAT_EQ(other, 0.f);
    EXPECT_EQ(events, (std::vector<std::string>{"middle"}));
    StepFor(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(other, 1.f);
    StepFor(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(other, 2.f);
    EXPECT_EQ(events, (std::vector<std::string>{"middle", "done"}));
}

TEST_F(Tweens, EndlessLoopsRestartAndYoyoNeverComplete) {
    int completions = 0;
    FloatTo(1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        ++completions;
    });
    StepFor(1.5f, 0.25f);  // 1.5 s in: half-way back
    EXPECT_FLOAT_EQ(value, 0.5f);
    StepFor(10.f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.Count(), 1u);

    float pulse = 0.f;
    auto& up = tweens.To<float>([&] { return pulse; }, [&](float v) { pulse = v; }, 1.f, 0.5f);
    up.SetEase(Ease::Linear);
    // One loop lasts 1 s: 0.5 s rising and 0.5 s held at 1. A restart goes back to the start value
    // of the first loop and does not continue from the 1 it left.
    tweens.CreateSequence().Append(up).AppendInterval(0.5f).SetLoops(-1);
    StepFor(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(pulse, 1.f);
    StepFor(0.75f, 0.25f);  // restarted: 0.25 s into the second loop
    EXPECT_FLOAT_EQ(pulse, 0.5f);
}

TEST_F(Tweens, LoopedSequenceOfTwoTweensOnOneValueReplaysEveryLoopFromItsStart) {
    value = 1.f;
    std::vector<std::string> events;
    // Both tweens are created while the value is 1, but the second has to start from the 0 the
    // first one leaves. One loop lasts 1.5 s.
    tweens.CreateSequence()
        .AppendInterval(0.5f)
        .Append(
            FloatTo(0.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("out"); }))
        .Append(FloatTo(1.f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1);
    // Each loop: held at 1, down to 0, back to 1; the later tween never overrides the earlier
    // one before its own turn.
    struct Sample {
        float At, Value;
    };
    const Sample samples[] = {{0.25f, 1.f}, {0.75f, 0.5f}, {1.f, 0.f},    {1.25f, 0.5f},
                              {1.75f, 1.f}, {2.f, 1.f},    {2.25f, 0.5f}, {2.5f, 0.f},
                              {3.25f, 1.f}, {3.75f, 0.5f}};
    float now = 0.f;
    for (const Sample& sample : samples) {
        // The sample times are absolute, so only the difference from the last one is stepped.
        StepFor(sample.At - now, 0.25f);
        now = sample.At;
        EXPECT_NEAR(value, sample.Value, 1e-4f) << "at " << sample.At;
    }
    // The inner tween ends at 1 s and 2.5 s. The last sample, at 3.75 s, comes before its third
    // end at 4 s.
    EXPECT_EQ(events.size(), 2u) << "the inner completion runs once a loop";
}

TEST_F(Tweens, TransformHelpersMoveAndScale) {
    GameObject& object = ActiveScene().CreateObject("o");
    tweens.Scale(object.GetTransform(), {2, 2, 1}, 0.5f).SetEase(Ease::OutBack);
    tweens.MoveLocal(object.GetTransform(), {3, 4, 0}, 0.5f);
    StepFor(0.7f);
    // Exact equality holds although OutBack overshoots on the way, because a finished tween leaves
    // precisely its end value.
    EXPECT_EQ(object.GetTransform().LocalScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(object.GetTransform().LocalPosition(), (Vec3{3, 4, 0}));
    tweens.Scale(object.GetTransform(), {1, 1, 1}, 1.f);
    // The helper registers the transform as target. A count of 1 also shows that the two finished
    // tweens are no longer held.
    EXPECT_EQ(tweens.Kill(&object.GetTransform()), 1);
}
