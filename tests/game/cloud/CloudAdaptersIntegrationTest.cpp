/*
 * Runs the game's cloud storage adapters against a backend HTTP server on a loopback port, so that
 * a call goes from adapter to client, over HTTP to the service and its store, and back. A test
 * starts a call, steps the engine until a callback changes a local variable, and then checks what
 * arrived. The fixture binds configs, preferences and client before it resolves the adapters, and
 * account calls need a login first. Signals and callbacks write to one shared list, so their
 * relative order can be compared. The last two tests cover plain conversion and local saving,
 * without any server.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/CloudKeys.h"
#include "game/cloud/GuestAccountManager.h"
#include "game/cloud/PlayFabPlayerTitleCloudStorage.h"
#include "game/cloud/PlayFabPlayerUserCloudStorage.h"
#include "game/player/configs/CloudConnectionConfig.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/support/AppTest.h"
#include "game/util/LocalSaveHelper.h"
#include "protocol/backend/MessagesJson.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendTestSupport.h"
#include "support/PortHold.h"
#include "support/PumpUntil.h"

using namespace CoreEngine::Scripts;
using namespace CoreEngine::Scripts::Modules::Cloud;
using Signals::CloudSignal;

namespace {

// Member order matters here: destruction runs backwards, so the subscriptions end before the list
// their handlers write to, and the server goes before the backend whose service it refers to.
class CloudAdapters : public TestSupport::AppTest {
protected:
    CloudAdapters() {
        Services::Backend::BackendHttpServerOptions options;
        options.KeepAliveTimeoutSeconds = 1;  // Stop waits for idle kept connections
        Server = std::make_unique<Services::Backend::BackendHttpServer>(*Backend.Service, options);
        // Port 0 lets the system pick a free port; the number that comes back is the one the
        // client's base address needs.
        Port = Server->Bind("127.0.0.1", 0).Value();
        Server->Start();

        Prefs = std::make_shared<Platform::Preferences>(Folder.Path);
        Root->Bind<Platform::Preferences>().FromInstance(Prefs);
        auto statics = std::make_shared<Configs::StaticDataHolder>();
        auto connection = std::make_shared<Configs::CloudConnectionConfig>();
        // Tests that go to the store or service directly use this same title id to find the player
        // the adapters logged in.
        connection->PlayFabId = "title-a";
        statics->_list.push_back(connection);
        Root->Unbind<Configs::StaticDataHolder>();  // the test backend's title, not the game's
        Root->Bind<Configs::StaticDataHolder>().FromInstance(statics);
        BindDataHolder("v1");
        Root->Bind<Platform::Backend::BackendClient>().FromInstance(MakeClient(Port));
        // Resolved last, once the configs and the client are bound. A test that swaps the client
        // also has to rebind and resolve again the adapters it uses.
        User = Root->Resolve<IUserCloudStorage>();
        Title = Root->Resolve<ITitleCloudStorage>();

        _errors = Bus->Subscribe<CloudSignal::CloudCommunicationErrorSignal>(
            [this] { Events.push_back("cloud error"); });
        _inventory = Bus->Subscribe<CloudSignal::GetPlayerInventorySignal>(
            [this] { Events.push_back("inventory"); });
    }
    // Stops the server while the members it depends on still exist. The outage test has already
    // stopped it by then, so this can be a second call.
    ~CloudAdapters() override { Server->Stop(); }

    // The client gets the engine's queue, and tests step the engine while they wait for its
    // answers. The one-second connect timeout keeps a failed attempt well inside the 10 s limit of
    // Await.
    std::shared_ptr<Platform::Backend::BackendClient> MakeClient(int port) {
        Platform::Backend::BackendClientOptions options;
        options.BaseUrl = "http://127.0.0.1:" + std::to_string(port);
        options.ConnectTimeoutSeconds = 1;
        return std::make_shared<Platform::Backend::BackendClient>(options, Engine.Queue());
    }
    // Replaces the whole holder instead of editing the bound one, so a test can change the shop
    // version underneath adapters that were resolved earlier.
    void BindDataHolder(const std::string& shopVersion) {
        auto holder = std::make_shared<Configs::DataHolder>();
        auto connection = std::make_shared<Configs::ConnectionConfig>();
        connection->ShopVersion = shopVersion;
        holder->_list.push_back(connection);
        Root->Unbind<Configs::DataHolder>();
        Root->Bind<Configs::DataHolder>().FromInstance(holder);
    }
    /// Steps frames until `done` holds, giving the network real time; false after 10 s.
    bool Await(const std::function<bool()>& done) {
        return TestSupport::PumpUntil(Engine, done, 10.0, 0.01f);
    }
    // Has to return void, because ASSERT_TRUE leaves the function without a value. A failure ends
    // only this helper; the calling test runs on.
    void LoginOk() {
        bool ok = false;
        User->Login([&] { ok = true; }, [] {});
        ASSERT_TRUE(Await([&] { return ok; }));
    }

    BackendTest::ServiceFixture Backend;
    BackendTest::TempDir Folder;
    std::unique_ptr<Services::Backend::BackendHttpServer> Server;
    int Port = 0;
    std::shared_ptr<Platform::Preferences> Prefs;
    std::shared_ptr<IUserCloudStorage> User;
    std::shared_ptr<ITitleCloudStorage> Title;
    std::vector<std::string> Events;

private:
    Platform::Subscription _errors;
    Platform::Subscription _inventory;
};

}  // namespace

TEST_F(CloudAdapters, GuestIdentityIsMadeOnceAndReachesTheSameAccountAgain) {
    auto guests = Root->Resolve<Modules::GuestAccount::GuestAccountManager>();
    const std::string id = guests->GuestAccountId();
    // The usual text form of a UUID: 32 digits and 4 dashes make 36 characters, with the first
    // dash after 8 digits, at index 8.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id, guests->GuestAccountId());
    EXPECT_EQ(Platform::Preferences(Folder.Path).GetString("guest_account_id"),
              id);  // as after a restart

    LoginOk();
    EXPECT_TRUE(User->IsConnected());
    bool saved = false;
    // The value is itself JSON, with double quotes and an apostrophe, and must come back unchanged
    // after being carried inside another message.
    User->SetUserData(CloudKeys::BasePlayerGamestate, R"({"Nick":"a'b"})", [&] { saved = true; },
                      {});
    ASSERT_TRUE(Await([&] { return saved; }));
    LoginOk();  // a reconnection logs in again under the same identity
    std::string text;
    User->GetUserData(CloudKeys::BasePlayerGamestate, [&](const std::string& t) { text = t; }, {},
                      {});
    ASSERT_TRUE(Await([&] { return !text.empty(); }));
    EXPECT_EQ(text, R"({"Nick":"a'b"})");
    EXPECT_EQ(CloudKeys::DataholderKey(), "dataholder1.0");
}

TEST_F(CloudAdapters, MissingKeyEndsInHasNotKeyWithoutSignalAndPaymentsAnswerTheBalance) {
    LoginOk();
    bool missing = false;
    // Only the callback for an absent key is given. The empty event list at the end of the test
    // shows that this outcome is not announced as a cloud error.
    User->GetUserData(CloudKeys::BasePlayerGamestate, {}, {}, [&] { missing = true; });
    ASSERT_TRUE(Await([&] { return missing; }));
    // -1 stands for no answer yet, since any real balance, zero included, ends the wait.
    std::int64_t balance = -1;
    User->MakePayments("C0", 100, [&](std::int64_t b) { balance = b; }, {});
    ASSERT_TRUE(Await([&] { return balance >= 0; }));
    // 250 is left after paying 100, so the new account started with 350.
    EXPECT_EQ(balance, 250);
    // Balances past 2^31 - 1 (an operator grant may reach them) arrive whole.
    auto players = Backend.Store->ListPlayers("title-a", 1, 0);
    ASSERT_TRUE(players.Ok() && players.Value().size() == 1);
    ASSERT_TRUE(
        Backend.Service
            ->OperatorGrant("title-a", players.Value()[0].PlayerId, "C0", 3'000'000'000, "big")
            .Ok());
    std::map<std::string, std::int64_t> inventory;
    User->GetUserInventory([&](const std::map<std::string, std::int64_t>& i) { inventory = i; },
                           {});
    ASSERT_TRUE(Await([&] { return !inventory.empty(); }));
    // 250 + 3,000,000,000 = 3,000,000,250, which is above 2,147,483,647 and would be cut short by
    // any 32-bit step on the way. The payment of 50 below then leaves 3,000,000,200.
    EXPECT_EQ(inventory.at("C0"), 3'000'000'250);
    balance = -1;
    User->MakePayments("C0", 50, [&](std::int64_t b) { balance = b; }, {});
    ASSERT_TRUE(Await([&] { return balance >= 0; }));
    EXPECT_EQ(balance, 3'000'000'200);
    EXPECT_TRUE(Events.empty());
}

TEST_F(CloudAdapters, FailedCallsRunTheErrorCallbackBeforeTheSignalButLoginFiresNone) {
    Root->Unbind<Platform::Backend::BackendClient>();
    Server->Stop();
    // Created only after Stop has given the port up, and kept to the end of the test, while the
    // new client tries that same port.
    TestSupport::PortHold down(Port);
    Root->Bind<Platform::Backend::BackendClient>().FromInstance(MakeClient(Port));
    // The adapter resolved by the constructor was made with the earlier client, so a new binding
    // is needed to get one that uses the client bound above.
    Root->Unbind<IUserCloudStorage>();
    Root->Bind<IUserCloudStorage>().To<PlayFabPlayerUserCloudStorage>().AsSingle();
    User = Root->Resolve<IUserCloudStorage>();

    bool loginFailed = false;
    User->Login({}, [&] { loginFailed = true; });
    ASSERT_TRUE(Await([&] { return loginFailed; }));
    EXPECT_TRUE(Events.empty());
    User->SetUserData("k", "v", {}, [&] { Events.push_back("onError"); });
    // Waits for both entries, because the callback comes first and stopping at one entry would
    // compare the list before the signal had been sent.
    ASSERT_TRUE(Await([&] { return Events.size() == 2; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"onError", "cloud error"}));
}

TEST_F(CloudAdapters, ShopItemsInCatalogueOrderWithBonusAndPurchasesRefreshTheInventory) {
    LoginOk();
    std::vector<Modules::Shop::ShopItem> items;
    Title->GetShopItems([&](const std::vector<Modules::Shop::ShopItem>& i) { items = i; }, {});
    ASSERT_TRUE(Await([&] { return !items.empty(); }));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Sku, "gold_pack_0");
    EXPECT_EQ(items[1].Sku, "coins_pack_0");
    // The bonus is ten times the position in the catalogue: 0, 10 and 20 for positions 0, 1 and 2.
    EXPECT_EQ((std::vector<int>{items[0].bonus, items[1].bonus, items[2].bonus}),
              (std::vector<int>{0, 10, 20}));
    // The main currency and amount are the price, the added ones what the buyer receives: 10 C1
    // buys 1000 C0.
    EXPECT_EQ(items[1].mainCurrency, "C1");
    EXPECT_EQ(items[1].mainPrize, 10u);
    EXPECT_EQ(items[1].addCurrency, "C0");
    EXPECT_EQ(items[1].valueAdd, 1000u);
    EXPECT_TRUE(items[2].RealMoney());

    bool bought = false;
    // The flag is set after the entry is added, so once the wait ends the list already holds the
    // success. The inventory signal has to come before it.
    Title->BuyItem(items[1], [&] { Events.push_back("OnSuccess"), bought = true; }, {});
    ASSERT_TRUE(Await([&] { return bought; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"inventory", "OnSuccess"}));

    Events.clear();
    Platform::LogCapture log;
    bool refused = false;
    // A copy of a valid item with nothing but the price changed, so the price alone is the ground
    // for refusal.
    Modules::Shop::ShopItem wrongPrice = items[0];
    wrongPrice.mainPrize = 1;
    Title->BuyItem(wrongPrice, {}, [&] { refused = true; });
    ASSERT_TRUE(Await([&] { return refused; }));
    EXPECT_TRUE(Events.empty());  // no reconnection for a refused purchase
    EXPECT_TRUE(log.Contains("PurchaseItem error: "));
}

TEST_F(CloudAdapters, ANewlyBoundShopVersionIsUsedAtOnceAndTitleDataOmitsAbsentKeys) {
    LoginOk();
    // Title was resolved while "v1" was bound. Had it kept that version, the request below would
    // succeed and the failure flag would never be set.
    BindDataHolder("no-such-catalogue");
    bool failed = false;
    Title->GetShopItems({}, [&] { failed = true; });
    ASSERT_TRUE(Await([&] { return failed; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"cloud error"}));

    std::map<std::string, std::string> data;
    // A separate flag marks the answer, because an empty map would also be a possible reply.
    bool got = false;
    Title->GetTitleData({"dataholder1.0", "absent"}, [&](const auto& d) { data = d, got = true; },
                        {});
    ASSERT_TRUE(Await([&] { return got; }));
    // Two keys were asked for and one is returned: a key the title lacks is left out, not returned
    // with an empty text.
    EXPECT_EQ(data.size(), 1u);
    EXPECT_EQ(data.count("absent"), 0u);
}

TEST_F(CloudAdapters, TitleDataAnsweredWithoutADataMapIsAFailure) {
    // A server that logs anyone in and answers title data with an empty object.
    httplib::Server fake;
    fake.Post("/v1/LoginWithCustomId", [](const httplib::Request&, httplib::Response& res) {
        // Built with the protocol's own serializer, so the login reply has the form the client
        // reads and the test gets as far as the title data.
        res.set_content(
            Protocol::Backend::ToJson(Protocol::Backend::LoginResponse{std::string(64, 'a'), "1"})
                .dump(),
            "application/json");
    });
    fake.Post("/v1/GetTitleData", [](const httplib::Request&, httplib::Response& res) {
        // The reply is a successful one with well-formed JSON, so only the absent data map can
        // make the call fail.
        res.set_content("{}", "application/json");
    });
    fake.set_keep_alive_timeout(1);  // stop waits for idle kept connections
    const int port = fake.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Listening blocks until the server is stopped, so it needs its own thread. The port check
    // above comes first, while there is no thread yet to join.
    std::thread serving([&] { fake.listen_after_bind(); });
    while (!fake.is_running())
        std::this_thread::yield();
    Root->Unbind<Platform::Backend::BackendClient>();
    Root->Bind<Platform::Backend::BackendClient>().FromInstance(MakeClient(port));
    Root->Unbind<IUserCloudStorage>();
    Root->Bind<IUserCloudStorage>().To<PlayFabPlayerUserCloudStorage>().AsSingle();
    Root->Unbind<ITitleCloudStorage>();
    Root->Bind<ITitleCloudStorage>().To<PlayFabPlayerTitleCloudStorage>().AsSingle();
    User = Root->Resolve<IUserCloudStorage>();
    Title = Root->Resolve<ITitleCloudStorage>();

    LoginOk();
    bool succeeded = false;
    Title->GetTitleData(
        {"dataholder1.0"}, [&](const auto&) { succeeded = true; },
        [&] { Events.push_back("onError"); });
    // Use EXPECT, not ASSERT, while the thread is running: an early return would skip the join
    // below, and destroying a joinable std::thread ends the program.
    EXPECT_TRUE(Await([&] { return Events.size() == 2; }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(Events, (std::vector<std::string>{"onError", "cloud error"}));
    Root->Unbind<Platform::Backend::BackendClient>();  // closes its kept connection
    // The adapters and their bindings go as well, so that they no longer keep the client alive
    // when the server stops.
    User.reset();
    Title.reset();
    Root->Unbind<IUserCloudStorage>();
    Root->Unbind<ITitleCloudStorage>();
    // Stopping makes the listening call return, which lets the join finish; in the reverse order
    // the join would wait forever.
    fake.stop();
    serving.join();
}

TEST(CatalogueToShopItems, ItemWithoutPriceOrGrantIsLeftOutAndBonusKeepsCataloguePositions) {
    Platform::LogCapture log;
    // The third field of a row holds the prices and the fourth the grants, so "broken" is the row
    // without a price.
    std::vector<Protocol::Backend::CatalogItem> catalog = {
        {"a", "A", {{"C0", 5}}, {{"C1", 1}}, true},
        {"broken", "B", {}, {{"C1", 1}}, true},
        {"c", "C", {{"RM", 99}, {"C1", 3}}, {{"C0", 10}}, false},
    };
    auto items = PlayFabPlayerTitleCloudStorage::ToShopItems(catalog);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Sku, "c");
    // "c" is second in the result but at position 2 in the catalogue, hence 20; counting after the
    // skip would give 10.
    EXPECT_EQ(items[1].bonus, 20);
    // With both an RM and a C1 price, RM becomes the main one.
    EXPECT_EQ(items[1].mainCurrency, "RM");
    EXPECT_FALSE(items[1].Comsumable);
    EXPECT_TRUE(log.Contains("broken"));
}

TEST(LocalSaveHelper, FreshInstallationHasNoCopyAndTheLastSaveWins) {
    BackendTest::TempDir folder;
    Platform::Log::SetStderr(false);
    // The store is static and outlives the test, so it is set to null at the end, as the temporary
    // folder goes away. The stderr switch is likewise put back.
    Utils::LocalSaveHelper::SetStore(std::make_shared<Platform::Preferences>(folder.Path));
    EXPECT_FALSE(Utils::LocalSaveHelper::GetShouldLoadLocal());
    EXPECT_EQ(Utils::LocalSaveHelper::LoadLocal(), "");
    Utils::LocalSaveHelper::SaveLocal("first");
    Utils::LocalSaveHelper::SaveLocal("second");
    Utils::LocalSaveHelper::SetShouldLoadLocal(true);
    EXPECT_EQ(Utils::LocalSaveHelper::LoadLocal(), "second");
    // A second Preferences object over the same folder shows that the flag was written to disk and
    // is not just held in memory.
    EXPECT_TRUE(Platform::Preferences(folder.Path).GetBool("should_local_data"));
    Utils::LocalSaveHelper::SetStore(nullptr);
    Platform::Log::SetStderr(true);
}
