/*
 * Checks the main menu's attribute list: what each row shows, when its price turns red, and how a
 * press becomes a paid upgrade. The tests set coins and saved levels, open the menu, press a row
 * and then answer the recorded payment by hand, so the state between press and answer can be
 * examined. The level rises, and the save signal is sent, after that answer. The last test answers
 * when the list no longer exists, so the upgrade has to complete without it.
 */
#include <gtest/gtest.h>

#include "game/menu/AttributeViewController.h"
#include "game/menu/MenuTest.h"
#include "game/menu/SpawnAttributesList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using namespace CoreEngine::Scripts::Views::MainMenu;

class Attributes : public TestSupport::MenuTest {
public:
    AttributeViewController& Row(int index) {
        // at() throws on an index past the end, so a list that comes out too short fails the test
        // instead of reading beyond it.
        return *Find<SpawnAttributesList>().Rows().at(static_cast<std::size_t>(index));
    }
    // Compares with the controller's own warning colour, so the tests hold whatever that colour
    // is.
    bool Red(AttributeViewController& row) {
        return row.Cost->Color == AttributeViewController::NeedMoreMoneyColor;
    }
};

TEST_F(Attributes, RowsShowIconNameLevelAndPriceInAttributeOrder) {
    OpenMenu();
    // An ASSERT, because the loop below indexes four rows and would be pointless on a shorter
    // list.
    ASSERT_EQ(Find<SpawnAttributesList>().Rows().size(), 4u);
    const char* names[] = {"Health", "Defence", "Attack", "Speed"};
    const char* icons[] = {"icon_health", "icon_defence", "icon_attack", "icon_speed"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Row(i).Name->Value, names[i]);
        EXPECT_EQ(Row(i).Icon->Sprite.Name, icons[i]);
    }
    EXPECT_EQ(Row(0).NumberOf->Value, "2");
    EXPECT_EQ(Row(0).Cost->Value, "400");
    EXPECT_EQ(Row(1).NumberOf->Value, "0");
    EXPECT_EQ(Row(1).Cost->Value, "100");
}

TEST_F(Attributes, APriceAboveTheCoinsShowsInRedAndAPressAsksForTheMissingCoins) {
    struct Case {
        int Coins;
        bool Affordable;
    };
    // The row at level 2 costs 400, so 399 is one coin short and 400 is just enough. The row stays
    // pressable in both cases, since a press on a short balance has to lead to the popup.
    for (const Case c : {Case{399, false}, Case{400, true}}) {
        SCOPED_TRACE(c.Coins);
        Currency->Coins.SetValue(c.Coins);
        OpenMenu();
        EXPECT_TRUE(Row(0).View->Interactable);
        EXPECT_EQ(Red(Row(0)), !c.Affordable);
        EXPECT_TRUE(Row(0).CostView->ActiveSelf());
    }
    Currency->Coins.SetValue(399);
    // One coin short: the press must open the popup without any payment being recorded.
    Row(0).View->Press();
    EXPECT_TRUE(Storage->Payments.empty());
    ASSERT_EQ(Windows->Count(), 1);
    EXPECT_EQ(Windows->Windows().back()->Name(), "NeedMoreCoins");
    // Its Shop button puts the shop in its place.
    Platform::Transform* shop = Windows->Windows().back()->GetTransform().Find("Frame/Shop");
    ASSERT_NE(shop, nullptr);
    shop->GetGameObject().GetComponent<Platform::Button>()->Press();
    ASSERT_EQ(Windows->Count(), 1);
    EXPECT_EQ(Windows->Windows().back()->Name(), "PopupShop");
}

TEST_F(Attributes, MoreCoinsReEnableTheRowAndRestoreThePriceColour) {
    Currency->Coins.SetValue(300);
    OpenMenu();
    const Platform::Color start = Row(1).Cost->Color;  // 100 is affordable: the template's colour
    ASSERT_TRUE(Red(Row(0)));
    // The menu stays open here, so the row has to follow the coin change by itself. 500 covers its
    // price of 400.
    Currency->Coins.SetValue(500);
    EXPECT_TRUE(Row(0).View->Interactable);
    EXPECT_EQ(Row(0).Cost->Color, start);
    EXPECT_FALSE(Red(Row(0)));
}

TEST_F(Attributes, AGoldChangeAloneChecksEveryRowAgainstTheCoins) {
    Currency->Coins.SetValue(500);
    OpenMenu();
    Row(0).SetNeedMoreMoney();  // out of step with the coins
    // The coins are still 500, enough for 400, so a gold change that runs the check has to take
    // the red away again.
    Currency->Gold.SetValue(3);
    EXPECT_FALSE(Red(Row(0)));
    // 50 is below both prices, 400 and 100, so both rows turn red.
    Currency->Coins.SetValue(50);
    EXPECT_TRUE(Red(Row(0)));
    EXPECT_TRUE(Red(Row(1)));
}

TEST_F(Attributes, TappingBuysOneLevelAtATimeUpToTheTopWhereTheRowStops) {
    // Level 3 is two purchases below the top. The prices seen in these tests double with each
    // level: 800 at level 3 and 1600 at level 4, after 100 at level 0 and 400 at level 2.
    State->AttributesLevel = {3, 0, 0, 0};
    Currency->Coins.SetValue(2500);
    OpenMenu();
    // Drops what opening the menu recorded, so that the journal check below sees just the signals
    // of the purchase.
    Journal.clear();
    Row(0).View->Press();
    EXPECT_EQ(Windows->Windows().back()->Name(), "Waiting");
    ASSERT_EQ(Storage->Payments.size(), 1u);
    EXPECT_EQ(Storage->Payments[0].Currency, "C0");
    EXPECT_EQ(Storage->Payments[0].Amount, 800);
    // The payment is still unanswered, so the level must not have moved yet.
    EXPECT_EQ(State->AttributesLevel[0], 3);

    // The first argument picks the payment, the second is the balance the backend reports: 2500 -
    // 800 = 1700. That still covers the next price of 1600, so the row stays enabled.
    PaySucceeds(0, 1700);
    EXPECT_EQ(State->AttributesLevel[0], 4);
    EXPECT_EQ(Row(0).NumberOf->Value, "4");
    EXPECT_EQ(Row(0).Cost->Value, "1600");
    EXPECT_TRUE(Row(0).View->Interactable);
    EXPECT_EQ(Journal, (std::vector<std::string>{"Send"}));
    EXPECT_EQ(Windows->Count(), 0);

    Row(0).View->Press();
    ASSERT_EQ(Storage->Payments.size(), 2u);
    EXPECT_EQ(Storage->Payments[1].Amount, 1600);  // the price of the new level
    // 1700 - 1600 = 100 coins remain, and level 5 is the top: the price disappears and the row
    // stops reacting.
    PaySucceeds(1, 100);
    EXPECT_EQ(State->AttributesLevel[0], 5);
    EXPECT_EQ(Row(0).NumberOf->Value, "5");
    EXPECT_FALSE(Row(0).CostView->ActiveSelf());
    EXPECT_FALSE(Row(0).View->Interactable);

    // Plenty of coins must not bring the row back, because the top level outranks the
    // affordability check that runs on a balance change.
    Currency->Coins.SetValue(100000);
    EXPECT_FALSE(Row(0).View->Interactable);
    EXPECT_FALSE(Row(0).CostView->ActiveSelf());
    Row(0).View->Press();
    EXPECT_EQ(Storage->Payments.size(), 2u);
}

TEST_F(Attributes, ASaveWithoutAnAttributeStartsItAtLevelZeroAndGrowsTheListWhenBought) {
    // The saved list holds one entry for four rows. Buying the fourth has to fill indexes 1 and 2
    // with zeros before index 3 can become 1.
    State->AttributesLevel = {1};
    Currency->Coins.SetValue(1000);
    OpenMenu();
    EXPECT_EQ(Row(3).NumberOf->Value, "0");
    Row(3).View->Press();
    PaySucceeds(0, 900);
    EXPECT_EQ(State->AttributesLevel, (std::vector<int>{1, 0, 0, 1}));
}

TEST_F(Attributes, AnUpgradeThatCompletesAfterTheMenuClosedStillRaisesAndSavesTheLevel) {
    Currency->Coins.SetValue(1000);
    OpenMenu();
    Row(1).View->Press();
    // Replaces the menu scene while the payment is open. The two steps let the load finish, and
    // the assertion below confirms that the list is gone.
    Engine.Scenes().LoadSceneAsync("Test");
    Engine.Step(0.02f);
    Engine.Step(0.02f);
    ASSERT_EQ(Engine.FindObjectOfType<SpawnAttributesList>(), nullptr);
    Journal.clear();
    // The answer now finds no row to refresh. The level must still go from 0 to 1, with one save
    // signal and no window left open.
    PaySucceeds(0, 900);
    EXPECT_EQ(State->AttributesLevel, (std::vector<int>{2, 1, 0, 0}));
    EXPECT_EQ(Journal, (std::vector<std::string>{"Send"}));
    EXPECT_EQ(Windows->Count(), 0);
}

}  // namespace
