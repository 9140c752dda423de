/*
 * Feeds the bot's decision code with hand-made readings and checks the target it picks, the way it
 * turns the wheel and how it frees itself when stuck. No world is simulated: senses go in,
 * controls come out, and a test changes single fields of one open-road reading. Time passes
 * through the Dt of repeated calls, and the brain keeps its stuck and backing-out state between
 * them, so independent cases use a fresh brain.
 */
#include "game/bots/BotBrain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Game::Scripts::Bots::BotBrain;
using Game::Scripts::Bots::BotControls;
using Game::Scripts::Bots::BotSenses;
using Platform::Vec2;

constexpr float Step = 0.02f;

// A car at the origin pointing up at 10 units a second, nothing near, the target far ahead.
BotSenses Open() {
    BotSenses senses;
    senses.Speed = 10.f;
    senses.Target = {0.f, 50.f};
    // Full feeler lengths mean that nothing was found; a test puts an obstacle there by setting a
    // smaller distance.
    senses.Ahead = BotBrain::AheadLength(senses.Speed);
    senses.Left = senses.Right = BotBrain::FeelerSide;
    senses.Dt = Step;
    return senses;
}

enum class Wheel { Straight, Left, Right };

// Folds the two one-sided controls into one answer. Both at once is recorded as a failure of its
// own, and the function still returns Straight so the test can go on.
Wheel WheelOf(const BotControls& controls) {
    if (controls.Left > 0.f && controls.Right == 0.f)
        return Wheel::Left;
    if (controls.Right > 0.f && controls.Left == 0.f)
        return Wheel::Right;
    EXPECT_EQ(controls.Left + controls.Right, 0.f) << "both ways at once";
    return Wheel::Straight;
}

TEST(BotBrain, ChoosesThePickupThatLengthensTheWayLeastAndOnlyWhenItIsNearTheWay) {
    const Vec2 car{0.f, 0.f}, end{0.f, 40.f};
    struct Case {
        const char* name;
        std::vector<Vec2> pickups;
        Vec2 expected;
    };
    // The direct way is 40 units. A pickup at (4, 20) makes it about 40.8 and is taken; one at
    // (15, 20) makes it 25 + 25 = 50 and is left. In the case of two, the detours add about 1.8
    // and 0.3, so the second wins although it is listed later.
    const Case cases[] = {
        {"none", {}, end},
        {"on the way", {{0.f, 20.f}}, {0.f, 20.f}},
        {"a little aside", {{4.f, 20.f}}, {4.f, 20.f}},
        {"far aside", {{15.f, 20.f}}, end},
        {"behind the car", {{0.f, -6.f}}, end},
        {"the nearer detour of two", {{6.f, 20.f}, {-2.f, 10.f}}, {-2.f, 10.f}},
        {"under the car already", {{0.f, 0.5f}}, end},
    };
    for (const Case& c : cases) {
        const Vec2 got = BotBrain::ChooseTarget(car, end, c.pickups);
        // The result must be one of the given points unchanged, so exact comparison is right here.
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
}

TEST(BotBrain, SteersAtTheTargetUnlessAFeelerFindsSomethingThenRoundsItOnTheFreerSide) {
    struct Case {
        const char* name;
        void (*change)(BotSenses&);
        Wheel expected;
    };
    const Case cases[] = {
        {"target ahead", [](BotSenses&) {}, Wheel::Straight},
        {"target a little off",
         [](BotSenses& s) {
             // About 2.3 degrees off the heading, too little to turn the wheel.
             s.Target = {-2.f, 50.f};
         },
         Wheel::Straight},
        {"target to the left",
         [](BotSenses& s) {
             s.Target = {-20.f, 20.f};
         },
         Wheel::Left},
        {"target to the right",
         [](BotSenses& s) {
             s.Target = {20.f, 20.f};
         },
         Wheel::Right},
        {"target behind, to the right",
         [](BotSenses& s) {
             s.Target = {5.f, -30.f};
         },
         Wheel::Right},
        {"heading turned right of a target ahead", [](BotSenses& s) { s.Heading = -90.f; },
         Wheel::Left},
        {"heading across the wrap",
         [](BotSenses& s) {
             // Headings grow to the left, and the target lies at about -178.9 degrees. Plain
             // subtraction gives about -349, a long turn right; across the wrap it is about 11
             // degrees to the left.
             s.Heading = 170.f;
             s.Target = {1.f, -50.f};  // a little to the left of straight down
         },
         Wheel::Left},
        {"wall ahead, left freer",
         [](BotSenses& s) {
             s.Ahead = 3.f;
             s.Right = 2.f;
         },
         Wheel::Left},
        {"wall ahead, right freer, target left",
         [](BotSenses& s) {
             // The free side outweighs the target: the wheel goes right although the target is on
             // the left.
             s.Target = {-20.f, 20.f};
             s.Ahead = 3.f;
             s.Left = 2.f;
         },
         Wheel::Right},
        {"something close on the left", [](BotSenses& s) { s.Left = 2.f; }, Wheel::Right},
        {"something close on the right, target right",
         [](BotSenses& s) {
             s.Target = {20.f, 20.f};
             s.Right = 2.f;
         },
         Wheel::Left},
    };
    for (const Case& c : cases) {
        BotSenses senses = Open();
        c.change(senses);
        BotBrain brain;
        const BotControls controls = brain.Decide(senses);
        EXPECT_EQ(WheelOf(controls), c.expected) << c.name;
        // Avoiding is done with the wheel alone; the throttle stays fully down even with a wall
        // close ahead.
        EXPECT_EQ(controls.Up, 1.f) << c.name;
        EXPECT_EQ(controls.Down, 0.f) << c.name;
    }
}

// Steps the brain for `seconds` on the same senses; how many of the steps reversed.
int Drive(BotBrain& brain, const BotSenses& senses, float seconds, BotControls* last = nullptr) {
    int reversing = 0;
    // Half a step off the limit keeps rounding in the summed t from adding a step: 0.1 seconds
    // gives a limit of 0.09 and so five steps, from 0 to 0.08.
    for (float t = 0.f; t < seconds - Step / 2; t += Step) {
        const BotControls controls = brain.Decide(senses);
        reversing += controls.Down > 0.f ? 1 : 0;
        if (last)
            *last = controls;
    }
    return reversing;
}

TEST(BotBrain, ACarSlowWithThePedalDownIsStuckAndBacksOutWithItsNoseSwingingToTheTarget) {
    BotBrain brain;
    BotSenses against = Open();
    against.Speed = 0.f;
    against.Target = {-20.f, 20.f};  // to the left: backing out, the wheel goes right
    // Ends 0.1 seconds short of the limit; the 0.2 seconds below carry the same brain over it.
    EXPECT_EQ(Drive(brain, against, BotBrain::StuckSeconds - 0.1f), 0);
    EXPECT_EQ(brain.StuckCount(), 0);

    BotControls controls;
    Drive(brain, against, 0.2f, &controls);
    EXPECT_EQ(brain.StuckCount(), 1);
    EXPECT_TRUE(brain.BackingOut());
    EXPECT_EQ(controls.Down, 1.f);
    EXPECT_EQ(controls.Up, 0.f);
    EXPECT_EQ(WheelOf(controls), Wheel::Right);

    // It backs out for its time whatever it meets, then drives on.
    BotSenses moving = against;
    moving.Speed = -5.f;
    // Backing out began during the 0.2 seconds above, so a full BackOutSeconds from here outlasts
    // it.
    Drive(brain, moving, BotBrain::BackOutSeconds, &controls);
    EXPECT_FALSE(brain.BackingOut());
    EXPECT_EQ(brain.Decide(moving).Up, 1.f);
    EXPECT_EQ(brain.StuckCount(), 1);
}

TEST(BotBrain, NeitherAMovingCarNorAWreckedOneIsStuck) {
    BotSenses moving = Open();
    BotSenses wrecked = Open();
    wrecked.Speed = 0.f;
    // Stands as still as a stuck car would, so the flag alone has to keep it from being counted.
    wrecked.Wrecked = true;
    for (const BotSenses& senses : {moving, wrecked}) {
        BotBrain brain;
        EXPECT_EQ(Drive(brain, senses, 10.f), 0);
        EXPECT_EQ(brain.StuckCount(), 0);
    }
    // Moments of speed start the count again: slow spells shorter than the limit never add up.
    BotBrain brain;
    BotSenses slow = Open();
    slow.Speed = 0.f;
    for (int i = 0; i < 5; ++i) {
        // Five spells of 0.8 come to four times the limit, so a count that did not start again
        // would show.
        Drive(brain, slow, BotBrain::StuckSeconds * 0.8f);
        Drive(brain, moving, 0.1f);
    }
    EXPECT_EQ(brain.StuckCount(), 0);
}

}  // namespace
