/*
 * Checks from a table how LevelConfig turns an amount of experience into a level.
 */
#include "game/player/configs/LevelConfig.h"

#include <gtest/gtest.h>

using CoreEngine::Scripts::Configs::LevelConfig;

TEST(LevelConfig, GetLevelCountsThresholdsBelowOrAtXpAndCapsAtMaxLevel) {
    // Reaching the last threshold gives MaxLevel, not the count: with 100 and 300 and a MaxLevel
    // of 10, 299 is level 1 but 300 is level 10. Without thresholds the result is MaxLevel at
    // once. Unsorted ones are not reordered, so 200 stops at the leading 300.
    const struct {
        std::vector<float> Thresholds;
        int MaxLevel;
        float Xp;
        int Level;
    } cases[] = {
        {{100, 300, 600}, 3, 0, 0},
        {{100, 300, 600}, 3, 99.5f, 0},
        {{100, 300, 600}, 3, 100, 1},
        {{100, 300, 600}, 3, 599, 2},
        {{100, 300, 600}, 3, 600, 3},
        {{100, 300, 600}, 3, 10000, 3},
        {{100, 300}, 10, 299, 1},
        {{100, 300}, 10, 300, 10},
        {{}, 7, 0, 7},
        {{}, 7, 1e9f, 7},
        {{100, 300, 600}, 3, -5, 0},
        {{300, 100}, 2, 200, 0},  // used as they stand
    };
    for (const auto& c : cases) {
        LevelConfig config;
        config.XpToLevel = c.Thresholds;
        config.MaxLevel = c.MaxLevel;
        EXPECT_EQ(config.GetLevel(c.Xp), c.Level)
            << "xp " << c.Xp << " over " << c.Thresholds.size() << " thresholds";
    }
}
