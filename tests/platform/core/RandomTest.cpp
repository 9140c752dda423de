/*
 * Checks that Random repeats its sequence from a seed and keeps to its bounds, with whole-number
 * ranges half open and real ones closed.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using Platform::Random;

TEST(Random, OneSeedGivesOneSequenceAndReseedingStartsItAgain) {
    Random a(7);
    Random b(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.Range(0, 1000));
        EXPECT_EQ(b.Range(0, 1000), first.back());
    }
    a.Seed(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a.Range(0, 1000), first[i]);
}

TEST(Random, WholeRangeExcludesItsUpperBoundAndRealRangeIncludesBoth) {
    Random random(3);
    std::set<int> seen;
    // The fixed seed makes the draws the same on every run, and 2000 of them are enough to meet
    // all four values.
    for (int i = 0; i < 2000; ++i) {
        const int value = random.Range(-2, 2);
        EXPECT_GE(value, -2);
        EXPECT_LT(value, 2);
        seen.insert(value);
        const float real = random.Range(0.5f, 1.5f);
        EXPECT_GE(real, 0.5f);
        EXPECT_LE(real, 1.5f);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));
    // An empty range answers its lower end rather than failing.
    EXPECT_EQ(random.Range(5, 5), 5);
    // Reversed bounds count as empty too, so the first argument comes back.
    EXPECT_EQ(random.Range(9, 4), 9);
    EXPECT_EQ(random.Range(2.f, 2.f), 2.f);
}
