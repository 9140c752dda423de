/*
 * Runs saves, payments and inventory reads against an HTTP backend in the same process, through
 * the real client. The fixture starts the server, binds a configuration that leads to it, and can
 * stop and restart it on the same port to play an outage. Requests finish while the engine is
 * stepped, so the tests wait with Await instead of checking at once. Login comes first in both
 * tests. What was saved is read straight from the backend's store and compared as text.
 */
#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/CloudKeys.h"
#include "game/cloud/GuestAccountManager.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/CurrencyModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/player/configs/CloudConnectionConfig.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/support/AppTest.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"
#include "platform/backend/BackendClient.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendTestSupport.h"
#include "services/backend/SessionTickets.h"
#include "support/PortHold.h"
#include "support/PumpUntil.h"

using namespace CoreEngine::Scripts;
using Modules::BasePlayerGamestate::PlayerGamestate;
using Signals::CloudSignal;

namespace {

// The player commands against a real backend, through the real adapters.
class PlayerBackend : public TestSupport::AppTest {
protected:
    PlayerBackend() {
        // Port 0 lets the system choose a free port. This has to come first, because the client's
        // base URL below is built from the port that was actually bound.
        StartServer(0);
        Prefs = std::make_shared<Platform::Preferences>(Folder.Path);
        Root->Bind<Platform::Preferences>().FromInstance(Prefs);
        // The helper keeps its store statically, outside the fixture, so the destructor has to
        // take it back or later tests would still use this folder.
        Utils::LocalSaveHelper::SetStore(Prefs);
        auto statics = std::make_shared<Configs::StaticDataHolder>();
        auto cloud = std::make_shared<Configs::CloudConnectionConfig>();
        // Has to match the title under which Stored looks up the player.
        cloud->PlayFabId = "title-a";
        statics->_list.push_back(cloud);
        Root->Unbind<Configs::StaticDataHolder>();  // the test backend's title
        Root->Bind<Configs::StaticDataHolder>().FromInstance(statics);
        auto holder = std::make_shared<Configs::DataHolder>();
        auto connection = std::make_shared<Configs::ConnectionConfig>();
        // A short delay keeps the wait for a non-urgent save brief.
        connection->DelaySendPlayerGamestate = 0.5f;
        holder->_list.push_back(connection);
        Root->Bind<Configs::DataHolder>().FromInstance(holder);
        State = std::make_shared<PlayerGamestate>();
        State->AttributesLevel = {0, 1, 2, 3};
        State->SkinBlock = {false, true, true};
        Root->Bind<PlayerGamestate>().FromInstance(State);

        Platform::Backend::BackendClientOptions options;
        options.BaseUrl = "http://127.0.0.1:" + std::to_string(Port);
        options.ConnectTimeoutSeconds = 1;
        Root->Bind<Platform::Backend::BackendClient>().FromInstance(
            std::make_shared<Platform::Backend::BackendClient>(options, Engine.Queue()));
        // Resolved after the configuration and the client have been bound, in case making the
        // model draws on them.
        Model = Root->Resolve<Models::SendPlayerGamestateModel>();
    }
    ~PlayerBackend() override {
        // The pointer is null if a test ends while the server is stopped.
        if (Server)
            Server->Stop();
        Utils::LocalSaveHelper::SetStore(nullptr);
    }
    void StartServer(int port) {
        // Gives up the held port before binding, since the new server needs the same one after an
        // outage.
        Down.reset();
        Services::Backend::BackendHttpServerOptions options;
        options.KeepAliveTimeoutSeconds = 1;
        Server = std::make_unique<Services::Backend::BackendHttpServer>(*Backend.Service, options);
        Port = Server->Bind("127.0.0.1", port).Value();
        Server->Start();
    }
    void StopServer() {
        Server->Stop();
        // The server has to be gone before Down can take its port. Holding it keeps other programs
        // off, so that the restart finds it free.
        Server.reset();
        Down = std::make_unique<TestSupport::PortHold>(Port);
    }
    bool Await(const std::function<bool()>& done) {
        return TestSupport::PumpUntil(Engine, done, 10.0, 0.01f);
    }
    /// The document the backend holds for this device's player.
    std::string Stored() {
        const std::string id =
            Root->Resolve<Modules::GuestAccount::GuestAccountManager>()->GuestAccountId();
        // The store knows the player by a hash of the guest id, so the id has to be hashed the
        // same way before the lookup.
        auto player =
            Backend.Store
                ->FindPlayer("title-a", Services::Backend::SessionTickets::CustomIdHash(id))
                .Value();
        // No player yet, or no saved document below, gives an empty string rather than a failure.
        if (!player)
            return {};
        auto data = Backend.Store->UserData(player->PlayerId,
                                            {Modules::Cloud::CloudKeys::BasePlayerGamestate});
        const auto& values = data.Value();
        auto found = values.find(Modules::Cloud::CloudKeys::BasePlayerGamestate);
        return found == values.end() ? std::string() : found->second;
    }
    void Login() {
        bool loggedIn = false;
        // No error callback is passed; a failed login shows as the wait running out.
        Root->Resolve<Modules::Cloud::IUserCloudStorage>()->Login([&] { loggedIn = true; }, {});
        ASSERT_TRUE(Await([&] { return loggedIn; }));
    }
    // Both marks must be down: the model's pending upload and the local copy that still waits to
    // be used. One alone would not show that a save is finished.
    bool Clean() const {
        return !Model->ShouldSendPlayerGamestate && !Utils::LocalSaveHelper::GetShouldLoadLocal();
    }

    BackendTest::ServiceFixture Backend;
    BackendTest::TempDir Folder;
    std::unique_ptr<Services::Backend::BackendHttpServer> Server;
    std::unique_ptr<TestSupport::PortHold> Down;  // while the server is stopped
    int Port = 0;
    std::shared_ptr<Platform::Preferences> Prefs;
    std::shared_ptr<PlayerGamestate> State;
    std::shared_ptr<Models::SendPlayerGamestateModel> Model;
};

}  // namespace

TEST_F(PlayerBackend, ASaveReachesTheBackendAsTheExactDocumentAlsoAfterAnOutage) {
    Login();
    // The quotes and the apostrophe check that the text survives escaping on its way to the
    // backend and back.
    State->Nick.SetValue(std::string("O'Neil \"the\" fast"));
    State->Xp.SetValue(123.5f);
    Bus->Fire(CloudSignal::SendPlayerGamestateSignal(true));
    ASSERT_TRUE(Await([&] { return Clean(); }));
    EXPECT_EQ(Stored(), Utils::SerializeHelper::ToString(*State));

    StopServer();
    State->Xp.SetValue(200.f);
    State->SkinBlock[1] = false;
    Bus->Fire(CloudSignal::SendPlayerGamestateSignal(false));
    const std::string saved = Utils::SerializeHelper::ToString(*State);
    // The local copy must be there as soon as the signal has been handled, before any upload could
    // succeed.
    EXPECT_EQ(Utils::LocalSaveHelper::LoadLocal(), saved);
    StepFor(2.f, 0.05f);  // the upload and a few retries fail meanwhile
    // Waits until no request is under way, so that the next check does not depend on an answer
    // still to come.
    ASSERT_TRUE(Await(
        [&] { return Root->Resolve<Platform::Backend::BackendClient>()->Outstanding() == 0; }));
    EXPECT_FALSE(Clean());

    // The same port again, because the client keeps the base URL it was given at the start.
    StartServer(Port);
    // No new signal is fired, so the save has to go out through the game's own retries.
    ASSERT_TRUE(Await([&] { return Clean(); }));
    EXPECT_EQ(Stored(), saved);
}

TEST_F(PlayerBackend, AFailedPaymentOrInventoryReadFiresTheCloudErrorTwiceAndCompletesNothing) {
    Login();
    int errors = 0;
    Platform::Subscription onError =
        Bus->Subscribe<CloudSignal::CloudCommunicationErrorSignal>([&] { ++errors; });
    bool completed = false;
    auto currency = Root->Resolve<Models::CurrencyModel>();
    Bus->Fire(CloudSignal::GetPlayerInventorySignal{});
    // Waits for the balances the test backend gives this player, 350 coins and 20 gold. The
    // payment below needs them: 100 is covered, so it is sent instead of ending as a shortage.
    ASSERT_TRUE(Await([&] { return currency->Coins.Value() == 350; }));
    EXPECT_EQ(currency->Gold.Value(), 20);

    StopServer();
    Bus->Fire(CloudSignal::MakeCoinsPaymentsSignal(100, [&] { completed = true; }));
    // One failed request gives two error signals, so the count goes to 2 for the payment and to 4
    // after the inventory read.
    ASSERT_TRUE(Await([&] { return errors == 2; }));
    Bus->Fire(CloudSignal::GetPlayerInventorySignal{});
    ASSERT_TRUE(Await([&] { return errors == 4; }));
    // Runs on for a while, so that a late extra error or completion would still be noticed.
    StepFor(0.5f);
    EXPECT_EQ(errors, 4);
    EXPECT_FALSE(completed);
    // Neither failure may change the coins: no 100 deducted, no balance reset.
    EXPECT_EQ(currency->Coins.Value(), 350);
}
