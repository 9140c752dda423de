/*
 * Compares numbers with their expected text: Grouped puts commas into whole numbers, and General
 * writes floats in their shortest form.
 */
#include "game/util/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using CoreEngine::Scripts::Utils::NumberFormat;

TEST(NumberFormat, GroupsThousandsWithCommas) {
    // The smallest 64-bit value has no positive counterpart, so code that negates before grouping
    // would overflow on it.
    const struct {
        std::int64_t Value;
        const char* Text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {25000, "25,000"},
                 {1234567, "1,234,567"},
                 {-1234, "-1,234"},
                 {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::Grouped(c.Value), c.Text) << c.Value;
}

TEST(NumberFormat, GeneralIsTheShortestFormThatReadsBack) {
    // Negative zero loses its sign, and 1e20 takes an exponent while 1500 is written out.
    const struct {
        float Value;
        const char* Text;
    } cases[] = {{199 / 100.f, "1.99"}, {100 / 100.f, "1"},    {150 / 100.f, "1.5"},
                 {1500.f, "1500"},      {499 / 100.f, "4.99"}, {0.f, "0"},
                 {-0.f, "0"},           {-2.25f, "-2.25"},     {1e20f, "1e+20"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::General(c.Value), c.Text) << c.Value;
}
