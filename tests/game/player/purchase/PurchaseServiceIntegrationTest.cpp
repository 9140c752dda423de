/*
 * Takes purchases through the real service, a sandbox store and a live backend, and checks
 * callbacks, log lines, the store's open purchases and the balance the backend holds. The path is:
 * the store produces a signed receipt, a validator has the backend check it, then the inventory
 * signal and the shop's callback follow. Stores and backend answer on later frames, so tests step
 * or pump the engine before they look. A test must bind its store before it initialises the
 * service, and log in if the backend is to confirm anything.
 */
#include "game/player/purchase/PurchaseService.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "game/app/ads/AdsTest.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/configs/CloudConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/player/purchase/GooglePurchase.h"
#include "game/player/purchase/ValidateAppStorePurchase.h"
#include "game/player/purchase/ValidateGooglePlayPurchase.h"
#include "game/support/AppTest.h"
#include "game/support/LiveBackend.h"
#include "platform/prefs/Preferences.h"
#include "platform/store/SandboxStore.h"

using namespace CoreEngine::Scripts;
using namespace CoreEngine::Scripts::Modules::Purchase;
using Platform::LogLevel;
using Platform::Store::DialogAnswer;

namespace {

// Writes the price twice, as the Price map and as the main currency and amount, so that the two
// agree.
Modules::Shop::ShopItem Item(const std::string& sku, const std::string& currency,
                             std::uint32_t price, bool consumable = true) {
    Modules::Shop::ShopItem item;
    item.Sku = sku;
    item.Price = {{currency, price}};
    item.mainCurrency = currency;
    item.mainPrize = price;
    item.Comsumable = consumable;
    return item;
}

class Purchases : public TestSupport::AppTest {
protected:
    Purchases() : Backend(TestSupport::LiveBackend::FromTestSeed()) {
        Client = Backend->Client(Engine);
        Root->Bind<Platform::Backend::BackendClient>().FromInstance(Client);
        // The balances are read again for real after a purchase: the game's own commands run.
        Root->Bind<Platform::Preferences>().FromInstance(
            std::make_shared<Platform::Preferences>(Backend->Dir.Path / "prefs"));
        auto statics = std::make_shared<Configs::StaticDataHolder>();
        auto connection = std::make_shared<Configs::CloudConnectionConfig>();
        // The same title that Login sets on the client.
        connection->PlayFabId = "title-a";
        statics->_list.push_back(connection);
        // Unbound first, so the instance below takes the place of a binding the container may
        // already hold.
        Root->Unbind<Configs::StaticDataHolder>();
        Root->Bind<Configs::StaticDataHolder>().FromInstance(statics);
        Holder = std::make_shared<Configs::DataHolder>();
        List = std::make_shared<Configs::PurchaseList>();
        // Two of the four items are priced in RM. Those two are the ones expected to become store
        // products; the others cost C1 or C0.
        List->Items = {Item("coins_pack_0", "C1", 10), Item("coins_pack_2", "RM", 199),
                       Item("gold_pack_0", "C0", 500), Item("skin_pass", "RM", 999, false)};
        Holder->_list.push_back(List);
        Root->Bind<Configs::DataHolder>().FromInstance(Holder);
        Root->Unbind<Modules::Analytics::IAnalytics>();
        Root->Bind<Modules::Analytics::IAnalytics>().FromInstance(
            std::make_shared<AdsTestSupport::JournalAnalytics>(Analytics));
        // Shares Events with the callbacks made by Note, so a test can compare the order of the
        // signal and the callback.
        _inventory = Bus->Subscribe<Signals::CloudSignal::GetPlayerInventorySignal>(
            [this] { Events.push_back("inventory"); });
    }

    /// The sandbox store bound for the game, answering every dialog as asked.
    std::shared_ptr<Platform::Store::SandboxStore> BindStore(DialogAnswer answer,
                                                             bool offline = false,
                                                             std::filesystem::path key = {}) {
        Platform::Store::SandboxStoreOptions options;
        options.Answer = answer;
        options.Offline = offline;
        options.AssetsRoot = std::filesystem::path(BUMPER_SOURCE_DIR) / "assets";
        // The same path for every store built in one test. A second BindStore therefore finds the
        // purchases that the first store left open.
        options.LedgerFile = Backend->Dir.Path / "store.json";
        // With no key given, the options keep their own default.
        if (!key.empty())
            options.PrivateKeyPath = key;
        // Offers the same two ids that are priced in RM in List.
        options.Catalog = {{"coins_pack_2", {"Chest of coins", 199, "USD"}},
                           {"skin_pass", {"Skin pass", 999, "USD"}}};
        auto store = Platform::Store::SandboxStore::Create(Engine, options);
        Root->Unbind<Platform::Store::IStore>();
        Root->Bind<Platform::Store::IStore>().FromInstance(store);
        return store;
    }
    /// As InitializationShop does it, then waits for the store.
    std::shared_ptr<PurchaseService> Initialised() {
        auto service = Root->Resolve<PurchaseService>();
        // Hands the service the bindings of this moment, so BindStore has to come first. A later
        // round picks up a newer store.
        Root->Inject(*service);
        service->InitPurchaseService();
        // The store reports its result on a later frame. Without this step a purchase is turned
        // away as not initialised.
        Engine.Step(0.02f);
        return service;
    }
    void Login(const std::string& customId = "buyer-of-coins") {
        Client->SetTitleId("title-a");
        bool done = false;
        Client->LoginWithCustomId(
            customId, true, [&](const auto&) { done = true; },
            [](const auto& report) { ADD_FAILURE() << report.Text(); });
        // The callbacks write to the local flag, so the wait has to happen before this function
        // returns. A failed assertion leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return done; }));
    }
    std::int64_t Coins() {
        // -1 stands for "no answer yet", which works because a balance is not negative. The number
        // comes from the backend and not from the game's own model.
        std::int64_t coins = -1;
        Client->GetUserInventory([&](const auto& r) { coins = r.VirtualCurrency.at("C0"); }, {});
        EXPECT_TRUE(TestSupport::PumpUntil(Engine, [&] { return coins >= 0; }));
        return coins;
    }
    // Keeps the bare pointer, so the text must outlive the callback; string literals do.
    PurchaseService::Callback Note(const char* what) {
        return [this, what] { Events.push_back(what); };
    }

    std::unique_ptr<TestSupport::LiveBackend> Backend;
    std::shared_ptr<Platform::Backend::BackendClient> Client;
    std::shared_ptr<Configs::DataHolder> Holder;
    std::shared_ptr<Configs::PurchaseList> List;
    std::vector<std::string> Events;
    std::vector<std::string> Analytics;

private:
    Platform::Subscription _inventory;
};

}  // namespace

TEST_F(Purchases, RegistersOneStoreProductPerRealMoneyItemWithItsKind) {
    auto store = BindStore(DialogAnswer::Buy);
    auto service = Initialised();
    ASSERT_TRUE(service->IsInitialized());
    const auto& products = store->Products();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].Definition.Id, "coins_pack_2");
    EXPECT_EQ(products[0].Definition.Type, Platform::Store::ProductType::Consumable);
    EXPECT_EQ(products[1].Definition.Id, "skin_pass");
    EXPECT_EQ(products[1].Definition.Type, Platform::Store::ProductType::NonConsumable);

    // Without a PurchaseList the store is not set up at all, and nothing can be bought.
    Holder->_list.clear();
    service = Initialised();
    EXPECT_FALSE(service->IsInitialized());
}

TEST_F(Purchases, AConfirmedPurchaseFiresTheInventorySignalBeforeTheSuccessCallback) {
    Login();
    auto store = BindStore(DialogAnswer::Buy);
    auto service = Initialised();
    // Started after login and initialisation, so their log lines are not among those captured.
    Platform::LogCapture log;
    service->BuyItem("coins_pack_2", Note("success"), Note("error"));
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return !Events.empty(); }));
    // The inventory signal comes first, so the reload of balances has been asked for by the time
    // the shop hears of its success.
    EXPECT_EQ(Events, (std::vector<std::string>{"inventory", "success"}));
    EXPECT_TRUE(log.Has(LogLevel::Error, "BuyItem: coins_pack_2"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Validation successful!"));
    // A fresh login holds 350 coins and the pack adds 12000, so one grant makes 12350.
    EXPECT_EQ(Coins(), 350 + 12000);
    EXPECT_EQ(store->PendingPurchaseCount(), 0u);  // confirmed, so the store forgets it
    ASSERT_EQ(Analytics.size(), 1u);
    // rfind with position 0 matches at the start of the text alone, so this is a prefix check.
    EXPECT_EQ(Analytics[0].rfind("ProcessPurchase {", 0), 0u) << Analytics[0];
    EXPECT_NE(Analytics[0].find("\"productId\":\"coins_pack_2\""), std::string::npos);
}

TEST_F(Purchases, ASecondPurchaseDuringTheFirstIsRefusedAndTheFirstKeepsItsCallbacks) {
    Login();
    BindStore(DialogAnswer::Buy);
    auto service = Initialised();
    Platform::LogCapture log;
    service->BuyItem("coins_pack_2", Note("first success"), Note("first error"));
    // No frame passes between the two calls, so the first purchase is still open when this one
    // arrives.
    service->BuyItem("skin_pass", Note("second success"), Note("second error"));
    EXPECT_EQ(Events, (std::vector<std::string>{"second error"}));  // refused within the call
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "PurchaseService: skin_pass refused: the purchase of coins_pack_2 is "
                        "still under way"));
    EXPECT_TRUE(service->PurchaseUnderWay());
    // Three entries: the refusal already there, then the signal and the success of the first
    // purchase.
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return Events.size() >= 3; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"second error", "inventory", "first success"}));
    EXPECT_EQ(Coins(), 350 + 12000);  // only the first was paid
    // Once it ended, the next purchase goes through.
    EXPECT_FALSE(service->PurchaseUnderWay());
    Events.clear();
    // The same consumable again, which shows that neither the refusal nor the finished purchase
    // blocks the service.
    service->BuyItem("coins_pack_2", Note("third success"), Note("third error"));
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return Events.size() >= 2; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"inventory", "third success"}));
}

TEST_F(Purchases, StoreFailuresEndInTheErrorCallbackAndOnlyUnknownReasonsAreLogged) {
    auto store = BindStore(DialogAnswer::Cancel);
    auto service = Initialised();
    {
        Platform::LogCapture log;
        service->BuyItem("coins_pack_2", Note("success"), Note("error"));
        Engine.Step(0.02f);
        EXPECT_EQ(Events, (std::vector<std::string>{"error"}));
        // The capture began after initialisation, so the exact count proves that a cancel by the
        // player writes no line of its own.
        ASSERT_EQ(log.Lines().size(), 1u);  // the purchase's own line, nothing for the cancel
        EXPECT_EQ(log.Lines()[0].Text, "BuyItem: coins_pack_2");
    }
    Events.clear();
    Platform::LogCapture log;
    service->BuyItem("coins_pack_2", Note("success"), Note("error"));
    // A number the service has no case for, so it reaches the default branch and gets logged.
    // Called by hand before the store has answered, it uses up the error callback.
    service->OnPurchaseFailed({}, static_cast<Platform::Store::PurchaseFailureReason>(99));
    EXPECT_TRUE(log.Has(LogLevel::Error, "PurchaseService: OnPurchaseFailed default"));
    Engine.Step(0.02f);  // the store's own cancel finds no callback left
    EXPECT_EQ(Events, (std::vector<std::string>{"error"}));
}

TEST_F(Purchases, APurchaseBeforeTheStoreIsReadyOrAfterItFailedEndsAtOnceInTheErrorCallback) {
    // The first round buys before a frame has passed, so the store has not answered yet. The
    // second lets the frame pass first, so an offline store has already reported its failure.
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "initialisation failed" : "not initialised yet");
        Events.clear();
        BindStore(DialogAnswer::Buy, offline);
        auto service = Root->Resolve<PurchaseService>();
        Root->Inject(*service);
        Platform::LogCapture log;
        service->InitPurchaseService();
        if (offline)
            Engine.Step(0.02f);
        service->BuyItem("coins_pack_2", Note("success"), Note("error"));
        EXPECT_EQ(Events, (std::vector<std::string>{"error"}));  // within the call
        EXPECT_TRUE(log.Has(LogLevel::Error,
                            "PurchaseService: the store is not initialised, coins_pack_2 "
                            "cannot be bought"));
        // An equality, so the line must be there in the offline round and must be absent in the
        // other.
        EXPECT_EQ(offline, log.Has(LogLevel::Error, "OnInitializeFailed: PurchasingUnavailable"));
        // Gives a late answer from the store the chance to arrive; it must not call the error
        // callback a second time.
        Engine.Step(0.02f);
        EXPECT_EQ(Events.size(), 1u);
    }
}

TEST_F(Purchases, AnUnconfirmedPaymentStaysOpenAndIsConfirmedOnceAtTheNextInitialisation) {
    // Paid while the backend cannot be asked (not logged in yet): the shop hears of a failure,
    // the store keeps the purchase.
    auto store = BindStore(DialogAnswer::Buy);
    auto service = Initialised();
    Platform::LogCapture log;
    service->BuyItem("coins_pack_2", Note("success"), Note("error"));
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return !Events.empty(); }));
    EXPECT_EQ(Events, (std::vector<std::string>{"error"}));
    EXPECT_TRUE(log.Contains("Validation failed: "));
    // The opposite of a refused receipt: the question could not be settled, so the purchase has to
    // stay open for another try.
    EXPECT_EQ(store->PendingPurchaseCount(), 1u);

    // The next start-up (here: a new store over the same ledger) confirms it without the
    // shop's callbacks, and a second delivery grants nothing twice.
    Login();
    Events.clear();
    store = BindStore(DialogAnswer::Buy);
    service = Initialised();
    // Waits on the store because no shop callback will announce the end. The lambda reads the
    // variable by reference and so sees the new store.
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return store->PendingPurchaseCount() == 0; }));
    // Just the signal: the callbacks of the purchase made before the restart are not called again.
    EXPECT_EQ(Events, (std::vector<std::string>{"inventory"}));
    // 12350 and not 24350, so the pack was granted once.
    EXPECT_EQ(Coins(), 350 + 12000);
}

TEST_F(Purchases, AReceiptSignedWithAnotherKeyIsRefusedAndTheStoreForgetsIt) {
    // A key the backend has never seen.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    ASSERT_NE(key, nullptr);
    const auto pem = Backend->Dir.Path / "foreign.pem";
    FILE* file = std::fopen(pem.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // No cipher and no passphrase, so the store can load the key from the file as it is.
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    // Closed before the store is bound, so the whole key is on disk when the store reads it.
    std::fclose(file);
    EVP_PKEY_free(key);

    Login();
    auto store = BindStore(DialogAnswer::Buy, false, pem);
    auto service = Initialised();
    Platform::LogCapture log;
    service->BuyItem("coins_pack_2", Note("success"), Note("error"));
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return !Events.empty(); }));
    EXPECT_EQ(Events, (std::vector<std::string>{"error"}));
    EXPECT_TRUE(log.Contains("Validation failed: InvalidSignature"));
    EXPECT_EQ(store->PendingPurchaseCount(), 0u);  // no retry can make it valid
    EXPECT_EQ(Coins(), 350);
}

TEST_F(Purchases, TheBackendRefusesATamperedReceiptAndConfirmsAGenuineOneInEitherLayout) {
    Login();
    auto store = BindStore(DialogAnswer::Buy);
    // A listener that keeps the genuine receipt for the test to tamper with.
    struct Keep final : Platform::Store::IStoreListener {
        void OnInitialized(std::shared_ptr<Platform::Store::IStoreController> c,
                           std::shared_ptr<Platform::Store::IExtensionProvider>) override {
            Controller = c;
        }
        void OnInitializeFailed(Platform::Store::InitializationFailureReason) override {}
        Platform::Store::PurchaseProcessingResult ProcessPurchase(
            const Platform::Store::PurchaseEvent& e) override {
            Event = e;
            return Platform::Store::PurchaseProcessingResult::Complete;
        }
        void OnPurchaseFailed(const Platform::Store::Product&,
                              Platform::Store::PurchaseFailureReason) override {}
        std::shared_ptr<Platform::Store::IStoreController> Controller;
        Platform::Store::PurchaseEvent Event;
    };
    auto keep = std::make_shared<Keep>();
    store->Initialize(keep, Platform::Store::ConfigurationBuilder().AddProduct(
                                "coins_pack_2", Platform::Store::ProductType::Consumable));
    // One step for the initialisation, which supplies the controller used next, and another after
    // the purchase for its event.
    Engine.Step(0.02f);
    keep->Controller->InitiatePurchase("coins_pack_2");
    Engine.Step(0.02f);
    ASSERT_TRUE(keep->Event.PurchasedProduct);

    // The purchase data says more than was paid for; the signature no longer matches.
    auto receipt = nlohmann::json::parse(keep->Event.PurchasedProduct->Receipt);
    auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    auto data = nlohmann::json::parse(payload["json"].get<std::string>());
    // Changes the signed text while the signature beside it stays as it was.
    data["orderId"] = "SBX.forged";
    payload["json"] = data.dump();
    receipt["Payload"] = payload.dump();
    Platform::Store::PurchaseEvent forged = keep->Event;
    forged.PurchasedProduct->Receipt = receipt.dump();

    auto validator = Root->Resolve<IPurchaseValidate>();
    Platform::LogCapture log;
    std::vector<IPurchaseValidate::Outcome> outcomes;
    validator->Validate(forged, Note("success"), Note("error"),
                        [&](IPurchaseValidate::Outcome o) { outcomes.push_back(o); });
    // Waits for the outcome and not for an event, since the outcome is what tells a final refusal
    // from a failure worth another try.
    ASSERT_TRUE(TestSupport::PumpUntil(Engine, [&] { return !outcomes.empty(); }));
    EXPECT_EQ(Events, (std::vector<std::string>{"error"}));
    EXPECT_EQ(outcomes[0], IPurchaseValidate::Outcome::Refused);
    EXPECT_TRUE(log.Contains("Validation failed: InvalidSignature"));
    EXPECT_EQ(Coins(), 350);

    // An unreadable receipt is refused without asking the backend.
    Platform::Store::PurchaseEvent garbled = keep->Event;
    garbled.PurchasedProduct->Receipt = R"({"Store":"SandboxStore","Payload":"{}"})";
    // No frame is pumped after the next call, so the outcome has to arrive within it. It also
    // passes empty callbacks, which the validator must accept.
    outcomes.clear();
    validator->Validate(garbled, {}, {},
                        [&](IPurchaseValidate::Outcome o) { outcomes.push_back(o); });
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], IPurchaseValidate::Outcome::Refused);
    EXPECT_TRUE(log.Contains("Validation failed: receipt has no TransactionID"));

    // The genuine receipt, through the other store's receipt layout, is confirmed.
    EXPECT_FALSE(
        ValidateAppStorePurchase::Read(R"({"Store":"x","TransactionID":"t","Payload":"%%"})"));
    auto genuine = GooglePurchase::FromJson(keep->Event.PurchasedProduct->Receipt);
    ASSERT_TRUE(genuine);
    // Passes on the signed text exactly as received. Parsing and dumping it again could change
    // bytes and break the signature.
    const std::string json = nlohmann::json{{"receipt", genuine.Value().PayloadData.json},
                                            {"signature", genuine.Value().PayloadData.signature}}
                                 .dump();
    // Base64 takes 4 characters for every 3 bytes begun, and EVP_EncodeBlock writes a closing zero
    // as well. For 100 bytes that is 4 * 34 + 1 = 137. The call returns 136, the length without
    // the zero, and the resize cuts the text to it.
    std::string base64(4 * ((json.size() + 2) / 3) + 1, '\0');
    base64.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(base64.data()),
        reinterpret_cast<const unsigned char*>(json.data()), static_cast<int>(json.size()))));
    Platform::Store::PurchaseEvent other = keep->Event;
    other.PurchasedProduct->Receipt =
        nlohmann::json{{"Store", "Other"}, {"TransactionID", "t"}, {"Payload", base64}}.dump();
    ValidateAppStorePurchase appStore;
    Root->Inject(appStore);
    Events.clear();
    appStore.Validate(other, Note("success"), Note("error"));
    // The inventory signal comes before the callback, so waiting for a first event would stop too
    // early.
    ASSERT_TRUE(TestSupport::PumpUntil(
        Engine, [&] { return !Events.empty() && Events.back() != "inventory"; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"inventory", "success"}));
    // The first grant in this test: neither the forged nor the garbled receipt added coins.
    EXPECT_EQ(Coins(), 350 + 12000);
}
