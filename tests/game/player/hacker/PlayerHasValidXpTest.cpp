/*
 * Runs the experience check over a table of level thresholds and experience values, binding a
 * fresh config and injecting a fresh check for each row. The rows sit on both sides of the limit,
 * and cover tables that offer no usable threshold.
 */
#include "game/player/hacker/PlayerHasValidXp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/support/PlayerTest.h"

using namespace CoreEngine::Scripts;

namespace {
using ValidXp = TestSupport::PlayerTest;
}  // namespace

TEST_F(ValidXp, ImplausibleIsNotFiniteNegativeOrPastAHundredTimesTheHighestThreshold) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> Table;  // empty: no thresholds; {-1}: no LevelConfig at all
        float Xp;
        bool Hacker;
    };
    // The highest threshold, 600, gives a limit of 600 * 100 = 60000, which itself is still
    // plausible; 60001 is not. Where no threshold gives a bound, the limit is 100000.
    const Case cases[] = {
        {{100.f, 300.f, 600.f}, 0.f, false},
        {{100.f, 300.f, 600.f}, 60000.f, false},
        {{100.f, 300.f, 600.f}, 60001.f, true},
        {{100.f, 300.f, 600.f}, -0.5f, true},
        {{100.f, 300.f, 600.f}, nan, true},
        {{100.f, 300.f, 600.f}, inf, true},
        {{}, 100000.f, false},
        {{}, 100001.f, true},
        {{-1.f}, 100000.f, false},
        {{-1.f}, 100001.f, true},
        {{600.f, 100.f}, 60000.f, false},  // an unordered table keeps its highest bound
        {{0.f, nan}, 100000.f, false},     // thresholds that give no bound
    };
    for (const Case& c : cases) {
        auto holder = MakeDataHolder(5.f);
        // The row {-1} is a marker and not a threshold. Erasing the first entry relies on
        // MakeDataHolder putting the LevelConfig there.
        if (c.Table == std::vector<float>{-1.f})
            holder->_list.erase(holder->_list.begin());  // the LevelConfig
        else
            holder->GetConfig<Configs::LevelConfig>()->XpToLevel = c.Table;
        BindDataHolder(holder);
        State->Xp.SetValue(c.Xp);
        // Created and injected after the binding, so it works with this row's table.
        HackerDetection::Tests::PlayerHasValidXp test;
        Root->Inject(test);
        EXPECT_EQ(test.IsHacker(), c.Hacker) << "xp " << c.Xp << ", table of " << c.Table.size();
    }
}
