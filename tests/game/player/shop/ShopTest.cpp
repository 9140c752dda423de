/*
 * Plays the shop window as a player would, with a scripted cloud in place of the backend. A test
 * puts an item list into the container, opens the shop, which makes its cards from that list, and
 * then reads the cards or taps them. A purchase for in-game currency stays pending until the test
 * answers its "BuyItem" request, and the outcome is read from the stack of open windows. The list
 * has to be configured before the shop opens, and frames have to be stepped before a card can be
 * aimed at.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/purchase/PurchaseService.h"
#include "game/player/shop/CreateShopItems.h"
#include "game/player/shop/ShopItemButtonController.h"
#include "game/support/ScriptedCloud.h"
#include "game/support/SeedCatalog.h"
#include "game/support/UiShellTest.h"
#include "game/ui/PopupOnlyTextController.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using Modules::Shop::CreateShopItems;
using Modules::Shop::ShopItem;
using Modules::Shop::ShopItemButtonController;
using Platform::GameObject;
using TestSupport::Reply;

namespace {

// The price goes in twice, as the map entry and as the mainCurrency and mainPrize pair, so the two
// cannot disagree. For "RM" the number counts hundredths: 499 appears on a card as "4.99". The
// bonus is a percentage that is shown beside the amount and not added to it.
ShopItem Pack(const std::string& sku, const std::string& paidIn, std::uint32_t price,
              const std::string& gives, std::uint32_t amount, int bonus = 0) {
    ShopItem item;
    item.Sku = sku;
    item.Price = {{paidIn, price}};
    item.mainCurrency = paidIn;
    item.mainPrize = price;
    item.addCurrency = gives;
    item.valueAdd = amount;
    item.bonus = bonus;
    item.Comsumable = true;
    return item;
}

class Shop : public TestSupport::UiShellTest {
protected:
    Shop() {
        // One object stands behind both storage interfaces, so requests made through either land
        // in the same script and the same counts. The old bindings have to go first, since these
        // replace what the base fixture bound.
        Cloud = std::make_shared<TestSupport::ScriptedCloud>(Bus);
        Root->Unbind<Modules::Cloud::ITitleCloudStorage>();
        Root->Bind<Modules::Cloud::ITitleCloudStorage>().FromInstance(Cloud);
        Root->Unbind<Modules::Cloud::IUserCloudStorage>();
        Root->Bind<Modules::Cloud::IUserCloudStorage>().FromInstance(Cloud);
        Configure(TestSupport::SeedShopItems());
        MakeBackground();
    }

    // Swaps the whole DataHolder instead of editing it, and may be called again within a test.
    // Call it before OpenShop, because the cards are made from the list bound at that time.
    void Configure(std::vector<ShopItem> items) {
        Root->Unbind<Configs::DataHolder>();
        Root->Bind<Configs::DataHolder>().FromInstance(
            TestSupport::ShopConfiguration(std::move(items)));
    }
    GameObject& OpenShop() {
        GameObject& shop = Factory->GetShop();
        Windows->Show(shop, false);
        // 0.7 s at 60 frames a second is about 42 steps. Tap and CentreOf read world corners, so
        // they depend on the layout being finished here.
        StepFor(0.7f, 1.f / 60.f);  // laid out, filled and faded in
        return shop;
    }
    // Cards come in child order, which is the order of the item list, so tests pair cards[i] with
    // the i-th item. The pointers are borrowed from the grid and are good only while the shop's
    // objects exist.
    static std::vector<GameObject*> Cards(GameObject& shop) {
        std::vector<GameObject*> cards;
        for (const auto& child :
             shop.GetTransform().Find("Frame/Items/Grid")->GetGameObject().Children())
            cards.push_back(child.get());
        return cards;
    }
    static std::string Label(GameObject& card, const char* path) {
        Platform::Transform* found = card.GetTransform().Find(path);
        // A wrong path is recorded as a failure and read as empty text, so the remaining checks of
        // the test still run.
        EXPECT_NE(found, nullptr) << path;
        return found ? found->GetGameObject().GetComponent<Platform::Text>()->Value : "";
    }
    static Platform::Image& ImageAt(GameObject& card, const char* path) {
        return *card.GetTransform().Find(path)->GetGameObject().GetComponent<Platform::Image>();
    }
    static Platform::Vec2 CentreOf(GameObject& object) {
        Platform::Vec3 corners[4];
        // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre: (0, 0) and
        // (200, 100) give (100, 50).
        static_cast<Platform::RectTransform&>(object.GetTransform()).WorldCorners(corners);
        return (corners[0].XY() + corners[2].XY()) * 0.5f;
    }
    // A press and release on the card, as a player's finger.
    void Tap(GameObject& card) {
        Platform::Input& input = Engine.GetSystem<Platform::InputSystem>()->State();
        const Platform::Vec2 at = CentreOf(card);
        // The press and the release each get a frame of their own, so the input system sees them
        // as two separate changes. The position is taken once, before the press, and stays the
        // same even if the card moves in between.
        input.PointerDown(0, at);
        Engine.Step(1.f / 60.f);
        input.PointerUp(0, at);
        Engine.Step(1.f / 60.f);
    }
    // Names run from the bottom window to the top one, so the last entry is what the player sees
    // in front. An entry whose window no longer exists becomes "(gone)" and fails the comparison
    // instead of being dereferenced.
    std::vector<std::string> Stack() {
        std::vector<std::string> names;
        for (const auto& window : Windows->Windows())
            names.push_back(window ? window->Name() : "(gone)");
        return names;
    }

    // Shared with the container: the game sends its requests to this object while the test
    // inspects and answers them here.
    std::shared_ptr<TestSupport::ScriptedCloud> Cloud;
};

// Marks what each template made, so the order of templates shows.
Platform::TemplateBuilder Marked(const char* tag) {
    // The builder keeps the tag as a bare pointer, so pass a string literal or something else that
    // outlives the building. The controller is added because the test reads the item back from it.
    return [tag](GameObject& root) {
        root.SetTag(tag);
        root.AddComponent<ShopItemButtonController>();
    };
}

}  // namespace

TEST_F(Shop, MakesOneButtonPerItemInListOrderFromTheTemplateOfWhatItGives) {
    // What is paid does not choose the template: a (paid in C1) and c (paid in RM) both give C0
    // and take PrefabMain, while b gives C1 and takes PrefabSecond.
    Configure({Pack("a", "C1", 10, "C0", 500, 0), Pack("b", "C0", 500, "C1", 10, 10),
               Pack("c", "RM", 199, "C0", 12000, 20)});
    GameObject& root = Engine.BeginObject(ActiveScene(), "Shop");
    GameObject& parent = root.CreateChild("Parent");
    // The templates and the parent are set between BeginObject and FinishBuild, so they are in
    // place when the component starts. The buttons are expected straight after FinishBuild, with
    // no frame stepped.
    auto& create = root.AddComponent<CreateShopItems>();
    create.PrefabMain = Marked("Main");
    create.PrefabSecond = Marked("Second");
    create.Parent = parent.GetTransform();
    Engine.FinishBuild(root, Root.get());

    std::vector<std::string> made;
    for (const auto& child : parent.Children()) {
        // An entry reads as template tag, object name, SKU and bonus: "Second b b 10" is a button
        // from PrefabSecond, named after its SKU and carrying a bonus of 10.
        const ShopItem& item = child->GetComponent<ShopItemButtonController>()->Item();
        made.push_back(child->Tag() + " " + child->Name() + " " + item.Sku + " " +
                       std::to_string(item.bonus));
    }
    EXPECT_EQ(made, (std::vector<std::string>{"Main a a 0", "Second b b 10", "Main c c 20"}));
}

TEST_F(Shop, ACardShowsWhatThePackGivesItsPriceInWhatItIsPaidAndItsBonus) {
    struct Case {
        ShopItem Item;
        const char* Value;
        const char* Currency;
        const char* Prize;
        const char* Bonus;
        const char* PaidIn;  // the picture beside the price; "" when hidden
        const char* Symbol;
    };
    // Amounts get a thousands separator, 25000 becoming "25,000". Real-money prices are divided by
    // 100 and lose trailing zeros: 499 is "4.99", 150 is "1.5" and 100 is "1". A currency the game
    // does not know, "XX", is named "null" and the card is still made.
    const Case cases[] = {
        {Pack("coins_pack_1", "C1", 50, "C0", 25000, 0), "25,000", "Coins", "50", "0% bonus",
         "GoldBar", ""},
        {Pack("gold_pack_0", "C0", 500, "C1", 10, 10), "10", "Gold", "500", "10% bonus", "Coin",
         ""},
        {Pack("gold_pack_2", "RM", 499, "C1", 600, 20), "600", "Gold", "4.99", "20% bonus", "",
         "$"},
        {Pack("coins_pack_2", "RM", 100, "C0", 1000, 30), "1,000", "Coins", "1", "30% bonus", "",
         "$"},
        {Pack("odd", "RM", 150, "XX", 7, 40), "7", "null", "1.5", "40% bonus", "", "$"},
    };
    std::vector<ShopItem> items;
    for (const Case& c : cases)
        items.push_back(c.Item);
    Configure(items);
    GameObject& shop = OpenShop();
    const std::vector<GameObject*> cards = Cards(shop);
    // Must stop the test on a mismatch, since the loop indexes cases by card number.
    ASSERT_EQ(cards.size(), std::size(cases));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Case& c = cases[i];
        GameObject& card = *cards[i];
        SCOPED_TRACE(c.Item.Sku);
        EXPECT_EQ(Label(card, "Value"), c.Value);
        EXPECT_EQ(Label(card, "Currency"), c.Currency);
        EXPECT_EQ(Label(card, "Price/Prize"), c.Prize);
        EXPECT_EQ(Label(card, "Bonus/Text"), c.Bonus);
        EXPECT_EQ(Label(card, "Price/Symbol"), c.Symbol);
        Platform::Image& paidIn = ImageAt(card, "Price/PaidIn");
        // The sprite may keep a name while its object is switched off, so the name counts only
        // when the object is active.
        EXPECT_EQ(paidIn.GetGameObject().ActiveSelf() ? paidIn.Sprite.Name : "", c.PaidIn);
    }
}

TEST_F(Shop, WithoutAStoreTheRealMoneyCardsSayItIsUnavailableAndCannotBePressed) {
    // Reported before the shop opens, so the cards are made with the store already known to be
    // unavailable. Without this report a real-money card can still be pressed, as the "store" case
    // of the failed-purchase test shows.
    Root->Resolve<Modules::Purchase::PurchaseService>()->OnInitializeFailed(
        Platform::Store::InitializationFailureReason::PurchasingUnavailable);
    Configure(
        {Pack("gold_pack_2", "RM", 499, "C1", 600), Pack("gold_pack_0", "C0", 500, "C1", 10)});
    const std::vector<GameObject*> cards = Cards(OpenShop());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(Label(*cards[0], "Price/Prize"), "Store unavailable");
    // The symbol is hidden so that no "$" stands beside a message that is not a price.
    EXPECT_FALSE(cards[0]->GetTransform().Find("Price/Symbol")->GetGameObject().ActiveSelf());
    EXPECT_FALSE(cards[0]->GetComponent<Platform::Button>()->Interactable);
    EXPECT_EQ(Label(*cards[1], "Price/Prize"), "500");  // paid with coins: still for sale
    EXPECT_TRUE(cards[1]->GetComponent<Platform::Button>()->Interactable);
    // A tap that got through would leave a waiting or failure popup on top of the shop and raise
    // the count.
    Tap(*cards[0]);
    EXPECT_EQ(Windows->Count(), 1);  // only the shop
}

TEST_F(Shop, EachPackHasItsOwnPictureAndAnUnknownOneKeepsTheTemplates) {
    struct Case {
        const char* Sku;
        const char* Gives;
        const char* Picture;
    };
    // The last two SKUs have no picture of their own. They keep the one from the template, which
    // depends on what is given: "Coin" for C0 and "GoldBar" for C1. "coins_pack_3" shows that a
    // familiar prefix is not enough.
    const Case cases[] = {
        {"coins_pack_0", "C0", "CoinPile0"}, {"coins_pack_1", "C0", "CoinPile1"},
        {"coins_pack_2", "C0", "CoinPile2"}, {"gold_pack_0", "C1", "GoldPile0"},
        {"gold_pack_1", "C1", "GoldPile1"},  {"gold_pack_2", "C1", "GoldPile2"},
        {"coins_pack_3", "C0", "Coin"},      {"gold_bag", "C1", "GoldBar"},
    };
    std::vector<ShopItem> items;
    for (const Case& c : cases)
        items.push_back(Pack(c.Sku, "C1", 10, c.Gives, 100));
    Configure(items);
    const std::vector<GameObject*> cards = Cards(OpenShop());
    ASSERT_EQ(cards.size(), std::size(cases));
    std::vector<std::string> pictures, expected;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        pictures.push_back(ImageAt(*cards[i], "Picture").Sprite.Name);
        expected.push_back(cases[i].Picture);
    }
    EXPECT_EQ(pictures, expected);
}

TEST_F(Shop, TheCatalogueFillsTwoRowsOfThreeCardsInsideTheList) {
    GameObject& shop = OpenShop();
    const std::vector<GameObject*> cards = Cards(shop);
    ASSERT_EQ(cards.size(), 6u);
    // Corner 3 holds the smallest x and y and corner 1 the largest, so the rectangle starts at
    // corner 3 and its size is the difference.
    auto bounds = [](GameObject& object) {
        Platform::Vec3 c[4];
        static_cast<Platform::RectTransform&>(object.GetTransform()).WorldCorners(c);
        return Platform::Rect{c[3].XY(), c[1].XY() - c[3].XY()};
    };
    const Platform::Rect list = bounds(shop.GetTransform().Find("Frame/Items")->GetGameObject());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Platform::Rect card = bounds(*cards[i]);
        EXPECT_TRUE(list.Contains(card.Min) && list.Contains(card.Max())) << i;
        // Comparing with earlier cards only covers each pair once, 15 pairs for six cards. Two
        // cards are apart when a gap separates them along either axis, and touching edges count as
        // apart.
        for (std::size_t j = 0; j < i; ++j) {
            const Platform::Rect other = bounds(*cards[j]);
            const bool apart = card.Min.x >= other.Max().x || other.Min.x >= card.Max().x ||
                               card.Min.y >= other.Max().y || other.Min.y >= card.Max().y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    // Coin packs along the top, gold packs under them, cheapest on the left.
    EXPECT_EQ(CentreOf(*cards[0]).y, CentreOf(*cards[2]).y);
    // y grows upwards, so the greater value belongs to the top row.
    EXPECT_GT(CentreOf(*cards[0]).y, CentreOf(*cards[3]).y);
    EXPECT_LT(CentreOf(*cards[3]).x, CentreOf(*cards[4]).x);
}

TEST_F(Shop, APurchaseWaitsAndThenShowsItsSuccessOverTheShop) {
    Configure({Pack("coins_pack_1", "C1", 50, "C0", 2750)});
    GameObject& shop = OpenShop();
    // Created before the tap so that the message logged by the tap is captured.
    Platform::LogCapture log;
    Tap(*Cards(shop).at(0));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupShop", "Waiting"}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "Virtual buy: coins_pack_1"));
    // Confirms that a request is really pending; the popup alone would not prove that the purchase
    // reached the cloud.
    ASSERT_TRUE(Cloud->Next("BuyItem"));

    // The waiting popup takes the touches meanwhile: a second tap buys nothing.
    Tap(*Cards(shop).at(0));
    EXPECT_EQ(Cloud->Count("BuyItem"), 1);

    ASSERT_TRUE(Cloud->Answer("BuyItem", Reply::Ok));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupShop", "PurchaseSuccess"}));
    EXPECT_EQ(Cloud->Count("GetUserInventory"), 1) << "the balances are read again";
}

TEST_F(Shop, DuringTheCelebrationATapBesideItBuysNothingAndItClosesOnlyItself) {
    std::vector<ShopItem> packs;
    // Six cards fill the grid so that some of them reach out beside the popup. i % 3 uses three
    // SKUs twice, so the list also holds duplicates.
    for (int i = 0; i < 6; ++i)
        packs.push_back(Pack("coins_pack_" + std::to_string(i % 3), "C1", 10, "C0", 500));
    Configure(packs);
    GameObject& shop = OpenShop();
    Tap(*Cards(shop).at(0));
    ASSERT_TRUE(Cloud->Next("BuyItem"));
    ASSERT_TRUE(Cloud->Answer("BuyItem", Reply::Ok));
    ASSERT_EQ(Stack(), (std::vector<std::string>{"PopupShop", "PurchaseSuccess"}));
    StepFor(0.4f, 1.f / 60.f);  // the shower is falling

    // Taps on the cards that lie beside the small popup reach none of them.
    const auto& frame = static_cast<const Platform::RectTransform&>(
        *Windows->Windows().back()->GetTransform().Find("Frame"));
    Platform::Input& input = Engine.GetSystem<Platform::InputSystem>()->State();
    int beside = 0;
    for (GameObject* card : Cards(shop)) {
        Platform::Vec3 corners[4];
        static_cast<Platform::RectTransform&>(card->GetTransform()).WorldCorners(corners);
        const Platform::Vec2 centre = CentreOf(*card);
        for (const Platform::Vec3& corner : corners) {
            // A point 5% of the way from the corner to the centre, just inside the card: corner
            // (0, 0) and centre (100, 50) give (5, 2.5). Points under the popup's frame are
            // skipped, as they would test the popup and not the area beside it.
            const Platform::Vec2 at = corner.XY() + (centre - corner.XY()) * 0.05f;
            if (frame.ContainsWorldPoint(at))
                continue;
            input.PointerDown(0, at);
            Engine.Step(1.f / 60.f);
            input.PointerUp(0, at);
            Engine.Step(1.f / 60.f);
            ++beside;
        }
    }
    // Guards against an empty proof: if the frame covered nearly all the points, the loop would
    // pass without having tapped anything.
    ASSERT_GE(beside, 4);
    EXPECT_EQ(Cloud->Count("BuyItem"), 1);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupShop", "PurchaseSuccess"}));

    // A window opened over it meanwhile stays open when the celebration closes itself.
    Windows->Show(Factory->GetOnlyText("Notice", "Opened during the celebration"), false);
    // Long enough for the celebration to run out. It is no longer the top window by then, so it
    // has to remove itself and not whatever is in front.
    StepFor(2.5f, 1.f / 60.f);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupShop", "PopupOnlyText"}));
}

TEST_F(Shop, AFailedPurchaseLeavesOnlyTheFailurePopupWhichClosesOnOk) {
    struct Case {
        const char* Name;
        ShopItem Item;
    };
    // The backend refuses a pack; the store, not initialised here, refuses a real-money one.
    const Case cases[] = {{"backend", Pack("gold_pack_0", "C0", 500, "C1", 10)},
                          {"store", Pack("gold_pack_2", "RM", 499, "C1", 600)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Configure({c.Item});
        Tap(*Cards(OpenShop()).at(0));
        // Only the backend case has a request to answer. The store case fails without asking the
        // cloud, and both must end in the same popup, with the shop closed as well.
        if (Cloud->Next("BuyItem")) {
            ASSERT_TRUE(Cloud->Answer("BuyItem", Reply::Fail));
        }
        EXPECT_EQ(Stack(), (std::vector<std::string>{"PopupOnlyText"}));
        auto* popup =
            Windows->Windows().back()->GetComponent<Views::Popups::PopupOnlyTextController>();
        // Compared through the word table, so the test holds whatever the wording is.
        EXPECT_EQ(popup->Title->Value, Words->Get("IDS_PURCHASE_FAIL_TITLE"));
        EXPECT_EQ(popup->Text->Value, Words->Get("IDS_PURCHASE_FAIL_TEXT"));
        Engine.Step(1.f / 60.f);
        popup->Ok->Press();
        EXPECT_EQ(Windows->Count(), 0);
        Engine.Step(1.f / 60.f);
    }
}

TEST_F(Shop, AnAnswerAfterTheShopIsGoneOpensNothing) {
    Configure({Pack("coins_pack_0", "C1", 10, "C0", 500)});
    Tap(*Cards(OpenShop()).at(0));
    // Closes the shop and the waiting popup while "BuyItem" is still unanswered.
    Windows->HideAll();  // as a reconnection does
    Engine.Step(1.f / 60.f);
    // The request outlives its windows and is still answered, here with success, which would
    // normally open the celebration.
    ASSERT_TRUE(Cloud->Answer("BuyItem", Reply::Ok));
    EXPECT_EQ(Windows->Count(), 0);
}

TEST_F(Shop, WithoutAShopListTheWindowOpensEmptyAndSaysWhy) {
    // The first round binds a holder without a list, the second binds no holder at all. Both must
    // give the same log line and an open, empty window.
    for (bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "no PurchaseList" : "no configuration at all");
        Root->Unbind<Configs::DataHolder>();
        if (configured)
            Root->Bind<Configs::DataHolder>().FromInstance(std::make_shared<Configs::DataHolder>());
        Platform::LogCapture log;
        GameObject& shop = OpenShop();
        EXPECT_TRUE(Cards(shop).empty());
        EXPECT_TRUE(log.Contains("CreateShopItems: the configuration has no PurchaseList"));
        // Clears the windows so that the second round starts without the first round's shop.
        Windows->HideAll();
    }
}
