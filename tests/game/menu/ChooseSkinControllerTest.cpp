/*
 * Drives the skin carousel through its real buttons on a loaded menu and compares the skin on view
 * with the one selected in the player state, the saves sent and the payments opened. The tests
 * build on MenuTest's four skins, of which 1 and 3 are locked. A payment stays open until the test
 * answers it with PaySucceeds, so the state before and after the answer is checked separately.
 */
#include <gtest/gtest.h>

#include "game/menu/BlockSkinButtonController.h"
#include "game/menu/ChooseSkinController.h"
#include "game/menu/MenuTest.h"
#include "game/menu/SkinStarController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using namespace CoreEngine::Scripts::Views::MainMenu;

class Skins : public TestSupport::MenuTest {
public:
    // Looked up on each call and not kept, since loading a scene replaces the controller. Needs an
    // open menu.
    ChooseSkinController& Carousel() { return Find<ChooseSkinController>(); }
    bool BuyShown() { return Carousel().BuyButton->GetGameObject().ActiveInHierarchy(); }
    void Buy() { Carousel().BuyButton->GetComponent<Platform::Button>()->Press(); }
    std::string TopWindow() {
        return Windows->Count() == 0 ? "(none)" : Windows->Windows().back()->Name();
    }
};

TEST_F(Skins, ArrowsWrapAroundBothWays) {
    OpenMenu();
    EXPECT_EQ(Carousel().Actual, 0);
    Carousel()._left->Press();
    // Left of index 0 is 3, the last of the four skins, and right of 3 is 0 again.
    EXPECT_EQ(Carousel().Actual, 3);
    Carousel()._right->Press();
    EXPECT_EQ(Carousel().Actual, 0);
}

TEST_F(Skins, BrowsingSelectsOwnedSkinsAndOnlyShowsLockedOnes) {
    OpenMenu();
    // Opening on an owned skin saves it, even unchanged.
    EXPECT_EQ(Journal, (std::vector<std::string>{"Send"}));
    EXPECT_FALSE(BuyShown());

    Carousel()._right->Press();  // locked skin 1
    // A locked skin moves only the view: Actual is 1 while the selected skin stays 0, and no save
    // is sent, so the journal keeps its single entry.
    EXPECT_EQ(State->Skin.Value(), 0);
    EXPECT_TRUE(BuyShown());
    EXPECT_EQ(Carousel().BuyButton->Cost->Value, "150");
    EXPECT_EQ(Journal.size(), 1u);

    Carousel()._right->Press();  // owned skin 2
    EXPECT_EQ(State->Skin.Value(), 2);
    EXPECT_FALSE(BuyShown());
    EXPECT_EQ(Journal.size(), 2u);

    Carousel()._left->Press();  // past locked skin 1 back to skin 0
    Carousel()._left->Press();
    // The first press lands on locked skin 1 and saves nothing; the second selects skin 0. That
    // makes three sends in all: on opening, for skin 2 and for skin 0.
    EXPECT_EQ(State->Skin.Value(), 0);
    EXPECT_EQ(Journal.size(), 3u);
}

TEST_F(Skins, ShowsThePictureTitleDescriptionAndStarsOfTheSkin) {
    // The carousel opens at the selected index even when, as here, that skin is locked.
    State->Skin.SetValue(1);
    OpenMenu();
    ChooseSkinController& carousel = Carousel();
    EXPECT_EQ(carousel._skinView->Sprite.Name, "car_1");
    EXPECT_EQ(carousel._skinView->Color, (Platform::Color{0.5f, 0.25f, 1.f, 1.f}));
    EXPECT_EQ(carousel._title->Value, "Skin 1");
    EXPECT_EQ(carousel._description->Value, "Fast\nLight");
    // Turns a row of stars into text, so that a failure prints the whole row. ActiveSelf reads
    // each star's own switch.
    const auto lit = [](const std::vector<Platform::Ref<Platform::GameObject>>& line) {
        std::string shown;
        for (const auto& star : line)
            shown += star->ActiveSelf() ? '*' : '.';
        return shown;
    };
    // Skin 1 has StarLine0 = 1 % 4 = 1; the other two lines are 2 and 3 for every skin.
    EXPECT_EQ(lit(carousel._skinStarController->Line0), "*..");
    EXPECT_EQ(lit(carousel._skinStarController->Line1), "**.");
    EXPECT_EQ(lit(carousel._skinStarController->Line2), "***");
    carousel._right->Press();  // skin 2: StarLine0 = 2
    EXPECT_EQ(lit(carousel._skinStarController->Line0), "**.");
}

TEST_F(Skins, BuyingWithExactlyThePriceUnlocksSavesAndSelectsTheSkin) {
    Currency->Gold.SetValue(150);
    OpenMenu();
    Carousel()._right->Press();
    // Drops the save sent on opening, so the journal holds only what the purchase causes.
    Journal.clear();
    Buy();
    EXPECT_EQ(TopWindow(), "Waiting");
    ASSERT_EQ(Storage->Payments.size(), 1u);
    EXPECT_EQ(Storage->Payments[0].Currency, "C1");
    EXPECT_EQ(Storage->Payments[0].Amount, 150);
    EXPECT_TRUE(State->SkinBlock[1]);  // nothing changes before the backend answers

    // Answers payment 0 with the new balance, 150 - 150 = 0.
    PaySucceeds(0, 0);
    EXPECT_FALSE(State->SkinBlock[1]);
    EXPECT_EQ(State->Skin.Value(), 1);
    EXPECT_FALSE(BuyShown());
    EXPECT_EQ(Currency->Gold.Value(), 0);
    // The unlock is sent with force; selecting the skin, now owned, then sends the ordinary save.
    EXPECT_EQ(Journal, (std::vector<std::string>{"Send(force)", "Send"}));
    EXPECT_EQ(Windows->Count(), 0);
}

TEST_F(Skins, BuyingWithTooLittleGoldShowsNeedMoreGoldAndNoWaitingPopup) {
    Currency->Gold.SetValue(100);
    OpenMenu();
    Carousel()._right->Press();
    // The price of 150 reads red while the gold is short of it, and again plain once it is not.
    Platform::Text& cost = *Carousel().BuyButton->Cost;
    EXPECT_EQ(cost.Color, BlockSkinButtonController::NeedMoreMoneyColor);
    Currency->Gold.SetValue(150);
    EXPECT_NE(cost.Color, BlockSkinButtonController::NeedMoreMoneyColor);
    Currency->Gold.SetValue(100);
    EXPECT_EQ(cost.Color, BlockSkinButtonController::NeedMoreMoneyColor);
    Buy();
    Engine.Step(0.02f);
    EXPECT_TRUE(Storage->Payments.empty());
    ASSERT_EQ(Windows->Count(), 1);
    EXPECT_EQ(TopWindow(), "NeedMoreGold");
    EXPECT_TRUE(State->SkinBlock[1]);
    EXPECT_EQ(State->Skin.Value(), 0);
    EXPECT_TRUE(BuyShown());
}

TEST_F(Skins, APurchaseThatCompletesAfterTheMenuClosedStillUnlocksAndSavesTheSkin) {
    Currency->Gold.SetValue(600);
    OpenMenu();
    // Left from skin 0 wraps to skin 3, whose price is 600, all the gold there is.
    Carousel()._left->Press();  // skin 3
    Buy();
    Engine.Scenes().LoadSceneAsync("Test");
    Engine.Step(0.02f);
    Engine.Step(0.02f);
    // The payment must still be open when the controller goes, so this has to hold before it is
    // answered.
    ASSERT_EQ(Engine.FindObjectOfType<ChooseSkinController>(), nullptr);
    Journal.clear();
    PaySucceeds(0, 0);
    EXPECT_FALSE(State->SkinBlock[3]);
    // Only the unlock is saved: with the carousel gone, nothing selects the skin, so no plain
    // "Send" follows.
    EXPECT_EQ(Journal, (std::vector<std::string>{"Send(force)"}));
    EXPECT_EQ(Windows->Count(), 0);
}

}  // namespace
