/*
 * Sets the player's experience, the level table or the balances, opens the menu and compares the
 * labels and the slider with worked numbers. The level tests open the menu again after each
 * change, whereas the currency test changes balances under an open menu and reads the labels with
 * no frame in between. Both fixtures add nothing to MenuTest; they only name two groups of tests.
 */
#include <gtest/gtest.h>

#include "game/menu/DisplayCoinsCurrencyController.h"
#include "game/menu/DisplayGoldCurrencyController.h"
#include "game/menu/MenuTest.h"
#include "game/menu/PlayerTopBarController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

using namespace CoreEngine::Scripts::Views::MainMenu;
class PlayerTopBar : public TestSupport::MenuTest {};
class CurrencyLabels : public TestSupport::MenuTest {};

TEST_F(PlayerTopBar, PlayerBarShowsTheLevelAndTheExperienceBetweenItsThresholds) {
    struct Case {
        float Xp;
        const char* Level;
        float Min, Max, Value;
        const char* Text;
    };
    // Thresholds 100, 300, 600, MaxLevel 3: past the last one the bar is full over a range
    // that is never empty, and both numbers print alike.
    const Case cases[] = {
        {0.f, "0", 0.f, 100.f, 0.f, "0/100"},
        {150.f, "1", 100.f, 300.f, 150.f, "150/300"},
        {149.9f, "1", 100.f, 300.f, 149.9f, "149/300"},
        {600.f, "3", 600.f, 601.f, 601.f, "600/601"},
        {750.5f, "3", 600.f, 750.5f, 750.5f, "750/750"},
    };
    // With 150 experience the threshold 100 is passed, so the level is 1 and the bar runs from 100
    // to 300. Text drops fractions, so 149.9 prints as 149. At 600 the last level is reached: the
    // range becomes 600 to 601 and the bar is set to 601. At 750.5 the experience itself is the
    // upper end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Xp);
        State->Xp.SetValue(c.Xp);
        OpenMenu();
        auto& bar = Find<PlayerTopBarController>();
        EXPECT_EQ(bar.Level->Value, c.Level);
        EXPECT_FLOAT_EQ(bar.Life->MinValue(), c.Min);
        EXPECT_FLOAT_EQ(bar.Life->MaxValue(), c.Max);
        EXPECT_FLOAT_EQ(bar.Life->Value(), c.Value);
        EXPECT_EQ(bar.XpDescription->Value, c.Text);
    }
}

TEST_F(PlayerTopBar, PlayerBarPrintsAThresholdInItsShortestForm) {
    // MaxLevel is changed along with the table, since it has to match the number of thresholds.
    Levels->XpToLevel = {99.5f, 1500.f};
    Levels->MaxLevel = 2;
    State->Xp.SetValue(10.f);
    OpenMenu();
    // A threshold keeps its fraction, as in 99.5, but a whole one prints without a decimal point,
    // as 1500 does below.
    EXPECT_EQ(Find<PlayerTopBarController>().XpDescription->Value, "10/99.5");
    // 100 is past 99.5, so the next threshold is the one shown.
    State->Xp.SetValue(100.f);
    OpenMenu();
    EXPECT_EQ(Find<PlayerTopBarController>().XpDescription->Value, "100/1500");
}

TEST_F(PlayerTopBar, PlayerBarWithAnEmptyLevelTableShowsTheTopLevelWithoutReadingPastIt) {
    // With no thresholds, level 0 is already the top one, and the range falls back to 0 to 1.
    Levels->XpToLevel.clear();
    Levels->MaxLevel = 0;
    State->Xp.SetValue(0.f);
    OpenMenu();
    auto& bar = Find<PlayerTopBarController>();
    EXPECT_EQ(bar.Level->Value, "0");
    EXPECT_EQ(bar.XpDescription->Value, "0/1");
    // The bar is full although the text says 0/1, as for every player at the top level.
    EXPECT_FLOAT_EQ(bar.Life->NormalizedValue(), 1.f);
}

TEST_F(CurrencyLabels, CoinsLabelFollowsTheBalanceAtOnceAndLeavesTheGoldLabelAlone) {
    Currency->Coins.SetValue(120);
    Currency->Gold.SetValue(7);
    OpenMenu();
    // These references stay valid because the menu is not opened again in this test.
    Platform::Text& coins = *Find<DisplayCoinsCurrencyController>().Coins;
    Platform::Text& gold = *Find<DisplayGoldCurrencyController>().Gold;
    EXPECT_EQ(coins.Value, "120");
    EXPECT_EQ(gold.Value, "7");
    Currency->Coins.SetValue(95);  // no frame between
    EXPECT_EQ(coins.Value, "95");
    EXPECT_EQ(gold.Value, "7");
    Currency->Gold.SetValue(12000);
    EXPECT_EQ(gold.Value, "12000");
    // Far beyond 32 bits, so the balance and its label must both handle 64-bit numbers.
    Currency->Coins.SetValue(1'000'000'000'000);  // the backend's largest balance
    EXPECT_EQ(coins.Value, "1000000000000");
}

}  // namespace
