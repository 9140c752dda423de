/*
 * Checks which way a shop purchase takes: a price in a virtual currency goes to the backend, a
 * real-money price goes to the store. The fixture puts one scripted cloud behind both storage
 * interfaces, records the requests, and answers them when the test says so. The success and error
 * callbacks end up in a list of outcomes, which shows when each of them ran.
 */
#include "game/player/commands/BuyShopItemCommand.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/app/signals/PlayerSignal.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/support/AppTest.h"
#include "game/support/ScriptedCloud.h"

using namespace CoreEngine::Scripts;
using Platform::LogLevel;
using Signals::PlayerSignal;
using TestSupport::Reply;

namespace {

// Fills the price list and the main currency fields alike. A test that adds a second price changes
// the list and leaves the main fields as they are.
Modules::Shop::ShopItem Priced(const std::string& sku, const std::string& currency,
                               std::uint32_t price) {
    Modules::Shop::ShopItem item;
    item.Sku = sku;
    item.Price = {{currency, price}};
    item.mainCurrency = currency;
    item.mainPrize = price;
    return item;
}

class BuyShopItem : public TestSupport::AppTest {
protected:
    BuyShopItem() {
        Cloud = std::make_shared<TestSupport::ScriptedCloud>(Bus);
        // The existing bindings are removed before the new ones are made. Both interfaces get the
        // same object, so a request through either shows up in one record.
        Root->Unbind<Modules::Cloud::ITitleCloudStorage>();
        Root->Bind<Modules::Cloud::ITitleCloudStorage>().FromInstance(Cloud);
        Root->Unbind<Modules::Cloud::IUserCloudStorage>();
        Root->Bind<Modules::Cloud::IUserCloudStorage>().FromInstance(Cloud);
    }
    void Buy(const Modules::Shop::ShopItem& item) {
        Bus->Fire(PlayerSignal::BuyShopItemSignal(
            item, [this] { Outcomes.push_back("success"); },
            [this] { Outcomes.push_back("error"); }));
    }

    std::shared_ptr<TestSupport::ScriptedCloud> Cloud;
    std::vector<std::string> Outcomes;
};

}  // namespace

TEST_F(BuyShopItem, AVirtualPriceIsPaidOnTheBackendWithTheCallbacksOfTheButton) {
    Platform::LogCapture log;
    Buy(Priced("coins_pack_1", "C1", 50));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Virtual buy: coins_pack_1"));
    EXPECT_EQ(Cloud->Asked, (std::vector<std::string>{"BuyItem coins_pack_1"}));
    // The request is out but unanswered, so neither callback may have run yet.
    EXPECT_TRUE(Outcomes.empty());
    ASSERT_TRUE(Cloud->Answer("BuyItem", Reply::Ok));
    Buy(Priced("gold_pack_0", "C0", 500));
    ASSERT_TRUE(Cloud->Answer("BuyItem", Reply::Fail));
    // One entry for each purchase: the button's callbacks follow the backend's answer, success for
    // the first and error for the second.
    EXPECT_EQ(Outcomes, (std::vector<std::string>{"success", "error"}));
}

TEST_F(BuyShopItem, ARealMoneyPriceGoesToTheStoreAndNeverToTheBackend) {
    Platform::LogCapture log;
    // Listed after a virtual price: any "RM" price makes it a store product.
    auto item = Priced("gold_pack_2", "C1", 5);
    // The main currency remains C1, so the route has to come from looking through the whole price
    // list.
    item.Price.push_back({"RM", 499});
    Buy(item);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Native buy: gold_pack_2"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "BuyItem: gold_pack_2")) << "the store purchase service";
    // Nothing may reach the backend, although the item also has a virtual price of 5.
    EXPECT_TRUE(Cloud->Asked.empty());
    // No store here has initialised: the purchase fails at once, and says so.
    EXPECT_EQ(Outcomes, (std::vector<std::string>{"error"}));
}
