/*
 * Runs an analytics client against an HTTP backend on the loopback address and checks what the
 * backend stores, what the client still holds and what the local file contains. The fixture owns
 * the store, a temporary folder, the server and the backend client, and Await steps engine frames
 * so that answers can come in. StopServer and StartServer take the server away and bring it back
 * on the same port, so one test can follow events through an outage.
 */
#include "platform/analytics/AnalyticsClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/backend/BackendClient.h"
#include "services/backend/BackendHttpServer.h"
#include "services/backend/BackendTestSupport.h"
#include "support/EngineTest.h"
#include "support/PortHold.h"
#include "support/PumpUntil.h"

namespace Platform::Analytics {
namespace {

class AnalyticsBackend : public TestSupport::EngineTest {
protected:
    AnalyticsBackend() {
        // Port 0 lets the system choose a free port. StartServer saves the choice in Port, so it
        // has to run before BaseUrl is put together.
        StartServer(0);
        Backend::BackendClientOptions options;
        options.BaseUrl = "http://127.0.0.1:" + std::to_string(Port);
        options.ConnectTimeoutSeconds = 1;
        Client = std::make_shared<Backend::BackendClient>(options, Engine.Queue());
        Client->SetTitleId("title-a");
        Def.Folder = Folder.Path;
        Def.BatchSize = 2;
        Def.SendSeconds = 0.5f;
    }
    ~AnalyticsBackend() override {
        // Null when a failed assertion ends a test between StopServer and StartServer.
        if (Server)
            Server->Stop();
    }
    void StartServer(int port) {
        // On a restart this still refers to the port that Bind needs, so it goes first.
        Down.reset();
        Services::Backend::BackendHttpServerOptions options;
        options.KeepAliveTimeoutSeconds = 1;
        Server = std::make_unique<Services::Backend::BackendHttpServer>(*Store.Service, options);
        Port = Server->Bind("127.0.0.1", port).Value();
        Server->Start();
    }
    void StopServer() {
        Server->Stop();
        Server.reset();
        Down = std::make_unique<TestSupport::PortHold>(Port);
    }
    /// Steps frames until `done` holds, giving the network real time; false after 10 s.
    bool Await(const std::function<bool()>& done) {
        return TestSupport::PumpUntil(Engine, done, 10.0, 0.01f);
    }
    std::int64_t Stored() { return Store.Store->CountEvents("title-a").Value(); }
    std::size_t FileLines() const {
        std::ifstream in(Folder.Path / "analytics.jsonl");
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    }

    BackendTest::ServiceFixture Store;
    BackendTest::TempDir Folder;
    std::unique_ptr<Services::Backend::BackendHttpServer> Server;
    std::unique_ptr<TestSupport::PortHold> Down;  // while the server is stopped
    int Port = 0;
    std::shared_ptr<Backend::BackendClient> Client;
    AnalyticsDef Def;
};

TEST_F(AnalyticsBackend, EventsReachTheBackendInBatchesAndLosingItLosesNoEvent) {
    auto analytics = AnalyticsClient::Create(Engine, Client, Def);
    // No login exists yet, so this event has to wait in the client. It is the fifth stored event
    // below: 1 + 4 = 5.
    analytics->Record("before login", {{"body", "kept"}});
    bool loggedIn = false;
    Client->LoginWithCustomId("analytics-device", true, [&](const auto&) { loggedIn = true; }, {});
    ASSERT_TRUE(Await([&] { return loggedIn; }));
    for (int i = 0; i < 4; ++i)
        analytics->Record("event", {{"body", std::to_string(i)}});
    ASSERT_TRUE(Await([&] { return Stored() == 5 && analytics->Waiting() == 0; }));

    StopServer();
    for (int i = 0; i < 3; ++i)
        analytics->Record("while down", {{"body", std::to_string(i)}});
    // Let requests in flight finish first, so the two seconds that follow cover about four send
    // intervals of 0.5 s.
    ASSERT_TRUE(Await([&] { return Client->Outstanding() == 0; }));
    StepFor(2.f);  // several sends fail meanwhile
    EXPECT_EQ(analytics->Waiting(), 3u);
    // The file grows without the backend too: 5 lines from before the outage and 3 from during it.
    EXPECT_EQ(FileLines(), 8u);

    // The client's BaseUrl was fixed in the constructor, so the server must return on the same
    // port.
    StartServer(Port);
    ASSERT_TRUE(Await([&] { return Stored() == 8 && analytics->Waiting() == 0; }));
    EXPECT_EQ(FileLines(), 8u);
}

TEST_F(AnalyticsBackend, ABatchWithAnEventOverTheBackendsSizeLimitIsDroppedNotSentForEver) {
    // With one event per batch, the refused event cannot take its neighbour down with it.
    Def.BatchSize = 1;
    auto analytics = AnalyticsClient::Create(Engine, Client, Def);
    bool loggedIn = false;
    Client->LoginWithCustomId("analytics-device", true, [&](const auto&) { loggedIn = true; }, {});
    ASSERT_TRUE(Await([&] { return loggedIn; }));
    analytics->Record("huge", {{"body", std::string(9000, 'x')}});
    analytics->Record("after", {{"body", "small"}});
    ASSERT_TRUE(Await([&] { return analytics->Waiting() == 0; }));
    // Only "after" arrives; "huge" left the waiting events by being dropped.
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(FileLines(), 2u);  // the file keeps both
}

}  // namespace
}  // namespace Platform::Analytics
