/*
 * Takes the sandbox store through the life of a purchase: start-up, buying, receipts, pending
 * deliveries, failures, the dialog and a damaged ledger. A test creates a store over the fixture's
 * options, initialises it with a listener and a builder, steps the engine, and compares the calls
 * the listener wrote down. The store answers in a later frame, so a step has to come between a
 * request and the check of its outcome. Only the ledger file in the test's own folder outlasts a
 * store object, so a new store over the same file stands for the next run of the game.
 */
#include "platform/store/SandboxStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/backend/ReceiptVerifier.h"
#include "support/EngineTest.h"

namespace Platform::Store {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string and not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes down every call of the store, in order.
class RecordingListener final : public IStoreListener {
public:
    void OnInitialized(std::shared_ptr<IStoreController> controller,
                       std::shared_ptr<IExtensionProvider> extensions) override {
        Calls.push_back("OnInitialized");
        // Set only when initialisation succeeds, so a test that expects a failure has to call the
        // store itself and not go through the controller.
        Controller = std::move(controller);
        Extensions = std::move(extensions);
    }
    void OnInitializeFailed(InitializationFailureReason error) override {
        Calls.push_back(std::string("OnInitializeFailed ") +
                        InitializationFailureReasonName(error));
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
        Calls.push_back("ProcessPurchase " + e.PurchasedProduct->Definition.Id);
        // Copies the product and not the pointer, so the record keeps the transaction id and
        // receipt as they were at delivery, whatever the store does to its own object later.
        Purchases.push_back(*e.PurchasedProduct);
        return Answer;
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
        Calls.push_back("OnPurchaseFailed " + product.Definition.Id + " " +
                        PurchaseFailureReasonName(reason));
    }

    std::vector<std::string> Calls;
    std::vector<Product> Purchases;
    std::shared_ptr<IStoreController> Controller;
    std::shared_ptr<IExtensionProvider> Extensions;
    // Returned from each ProcessPurchase, so a test can change it between purchases. Complete
    // finishes the purchase at once; Pending leaves it open until it is confirmed.
    PurchaseProcessingResult Answer = PurchaseProcessingResult::Complete;
};

class SandboxStoreTest : public TestSupport::EngineTest {
protected:
    SandboxStoreTest() {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the fixtures within one process apart, so no test finds another one's ledger.
        static std::atomic<int> counter{0};
        Folder = fs::temp_directory_path() / ("bumper-store-test-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(counter++));
        fs::create_directories(Folder);
        Options.AssetsRoot = fs::path(BUMPER_SOURCE_DIR) / "assets";
        Options.LedgerFile = Folder / "store.json";
        // Answers for the player, so purchases go through without a dialog to press; the dialog
        // test changes it to Ask.
        Options.Answer = DialogAnswer::Buy;
        // Prices are in hundredths: 199 USD is shown as "$1.99" and 499 EUR as "4.99 EUR". The
        // builder below also configures "not_sold", which has no entry here, to get a product that
        // is known but cannot be bought.
        Options.Catalog = {{"coins_pack_2", {"Chest of coins", 199, "USD"}},
                           {"gold_pack_2", {"Chest of gold", 499, "EUR"}},
                           {"skin_pass", {"Skin pass", 999, "USD"}}};
        Builder.AddProduct("coins_pack_2", ProductType::Consumable)
            .AddProduct("gold_pack_2", ProductType::Consumable)
            .AddProduct("skin_pass", ProductType::NonConsumable)
            .AddProduct("not_sold", ProductType::Consumable);
    }
    ~SandboxStoreTest() override { fs::remove_all(Folder); }

    /// A store over the options, initialised with the builder; the listener is told.
    std::shared_ptr<SandboxStore> Started(std::shared_ptr<RecordingListener>& listener) {
        // Replaces whatever the caller's pointer held, so each start has a record of its own.
        // Changes to Options or Builder have to be made before this call.
        listener = std::make_shared<RecordingListener>();
        auto store = SandboxStore::Create(Engine, Options);
        store->Initialize(listener, Builder);
        Engine.Step(0.02f);
        return store;
    }

    fs::path Folder;
    SandboxStoreOptions Options;
    ConfigurationBuilder Builder;
};

TEST_F(SandboxStoreTest, InitialisesInALaterFrameWithTheConfiguredProductsByIdAndKind) {
    auto listener = std::make_shared<RecordingListener>();
    auto store = SandboxStore::Create(Engine, Options);
    store->Initialize(listener, Builder);
    // Initialize calls nobody back by itself; the listener first hears from the store during the
    // step.
    EXPECT_TRUE(listener->Calls.empty());
    Engine.Step(0.02f);
    ASSERT_EQ(listener->Calls, (std::vector<std::string>{"OnInitialized"}));
    // All four configured products are listed, including the one the catalog lacks, which is only
    // marked unavailable. An id that was never configured gives null instead.
    ASSERT_EQ(listener->Controller->Products().size(), 4u);
    const Product* coins = listener->Controller->WithId("coins_pack_2");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->Definition.Type, ProductType::Consumable);
    EXPECT_TRUE(coins->AvailableToPurchase);
    EXPECT_EQ(coins->Metadata.LocalizedPriceString(), "$1.99");
    EXPECT_EQ(listener->Controller->WithId("gold_pack_2")->Metadata.LocalizedPriceString(),
              "4.99 EUR");
    EXPECT_EQ(listener->Controller->WithId("skin_pass")->Definition.Type,
              ProductType::NonConsumable);
    EXPECT_FALSE(listener->Controller->WithId("not_sold")->AvailableToPurchase);
    EXPECT_EQ(listener->Controller->WithId("never_configured"), nullptr);
    EXPECT_EQ(listener->Extensions->StoreName(), "SandboxStore");
}

TEST_F(SandboxStoreTest, FailsToInitialiseOfflineWithoutProductsOrWithoutAKey) {
    // Change turns a working set-up into a failing one. The "nothing sold" row configures a single
    // product the catalog does not have, so nothing is left to offer; the key row swaps only the
    // key path and ends with the same reason as being offline.
    struct Case {
        const char* Name;
        std::function<void(SandboxStoreOptions&, ConfigurationBuilder&)> Change;
        const char* Expected;
    } cases[] = {
        {"offline", [](auto& o, auto&) { o.Offline = true; },
         "OnInitializeFailed PurchasingUnavailable"},
        {"nothing sold", [](auto&, auto& b) { b = ConfigurationBuilder().AddProduct("x", {}); },
         "OnInitializeFailed NoProductsAvailable"},
        {"no key", [](auto& o, auto&) { o.PrivateKeyPath = "dev/missing.pem"; },
         "OnInitializeFailed PurchasingUnavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row works on copies, so its change does not reach the next row.
        SandboxStoreOptions options = Options;
        ConfigurationBuilder builder = Builder;
        c.Change(options, builder);
        auto listener = std::make_shared<RecordingListener>();
        auto store = SandboxStore::Create(Engine, options);
        store->Initialize(listener, builder);
        Engine.Step(0.02f);
        EXPECT_EQ(listener->Calls, (std::vector<std::string>{c.Expected}));
        EXPECT_FALSE(store->IsInitialized());
    }
}

TEST_F(SandboxStoreTest, APaidPurchaseCarriesAReceiptTheBackendKeyVerifies) {
    std::shared_ptr<RecordingListener> listener;
    auto store = Started(listener);
    listener->Controller->InitiatePurchase("coins_pack_2");
    EXPECT_EQ(listener->Calls.size(), 1u);  // never inside the call
    Engine.Step(0.02f);
    ASSERT_EQ(listener->Purchases.size(), 1u);
    const Product bought = listener->Purchases[0];  // a copy: the list grows below
    ASSERT_TRUE(bought.HasReceipt());

    // The receipt is JSON inside JSON: Payload is a string holding an object, and the "json" entry
    // of that object is again a string with the purchase itself. Hence the three parses.
    const auto receipt = nlohmann::json::parse(bought.Receipt);
    EXPECT_EQ(receipt["Store"], "SandboxStore");
    EXPECT_EQ(receipt["TransactionID"], bought.TransactionID);
    const auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    // Kept exactly as received, because the signature covers these bytes. Parsing and writing the
    // text out again could change key order or spacing and the check would fail.
    const std::string data = payload["json"];
    const auto purchase = nlohmann::json::parse(data);
    EXPECT_EQ(purchase["orderId"], bought.TransactionID);
    EXPECT_EQ(purchase["productId"], "coins_pack_2");
    EXPECT_EQ(purchase["packageName"], Application::Identifier);
    EXPECT_EQ(purchase["purchaseState"], 0);
    EXPECT_TRUE(purchase["purchaseTime"].is_number_integer());
    EXPECT_FALSE(purchase["purchaseToken"].get<std::string>().empty());

    const std::string publicKey =
        ReadFile(fs::path(BUMPER_SOURCE_DIR) / "assets/backend/store_public_key.pem");
    const std::string signature = payload["signature"];
    EXPECT_TRUE(Services::Backend::ReceiptVerifier::Verify(publicKey, data, signature));
    // Swaps the last character for a space and a brace. For text that ends in its closing brace
    // this is the same JSON, one byte longer, and it must still be refused: the signature is over
    // the bytes and not the meaning.
    EXPECT_FALSE(Services::Backend::ReceiptVerifier::Verify(
        publicKey, data.substr(0, data.size() - 1) + " }", signature));

    // Consumable and complete: bought again with a new order id.
    listener->Controller->InitiatePurchase("coins_pack_2");
    Engine.Step(0.02f);
    ASSERT_EQ(listener->Purchases.size(), 2u);
    EXPECT_NE(listener->Purchases[1].TransactionID, bought.TransactionID);
    // Both purchases were answered with Complete, so the ledger has nothing left to deliver.
    EXPECT_EQ(listener->Extensions->PendingPurchaseCount(), 0u);
}

TEST_F(SandboxStoreTest, APendingPurchaseIsDeliveredAgainAtEveryInitialisationUntilConfirmed) {
    std::shared_ptr<RecordingListener> listener;
    auto store = Started(listener);
    // Has to be set before the purchase is delivered, since the value returned from
    // ProcessPurchase decides whether the purchase stays open.
    listener->Answer = PurchaseProcessingResult::Pending;
    listener->Controller->InitiatePurchase("gold_pack_2");
    Engine.Step(0.02f);
    ASSERT_EQ(listener->Purchases.size(), 1u);
    const Product first = listener->Purchases[0];
    EXPECT_EQ(listener->Extensions->PendingPurchaseCount(), 1u);

    // Unconfirmed, the product cannot be bought again.
    listener->Controller->InitiatePurchase("gold_pack_2");
    Engine.Step(0.02f);
    EXPECT_EQ(listener->Calls.back(), "OnPurchaseFailed gold_pack_2 ExistingPurchasePending");

    // The next run of the game: a new store over the same ledger.
    store.reset();
    std::shared_ptr<RecordingListener> next;
    store = Started(next);
    // One step brings both calls, and the order matters: the listener gets its controller before
    // the old purchase arrives.
    EXPECT_EQ(next->Calls,
              (std::vector<std::string>{"OnInitialized", "ProcessPurchase gold_pack_2"}));
    ASSERT_EQ(next->Purchases.size(), 1u);
    EXPECT_EQ(next->Purchases[0].TransactionID, first.TransactionID);
    // The same order id and receipt come back after the restart, so a game can recognise a
    // purchase it has already granted.
    EXPECT_EQ(next->Purchases[0].Receipt, first.Receipt);

    next->Controller->ConfirmPendingPurchase(next->Purchases[0]);
    EXPECT_EQ(next->Extensions->PendingPurchaseCount(), 0u);
    store.reset();
    std::shared_ptr<RecordingListener> after;
    store = Started(after);
    // A third start over the same ledger delivers nothing, so the purchase was closed in the file
    // and not just in memory.
    EXPECT_EQ(after->Calls, (std::vector<std::string>{"OnInitialized"}));
}

TEST_F(SandboxStoreTest, ReportsEachFailureReasonWhereItApplies) {
    struct Case {
        const char* Name;
        DialogAnswer Answer;
        // False leaves out only the step after Initialize, not the call itself, so the purchase
        // meets a store that is still starting.
        bool Initialise;
        const char* Product;
        const char* Expected;
    } cases[] = {
        {"cancelled", DialogAnswer::Cancel, true, "coins_pack_2",
         "OnPurchaseFailed coins_pack_2 UserCancelled"},
        {"declined", DialogAnswer::Decline, true, "coins_pack_2",
         "OnPurchaseFailed coins_pack_2 PaymentDeclined"},
        {"not initialised", DialogAnswer::Buy, false, "coins_pack_2",
         "OnPurchaseFailed coins_pack_2 PurchasingUnavailable"},
        {"not sold", DialogAnswer::Buy, true, "not_sold",
         "OnPurchaseFailed not_sold ProductUnavailable"},
        {"unknown id", DialogAnswer::Buy, true, "nope", "OnPurchaseFailed nope ProductUnavailable"},
    };
    // The rows share one ledger file. None of them gets as far as a purchase, so no row leaves
    // anything behind for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SandboxStoreOptions options = Options;
        options.Answer = c.Answer;
        auto listener = std::make_shared<RecordingListener>();
        auto store = SandboxStore::Create(Engine, options);
        if (c.Initialise) {
            store->Initialize(listener, Builder);
            Engine.Step(0.02f);
        } else {
            store->Initialize(listener, Builder);  // still under way when the purchase comes
        }
        store->InitiatePurchase(c.Product);
        Engine.Step(0.02f);
        // Compares the last entry alone, because initialisation writes to the same list.
        EXPECT_EQ(listener->Calls.back(), c.Expected);
        EXPECT_TRUE(listener->Purchases.empty());
    }

    // A non-consumable is bought once.
    std::shared_ptr<RecordingListener> listener;
    auto store = Started(listener);
    store->InitiatePurchase("skin_pass");
    Engine.Step(0.02f);
    ASSERT_EQ(listener->Purchases.size(), 1u);
    store->InitiatePurchase("skin_pass");
    Engine.Step(0.02f);
    // The first purchase was completed and a non-consumable is then owned, so a second try is
    // refused. A consumable in that state could be bought again.
    EXPECT_EQ(listener->Calls.back(), "OnPurchaseFailed skin_pass DuplicateTransaction");
    // 42 stands for a value outside the named reasons and gets a fallback name. Unknown, in
    // contrast, is itself a named reason and counts as known.
    EXPECT_EQ(PurchaseFailureReasonName(static_cast<PurchaseFailureReason>(42)),
              std::string("Unrecognised"));
    EXPECT_FALSE(IsKnownPurchaseFailureReason(static_cast<PurchaseFailureReason>(42)));
    EXPECT_TRUE(IsKnownPurchaseFailureReason(PurchaseFailureReason::Unknown));
}

TEST_F(SandboxStoreTest, TheDialogShowsProductAndPriceOverScenesAndWaitsForThePlayer) {
    // Must come before Started, which hands the options to the store.
    Options.Answer = DialogAnswer::Ask;
    std::shared_ptr<RecordingListener> listener;
    auto store = Started(listener);
    store->InitiatePurchase("coins_pack_2");
    // The dialog is open as soon as InitiatePurchase returns; only the outcome waits for a step.
    PurchaseDialog* dialog = store->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title->Value, "Chest of coins");
    EXPECT_EQ(dialog->Price->Value, "$1.99");
    // Belonging to the persistent scene is what lets the dialog outlive the scene load below.
    EXPECT_EQ(&dialog->GetGameObject().GetScene(), &Engine.Scenes().PersistentScene());

    Engine.Scenes().LoadSceneAsync("Test");  // a scene change does not close it
    // Ten steps, 0.2 s in all, give the load time to finish and show that the dialog does not
    // answer itself meanwhile.
    for (int i = 0; i < 10; ++i)
        Engine.Step(0.02f);
    ASSERT_NE(store->OpenDialog(), nullptr);
    store->InitiatePurchase("gold_pack_2");  // one dialog at a time
    Engine.Step(0.02f);
    // The refused second request leaves the first one alone: its dialog stays open and can still
    // be cancelled below.
    EXPECT_EQ(listener->Calls.back(), "OnPurchaseFailed gold_pack_2 ExistingPurchasePending");
    EXPECT_TRUE(listener->Purchases.empty());

    store->OpenDialog()->CancelButton->Press();
    // Pressing a button only settles the answer; the listener is told during the following step.
    Engine.Step(0.02f);
    EXPECT_EQ(listener->Calls.back(), "OnPurchaseFailed coins_pack_2 UserCancelled");
    EXPECT_EQ(store->OpenDialog(), nullptr);

    store->InitiatePurchase("coins_pack_2");
    store->OpenDialog()->BuyButton->Press();
    Engine.Step(0.02f);
    ASSERT_EQ(listener->Purchases.size(), 1u);
    // Searches by object name, so this checks that the dialog object itself is gone and not only
    // the store's pointer to it.
    EXPECT_EQ(Engine.Find("StorePurchaseDialog"), nullptr);
}

TEST_F(SandboxStoreTest, ADamagedLedgerIsMovedAsideAndTheStoreStillStarts) {
    {
        // The inner block closes the stream, so the text is on disk before the store reads it. It
        // is JSON cut short: neither the array nor the outer object is closed.
        std::ofstream out(Options.LedgerFile);
        out << "{\"pending\": [ {\"productId\": 5} ";
    }
    // Has to exist before Started, since the ledger's message is logged while the store starts.
    Platform::LogCapture log;
    std::shared_ptr<RecordingListener> listener;
    auto store = Started(listener);
    // No purchase and no failure is reported: a ledger that cannot be read counts as having
    // nothing pending.
    EXPECT_EQ(listener->Calls, (std::vector<std::string>{"OnInitialized"}));
    EXPECT_TRUE(log.Contains("StoreLedger: "));
    EXPECT_TRUE(fs::exists(Options.LedgerFile.string() + ".broken"));
}

}  // namespace
}  // namespace Platform::Store
