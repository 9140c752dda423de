/*
 * Plays the shop through the whole client against a live backend, pressing the buttons a player
 * would press. After a purchase the result is compared in several places: the game's currency
 * model, the backend's own inventory and the labels in the menu. The windows on the stack show how
 * far a purchase has come, so tests wait for a named window on top before they go on. One test
 * covers paying with gold and paying in the store, the other a purchase the player cannot afford.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/menu/DisplayCoinsCurrencyController.h"
#include "game/menu/DisplayGoldCurrencyController.h"
#include "game/menu/ShowShopButtonController.h"
#include "game/player/CurrencyModel.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "game/support/LiveBackend.h"
#include "game/support/LiveClient.h"
#include "game/ui/WindowManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;

namespace {

class ShopLive : public ::testing::Test {
protected:
    // The backend has to exist first, since the client is built from its address and directory.
    // The order of the members below ensures this.
    ShopLive()
        : Backend(TestSupport::LiveBackend::FromAssets()),
          Client(std::make_unique<TestSupport::LiveClient>(
              TestSupport::LiveClient::Def{Backend->Url(), Backend->Dir.Path / "profile"})) {}

    Models::CurrencyModel& Currencies() { return *Client->Root->Resolve<Models::CurrencyModel>(); }
    // What the backend itself holds now, asked with the client's own session.
    std::map<std::string, std::int64_t> BackendBalances() {
        std::map<std::string, std::int64_t> balances;
        // Kept apart from the map, because an empty map could be a real answer. The error path
        // sets it too, so a refused request fails with its report and does not wait on.
        bool answered = false;
        Client->Backend->GetUserInventory(
            [&](const auto& response) {
                for (const auto& [code, amount] : response.VirtualCurrency)
                    balances[code] = amount;
                answered = true;
            },
            [&](const auto& report) {
                ADD_FAILURE() << report.Text();
                answered = true;
            });
        EXPECT_TRUE(TestSupport::PumpUntil(Client->Engine, [&] { return answered; }));
        return balances;
    }
    // Waits for both amounts to hold in the same frame, since the model catches up with the
    // backend some frames after a purchase.
    bool Balances(int coins, int gold) {
        return TestSupport::PumpUntil(Client->Engine, [&] {
            return Currencies().Coins.Value() == coins && Currencies().Gold.Value() == gold;
        });
    }
    std::string Top() {
        auto& windows = Client->Windows();
        // Both an empty stack and an entry whose window is gone give "(none)", so the caller can
        // poll without a check for null.
        return windows.Count() && windows.Windows().back() ? windows.Windows().back()->Name()
                                                           : "(none)";
    }
    bool AwaitTop(const std::string& name) {
        return TestSupport::PumpUntil(Client->Engine, [&] { return Top() == name; });
    }
    // Through the menu's own Shop button, as a player opens it.
    Platform::GameObject& OpenShop() {
        auto* button =
            Client->Engine.FindObjectOfType<Modules::MainMenu::ShowShopButtonController>();
        EXPECT_NE(button, nullptr);
        button->GetComponent<Platform::Button>()->Press();
        // Sixty frames of 1/60 s give the popup one second to open before it is looked for.
        for (int frame = 0; frame < 60; ++frame)
            Client->Engine.Step(1.f / 60.f);
        EXPECT_EQ(Top(), "PopupShop");
        // Refers to the open window itself, so after the shop is closed a test has to call
        // OpenShop again.
        return *Client->Windows().Windows().back();
    }
    // The balances as the menu's top bar shows them.
    std::string ShownBalances() {
        auto* coins =
            Client->Engine.FindObjectOfType<Views::MainMenu::DisplayCoinsCurrencyController>();
        auto* gold =
            Client->Engine.FindObjectOfType<Views::MainMenu::DisplayGoldCurrencyController>();
        if (!coins || !gold || !coins->Coins || !gold->Gold)
            return "(no labels)";
        return coins->Coins->Value + " / " + gold->Gold->Value;
    }
    static Platform::GameObject& Card(Platform::GameObject& shop, const std::string& sku) {
        // The cards are found by name: each one in the grid is called after its sku.
        Platform::Transform* card = shop.GetTransform().Find("Frame/Items/Grid/" + sku);
        EXPECT_NE(card, nullptr) << sku;
        return card->GetGameObject();
    }
    static std::string Label(Platform::GameObject& card, const char* path) {
        return card.GetTransform()
            .Find(path)
            ->GetGameObject()
            .GetComponent<Platform::Text>()
            ->Value;
    }
    const Modules::Shop::ShopItem& Catalogued(const std::string& sku) {
        auto list =
            Client->Root->Resolve<Configs::DataHolder>()->GetConfig<Configs::PurchaseList>();
        for (const auto& item : list->Items)
            if (item.Sku == sku)
                return item;
        // The return type is a reference, so there is no empty value to give back for an unknown
        // sku.
        throw std::runtime_error("not in the catalogue: " + sku);
    }

    std::unique_ptr<TestSupport::LiveBackend> Backend;  // outlives the client
    std::unique_ptr<TestSupport::LiveClient> Client;
};

}  // namespace

TEST_F(ShopLive, APlayerBuysCoinsWithGoldAndGoldThroughTheStore) {
    ASSERT_TRUE(Client->Settled("MainScene"));
    // A new player starts with the seed's initial deposits.
    ASSERT_TRUE(Balances(1000, 50));

    // 500 coins for 10 gold, from the backend's catalogue.
    Platform::GameObject& shop = OpenShop();
    Platform::GameObject& coins = Card(shop, "coins_pack_0");
    const auto& coinPack = Catalogued("coins_pack_0");
    // Makes sure this pack is paid for in gold, so the steps below do not go through the store.
    ASSERT_EQ(coinPack.mainCurrency, "C1");
    EXPECT_EQ(Label(coins, "Value"), "500");
    EXPECT_EQ(Label(coins, "Price/Prize"), "10");
    coins.GetComponent<Platform::Button>()->Press();
    // Checked without a frame in between: the press itself must put the waiting window up.
    EXPECT_EQ(Top(), "Waiting");
    ASSERT_TRUE(AwaitTop("PurchaseSuccess"));
    // front is the bottom of the stack, so the shop is still the same object under the
    // celebration.
    EXPECT_EQ(Client->Windows().Windows().front().Get(), &shop) << "the shop stays under it";
    // 1000 + 500 coins and 50 - 10 gold.
    ASSERT_TRUE(Balances(1500, 40))
        << Currencies().Coins.Value() << " " << Currencies().Gold.Value();
    EXPECT_EQ(BackendBalances(), (std::map<std::string, std::int64_t>{{"C0", 1500}, {"C1", 40}}));
    EXPECT_EQ(ShownBalances(), "1500 / 40");

    // The celebration closes itself and leaves the shop; then 100 gold for $0.99 in the store.
    ASSERT_TRUE(AwaitTop("PopupShop"));
    Platform::GameObject& gold = Card(shop, "gold_pack_1");
    // Makes sure this pack is priced in real money, so that the purchase takes the store's route.
    ASSERT_EQ(Catalogued("gold_pack_1").mainCurrency, "RM");
    EXPECT_EQ(Label(gold, "Value"), "100");
    EXPECT_EQ(Label(gold, "Price/Prize"), "0.99");
    gold.GetComponent<Platform::Button>()->Press();
    ASSERT_TRUE(AwaitTop("PurchaseSuccess"));
    // 40 + 100 gold, with the coins untouched, since this pack is not paid for in game currency.
    ASSERT_TRUE(Balances(1500, 140))
        << Currencies().Coins.Value() << " " << Currencies().Gold.Value();
    EXPECT_EQ(BackendBalances(), (std::map<std::string, std::int64_t>{{"C0", 1500}, {"C1", 140}}));
    EXPECT_EQ(ShownBalances(), "1500 / 140");
}

TEST_F(ShopLive, APackThePlayerCannotAffordIsRefusedAndLeavesTheBalancesAlone) {
    ASSERT_TRUE(Client->Settled("MainScene"));
    ASSERT_TRUE(Balances(1000, 50));
    // 2,750 coins for 50 gold twice: the second finds no gold left.
    Platform::GameObject& first = OpenShop();
    Card(first, "coins_pack_1").GetComponent<Platform::Button>()->Press();
    ASSERT_TRUE(AwaitTop("PurchaseSuccess"));
    // 1000 + 2750 coins and 50 - 50 gold, which leaves nothing for a second pack.
    ASSERT_TRUE(Balances(3750, 0));
    // Clears the celebration and the shop under it, so the second round starts from the menu
    // again.
    Client->Windows().HideAll();

    Platform::GameObject& second = OpenShop();
    Card(second, "coins_pack_1").GetComponent<Platform::Button>()->Press();
    ASSERT_TRUE(AwaitTop("PopupOnlyText"));
    EXPECT_EQ(Client->Windows().Count(), 1) << "the shop closed under the failure popup";
    // Asks the backend too, so that a refusal shown on screen is also one where nothing was
    // booked.
    EXPECT_EQ(BackendBalances(), (std::map<std::string, std::int64_t>{{"C0", 3750}, {"C1", 0}}));
    EXPECT_EQ(Client->State(), "MenuState") << "a refused purchase starts no reconnection";
}
