/*
 * Checks how timed states from another machine become one smooth pose per frame, with the owner,
 * the network and both clocks simulated. Most tests run a loop at 60 frames a second: Link::Send
 * queues the owner's states, each with its own latency, then Link::Step moves the clock, hands
 * over what has arrived and returns the pose. The sending loops look one frame ahead because Step
 * advances the clock before it delivers; their 1e-9 absorbs the rounding of the summed times.
 * Positions are then compared with where the owner was a latency and a delay earlier.
 */
#include "platform/rooms/StateInterpolator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Platform::Rooms {
namespace {

constexpr double Frame = 1.0 / 60.0;
// Kept nonzero so that a copy which took a state's Time for local time would fail these tests.
constexpr double OwnerAhead = 4.0;  // the owner's clock reads 4 s more than ours

// Signed turn from a to b in (-180, 180], so a step across the seam stays small: from 170 to -170
// the difference is -340, and adding 360 gives 20. fmod leaves less than a full turn, so one
// correction is enough.
float AngleBetween(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f)
        d -= 360.f;
    if (d <= -180.f)
        d += 360.f;
    return d;
}

// An owner that sends timed states and a network that delivers them after a latency, both on
// our clock; the copy is updated once per frame.
struct Link {
    struct InFlight {
        double Arrival;
        ObjectState State;
    };
    StateInterpolator Copy;
    std::vector<InFlight> Flying;
    double Now = 0;

    void Send(double sentAt, Vec2 position, Vec2 velocity, float rotation, double latency,
              std::int64_t ownerMsBase = 0) {
        ObjectState state;
        state.ViewId = 1001;
        const std::int64_t ms = ownerMsBase + std::llround((sentAt + OwnerAhead) * 1000.0);
        // Keeps the low 31 bits, so the clock goes from 2^31 - 1 to 0 and is never negative.
        // Without a base, a state sent at 0.05 s is stamped 4050.
        state.Time = static_cast<std::int32_t>(ms & 0x7FFFFFFF);
        state.Position = {position.x, position.y, 0.f};
        state.Rotation = {0.f, 0.f, rotation};
        state.Velocity = {velocity.x, velocity.y, 0.f};
        Flying.push_back({sentAt + latency, state});
    }
    NetworkPose Step() {
        Now += Frame;
        // Latencies differ, so a later state may overtake an earlier one; the stable sort keeps
        // the sending order where arrivals are equal.
        std::stable_sort(Flying.begin(), Flying.end(), [](const InFlight& a, const InFlight& b) {
            return a.Arrival < b.Arrival;
        });
        while (!Flying.empty() && Flying.front().Arrival <= Now) {
            Copy.Add(Flying.front().State, Now);
            Flying.erase(Flying.begin());
        }
        // When there is no pose yet a default one is returned, which is why some tests skip the
        // first frames or look at Buffered().
        const auto pose = Copy.Update(Now);
        return pose ? *pose : NetworkPose{};
    }
};

// An owner driving along x at `speed`, sending 20 states a second from t = 0.
Vec2 Driving(double t, float speed) {
    return {speed * static_cast<float>(t), 0.f};
}

TEST(StateInterpolator, FollowsSteadyMotionADelayBehindWithEvenSteps) {
    const float speed = 4.f;
    const double latency = 0.03;
    Link link;
    double nextSend = 0;
    float lastX = 0, lastRotation = 0;
    for (int frame = 0; frame < 180; ++frame) {
        while (nextSend <= link.Now + Frame + 1e-9) {
            // Turning at 90 degrees a second through the ±180 seam.
            const float rotation = std::remainder(170.f + 90.f * float(nextSend), 360.f);
            link.Send(nextSend, Driving(nextSend, speed), {speed, 0}, rotation, latency);
            nextSend += 0.05;
        }
        const NetworkPose pose = link.Step();
        // The first half second is left out: the buffer has to fill and the delay has to pass
        // before the motion is steady.
        if (frame > 30) {
            const double shownAt = link.Now - latency - link.Copy.Settings().Delay;
            EXPECT_NEAR(pose.Position.x, Driving(shownAt, speed).x, 0.02) << frame;
            EXPECT_NEAR(pose.Position.x - lastX, speed * Frame, 0.005) << frame;
            EXPECT_NEAR(AngleBetween(lastRotation, pose.Rotation), 90.f * Frame, 0.05f) << frame;
            EXPECT_FLOAT_EQ(pose.Velocity.x, speed);
        }
        lastX = pose.Position.x;
        lastRotation = pose.Rotation;
    }
    EXPECT_EQ(link.Copy.Snaps(), 0);
}

TEST(StateInterpolator, RunsOnBrieflyWhenStatesAreLateThenHoldsAndBlendsBackOnTheirReturn) {
    const float speed = 4.f;
    const double latency = 0.03;
    Link link;
    double nextSend = 0;
    const double gapFrom = 1.0, gapTo = 1.6;  // states lost in between; the owner drives on
    std::vector<NetworkPose> shown;
    for (int frame = 0; frame < 240; ++frame) {
        while (nextSend <= link.Now + Frame + 1e-9) {
            if (nextSend < gapFrom || nextSend >= gapTo)
                link.Send(nextSend, Driving(nextSend, speed), {speed, 0}, 0.f, latency);
            nextSend += 0.05;
        }
        shown.push_back(link.Step());
    }
    const auto settings = link.Copy.Settings();
    const float lastX = Driving(gapFrom - 0.05, speed).x;  // the newest state before the gap
    // shown[0] is the pose at Now = Frame, hence the minus one: 1.6 s is frame 96, at index 95.
    auto at = [&](double now) {
        return shown[static_cast<std::size_t>(std::lround(now / Frame)) - 1];
    };
    // Shown time passes the last state at 0.95 + latency + delay.
    const double passed = gapFrom - 0.05 + latency + settings.Delay;
    // At 0.15 s past the last state the copy still runs on, at 0.35 s it already holds. Both
    // probes rest on MaxExtrapolation lying between about those two, so they must move if that
    // setting does.
    EXPECT_NEAR(at(passed + 0.15).Position.x, lastX + speed * 0.15f, 0.05);
    const float held = lastX + speed * float(settings.MaxExtrapolation);
    EXPECT_NEAR(at(passed + 0.35).Position.x, held, 0.05);
    EXPECT_NEAR(at(1.6).Position.x, held, 0.05);
    EXPECT_FLOAT_EQ(at(1.6).Velocity.x, 0.f);
    // States come back well ahead of the held copy: it catches up without a jump.
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_LT(std::abs(shown[i].Position.x - shown[i - 1].Position.x), 0.25f) << i;
    const double end = link.Now - latency - settings.Delay;
    EXPECT_NEAR(shown.back().Position.x, Driving(end, speed).x, 0.03);
    EXPECT_EQ(link.Copy.Snaps(), 0);
}

TEST(StateInterpolator, ALateStateThatDisagreesIsBlendedInNotSnapped) {
    // The owner stops dead at 1 s, but its next states are late: the copy runs on past the
    // stop, then must come back to it.
    const float speed = 4.f;
    Link link;
    double nextSend = 0;
    std::vector<float> xs;
    for (int frame = 0; frame < 150; ++frame) {
        while (nextSend <= link.Now + Frame + 1e-9) {
            const bool stopped = nextSend >= 1.0;
            const Vec2 position = Driving(std::min(nextSend, 1.0), speed);
            // The states sent from 1.0 s up to 1.3 s are slow, so they also come out of order: the
            // one of 1.25 s arrives at 1.60 s, after the one of 1.35 s at 1.38 s.
            const double latency = stopped && nextSend < 1.3 ? 0.35 : 0.03;
            link.Send(nextSend, position, stopped ? Vec2{} : Vec2{speed, 0}, 0.f, latency);
            nextSend += 0.05;
        }
        xs.push_back(link.Step().Position.x);
    }
    const float stop = Driving(1.0, speed).x;
    const float farthest = *std::max_element(xs.begin(), xs.end());
    EXPECT_GT(farthest, stop + 0.3f);  // it did run on
    for (std::size_t i = 1; i < xs.size(); ++i)
        EXPECT_LT(std::abs(xs[i] - xs[i - 1]), 0.12f) << i;  // 4 u/s is 0.067 a frame
    EXPECT_NEAR(xs.back(), stop, 0.01);
    EXPECT_EQ(link.Copy.Snaps(), 0);
}

TEST(StateInterpolator, ARespawnFarAwayIsShownAtOnceWithoutSweepingAcross) {
    Link link;
    double nextSend = 0;
    const Vec2 wreck{2, 1}, spawn{30, -12};
    std::vector<NetworkPose> shown;
    for (int frame = 0; frame < 90; ++frame) {
        while (nextSend <= link.Now + Frame + 1e-9) {
            link.Send(nextSend, nextSend < 0.7 ? wreck : spawn, {}, nextSend < 0.7 ? 45.f : 0.f,
                      0.03);
            nextSend += 0.05;
        }
        const NetworkPose pose = link.Step();
        // Frames before the first state give the default pose, which lies at neither place and
        // would be counted as a sweep.
        if (link.Copy.Buffered() > 0)
            shown.push_back(pose);
    }
    EXPECT_EQ(link.Copy.Snaps(), 1);
    int between = 0;
    for (const NetworkPose& pose : shown) {
        const float fromWreck = Vec3::Distance(pose.Position, Vec3(wreck));
        const float fromSpawn = Vec3::Distance(pose.Position, Vec3(spawn));
        between += fromWreck > 0.01f && fromSpawn > 0.01f;
    }
    EXPECT_EQ(between, 0);
    EXPECT_EQ(shown.back().Position, Vec3(spawn));
    EXPECT_FLOAT_EQ(shown.back().Rotation, 0.f);
}

TEST(StateInterpolator, TheFirstStateFadesInFromWhereTheCopyWasMadeOrSnapsWhenFar) {
    struct Case {
        float FirstX;
        int Snaps;
    };
    for (const Case c : {Case{0.6f, 0}, Case{40.f, 1}}) {
        Link link;
        link.Copy.SetShown({{0, 0, 0}, 0.f, {}}, 0.0);
        link.Send(0.0, {c.FirstX, 0}, {}, 0.f, 0.02);
        float previous = 0, largestStep = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const float x = link.Step().Position.x;
            largestStep = std::max(largestStep, std::abs(x - previous));
            previous = x;
        }
        EXPECT_EQ(link.Copy.Snaps(), c.Snaps) << c.FirstX;
        EXPECT_NEAR(previous, c.FirstX, 0.01) << c.FirstX;
        if (c.Snaps == 0) {
            // At most 0.09 of the 0.6 in one frame, so the fade takes several. The far case has no
            // such bound, since it covers 40 at once.
            EXPECT_LT(largestStep, c.FirstX * 0.15f) << c.FirstX;
        }
    }
}

TEST(StateInterpolator, JitteredArrivalsStillGiveEvenSteps) {
    const float speed = 6.f;
    std::mt19937 random(7);
    // The spread equals the sending interval of 0.05 s, so states arrive unevenly but keep their
    // order.
    std::uniform_real_distribution<double> latency(0.02, 0.07);
    Link link;
    double nextSend = 0;
    float lastX = 0;
    for (int frame = 0; frame < 300; ++frame) {
        while (nextSend <= link.Now + Frame + 1e-9) {
            link.Send(nextSend, Driving(nextSend, speed), {speed, 0}, 0.f, latency(random));
            nextSend += 0.05;
        }
        const float x = link.Step().Position.x;
        if (frame > 30) {
            EXPECT_NEAR(x - lastX, speed * Frame, speed * Frame * 0.25) << frame;
        }
        lastX = x;
    }
    EXPECT_EQ(link.Copy.Snaps(), 0);
}

TEST(StateInterpolator, OrdersStatesByTheOwnersClockAcrossItsWrapAndDropsStaleOnes) {
    const float speed = 4.f;
    Link link;
    // The owner's clock wraps from 2^31 - 1 ms to 0 about 1 s in.
    const std::int64_t base = 0x7FFFFFFFll - static_cast<std::int64_t>((1.0 + OwnerAhead) * 1000);
    double nextSend = 0;
    float lastX = 0;
    for (int frame = 0; frame < 150; ++frame) {
        while (nextSend <= link.Now + Frame + 1e-9) {
            // The state of 1.0 s is stamped 2^31 - 1 and that of 1.05 s 49. At 1.2 s the newest
            // stamp is 199 while the stray one from 0.8 s reads 2147483447, so a plain comparison
            // would take the stray for the newer.
            link.Send(nextSend, Driving(nextSend, speed), {speed, 0}, 0.f, 0.03, base);
            // A duplicate from the past, as a reordering network may deliver it.
            if (nextSend > 0.5)
                link.Send(nextSend - 0.4, {-50, 0}, {}, 0.f, 0.04, base);
            nextSend += 0.05;
        }
        const float x = link.Step().Position.x;
        if (frame > 30) {
            EXPECT_NEAR(x - lastX, speed * Frame, 0.005) << frame;
        }
        lastX = x;
    }
    EXPECT_EQ(link.Copy.Snaps(), 0);
    // 150 frames bring about 50 states plus the strays, so the small count shows that used ones
    // are dropped.
    EXPECT_LE(link.Copy.Buffered(), 4u);
}

}  // namespace
}  // namespace Platform::Rooms
