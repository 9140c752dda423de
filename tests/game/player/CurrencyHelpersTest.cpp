/*
 * Checks the mapping from currency codes to display names, and the starting balances of the
 * currency model.
 */
#include "game/player/CurrencyHelpers.h"

#include <gtest/gtest.h>

#include "game/player/CurrencyModel.h"

using CoreEngine::Scripts::Models::CurrencyModel;
using CoreEngine::Scripts::Modules::Currency::CurrencyHelpers;

// The match is exact and case-sensitive: C0 is Coins, but c0 falls through to the text "null",
// which is a string and not a null pointer.
TEST(CurrencyHelpers, NamesCoinsAndGoldAndEveryOtherCodeNull) {
    const struct {
        const char* Code;
        const char* Name;
    } cases[] = {{"C0", "Coins"}, {"C1", "Gold"}, {"RM", "null"}, {"", "null"}, {"c0", "null"}};
    for (const auto& c : cases)
        EXPECT_EQ(CurrencyHelpers::CurrencyIdToName(c.Code), c.Name) << c.Code;
}

TEST(CurrencyModel, StartsAtZeroCoinsAndZeroGold) {
    CurrencyModel model;
    EXPECT_EQ(model.Coins.Value(), 0);
    EXPECT_EQ(model.Gold.Value(), 0);
}
