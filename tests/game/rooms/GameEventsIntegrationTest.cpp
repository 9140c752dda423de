// The game's events and shared properties over a real room: who may send what, and how the
// payloads' types are kept apart.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/rooms/GameEventCode.h"
#include "game/rooms/PlayerTeamManager.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/util/PlayerCustomPropertiesUtils.h"
#include "game/util/RoomClientAccess.h"
#include "game/util/RoomCustomPropertiesUtils.h"
#include "game/util/ServerEventHelper.h"
#include "platform/di/DiContainer.h"
#include "tests/services/rooms/RoomTestSupport.h"

namespace {

using namespace RoomTests;
using CoreEngine::Scripts::Modules::GameTeam::PlayerTeamManager;
using CoreEngine::Scripts::Modules::GameTeam::TeamEnum;
using CoreEngine::Scripts::Utils::EventStream;
using CoreEngine::Scripts::Utils::PlayerCustomPropertiesUtils;
using CoreEngine::Scripts::Utils::RoomClientAccess;
using CoreEngine::Scripts::Utils::RoomCustomPropertiesUtils;
using CoreEngine::Scripts::Utils::ServerEventHelper;
using Game::Scripts::ServerCallbackService;

// Wraps a client in a shared_ptr with a deleter that does nothing, for interfaces that want shared
// ownership. The TestClient stays the owner and must outlive every copy of the pointer.
std::shared_ptr<RoomClient> Unowned(RoomClient& client) {
    return std::shared_ptr<RoomClient>(&client, [](RoomClient*) {});
}

// Two clients share a real room on a local server. The dispatcher under test runs on the master's
// client, and whatever it announces is written to calls as text, so a test compares plain strings.
class GameEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::SetStderr(false);
        Services::Rooms::RoomServerConfig config;
        config.ListenHost = "127.0.0.1";
        server = std::make_unique<Services::Rooms::RoomServer>(config);
        ASSERT_TRUE(server->Start().Ok());
        // Join returns once the client is in the room, so the order of these two lines fixes the
        // actor numbers and makes the first client the master. The tests use 1 and 2 as sender
        // numbers.
        Join(master, "master");  // actor 1
        Join(other, "other");    // actor 2
        // The master learns of the second player through a message of its own, which may arrive
        // after the other client is already inside.
        ASSERT_TRUE(Until([&] { return master.Client.Players().size() == 2; }));
        container = Platform::DiContainer::CreateRoot();
        container->Bind<RoomClient>().FromInstance(Unowned(master.Client));
        // The service needs its room client injected before Initialize runs.
        service.Inject(*container);
        service.Initialize();
        // The subscriptions are kept in members because a listener stays registered only as long
        // as its handle.
        destroyed = service.OnCarDestroy.Add([this](int actor) { Log("destroy", actor); });
        alife = service.OnCarAlife.Add([this](int actor) { Log("alife", actor); });
        clean = service.OnCleanSpawnObject.Add([this](int id) { Log("clean", id); });
        // Keeps just the whole part of x, so the point (4, 2, 0) for actor 5 is logged as "point 4
        // 5".
        point = service.OnGenerateNewPoint.Add([this](Platform::Vec3 at, int actor) {
            Log("point " + std::to_string(static_cast<int>(at.x)), actor);
        });
    }
    void TearDown() override { Platform::Log::SetStderr(true); }

    // Both clients ask for the same room with four places: the first call creates it and the
    // second finds it. Joining waits for "connected", since a room can be requested only after the
    // connection is up.
    void Join(TestClient& client, const std::string&) {
        RoomClientSettings settings;
        settings.Address = server->Address().ToString();
        ASSERT_TRUE(client.Client.ConnectUsingSettings(settings, "1"));
        ASSERT_TRUE(Until([&] { return client.Has("connected"); }));
        ASSERT_TRUE(client.Client.JoinOrCreateRoom("room_1_0", {4}));
        ASSERT_TRUE(Until([&] { return client.Client.InRoom(); }));
    }
    // Services both clients on every turn, because what one of them waits for may depend on
    // messages the other has yet to handle.
    bool Until(const std::function<bool()>& done) {
        return WaitUntil(done, [this] {
            master.Client.Service();
            other.Client.Service();
        });
    }
    void Log(const std::string& what, int value) {
        calls.push_back(what + " " + std::to_string(value));
    }
    static Value Array(std::initializer_list<Value> values) { return Value(ValueArray(values)); }

    // Members are destroyed in reverse order: the service and the container go before the clients
    // they borrow, and the server goes last.
    std::unique_ptr<Services::Rooms::RoomServer> server;
    TestClient master{"master"};
    TestClient other{"other"};
    std::shared_ptr<Platform::DiContainer> container;
    ServerCallbackService service;
    Platform::Subscription destroyed, alife, clean, point;
    std::vector<std::string> calls;
};

TEST_F(GameEvents, EachEventIsAcceptedOnlyFromTheClientEntitledToSendIt) {
    const Value at = Value(Float3{4, 2, 0});
    auto car = master.Client.Instantiate("Prefabs/Pickup", {}, {});  // owned by actor 1
    ASSERT_TRUE(car.Ok());
    const int mine = car.Value().ViewId;
    // An empty Calls means that the event must be dropped without telling any listener.
    struct Case {
        std::uint8_t Code;
        Value Content;
        int Sender;
        std::vector<std::string> Calls;
    };
    // For codes 1 and 2 the sender must be the actor named in the array. Code 0 with an array is
    // also taken from the master, actor 1, and code 4 only from the owner of the object with that
    // view id. Content of the wrong type, length or order is dropped.
    const Case cases[] = {
        {3, Array({std::int32_t{7}}), 7, {}},
        {5, Array({std::int32_t{7}}), 7, {}},
        {200, Array({std::int32_t{7}}), 7, {}},
        {0, Value(std::uint8_t{1}), 1, {}},  // SetTeam: not for this dispatcher
        {1, Array({std::int32_t{7}}), 7, {"destroy 7"}},
        {1, Array({std::int32_t{7}}), 3, {}},
        {2, Array({std::int32_t{5}}), 5, {"alife 5"}},
        {2, Array({std::int32_t{5}}), 1, {}},         // not even the master announces another's car
        {1, Array({Value(std::uint8_t{7})}), 7, {}},  // a byte is not a 32-bit integer
        {1, Array({}), 7, {}},
        {0, Array({at, std::int32_t{5}}), 5, {"point 4 5"}},
        {0, Array({at, std::int32_t{5}}), 1, {"point 4 5"}},  // the master, to a newcomer
        {0, Array({at, std::int32_t{5}}), 3, {}},
        {0, Array({std::int32_t{5}, at}), 5, {}},  // the elements in the wrong order
        {4, Array({std::int32_t{mine}}), 1, {"clean " + std::to_string(mine)}},
        {4, Array({std::int32_t{mine}}), 2, {}},
        {4, Array({std::int32_t{123}}), 1, {}},  // no such object
    };
    for (const Case& c : cases) {
        calls.clear();
        // Called directly, without the network, so the sender can be any number: actors 3, 5 and 7
        // are not in the room.
        service.OnEvent(c.Code, c.Content, c.Sender);
        EXPECT_EQ(calls, c.Calls) << int(c.Code) << " " << c.Content.ToString() << " from "
                                  << c.Sender;
    }
}

TEST_F(GameEvents, AnEventSentThroughTheHelperArrivesAsItsArrayAndNotAtItsSender) {
    // The helper's static functions send through the client of the current scope, so the scope has
    // to live until both events are sent.
    RoomClientAccess::Scope scope(Unowned(master.Client));
    EventStream stream;
    stream.Append(std::int32_t{7});
    ASSERT_TRUE(ServerEventHelper::SendEvent(Game::Scripts::GameEventCode::CarDestroy, stream));
    stream = EventStream();
    // Elements arrive in the order they are appended, and the receiver checks that order: the
    // point first, then the actor.
    stream.Append(Platform::Vec3(1.5f, -2.f, 0.f)).Append(std::int32_t{2});
    ASSERT_TRUE(ServerEventHelper::SendEvent(Game::Scripts::GameEventCode::GenerateNewPoint, stream,
                                             other.Actor()));
    ASSERT_TRUE(Until([&] { return other.Events.size() == 2; }));
    // Recorded as code, sender and content: "1 from 1: [7]" is code 1 from actor 1 with one
    // element.
    EXPECT_EQ(other.Events[0], "1 from 1: [7]");
    EXPECT_EQ(other.Events[1], "0 from 1: [(1.5,-2,0), 2]");
    EXPECT_TRUE(master.Events.empty());
}

TEST_F(GameEvents, TheTeamListenerTakesOnlyAByteFromTheMaster) {
    PlayerTeamManager team;
    // A second container holds the other client, so the listener runs as actor 2 and the master is
    // somebody else.
    auto otherContainer = Platform::DiContainer::CreateRoot();
    otherContainer->Bind<RoomClient>().FromInstance(Unowned(other.Client));
    team.Inject(*otherContainer);
    int notified = 0;
    auto onTeam = team.Team.OnValueChange([&] { ++notified; });
    // Each of these two breaks one condition: the first has the right content from the wrong
    // sender, the second the right sender with an array. Code 0 is shared with the new-point
    // event, so the content's type is what tells them apart.
    team.OnEvent(0, Value(std::uint8_t{1}), 2);  // from itself, not the master
    team.OnEvent(0, Array({std::int32_t{1}}), 1);
    EXPECT_EQ(team.Team.Value(), TeamEnum::None);
    team.OnEvent(0, Value(std::uint8_t{1}), 1);
    // Setting the same team again does not notify, hence one notification for two accepted events.
    team.OnEvent(0, Value(std::uint8_t{1}), 1);
    EXPECT_EQ(team.Team.Value(), TeamEnum::Red);
    EXPECT_EQ(notified, 1);
    team.Dispose();
}

TEST_F(GameEvents, PropertiesOfAnotherTypeOrOutsideARoomReadAsAbsent) {
    TestClient outside;
    {
        // The inner block ends this scope before the master's begins. Outside a room a read gives
        // the caller's default and a write reports false.
        RoomClientAccess::Scope scope(Unowned(outside.Client));
        EXPECT_EQ(RoomCustomPropertiesUtils::GetValue<std::int32_t>("RT", 0), 0);
        EXPECT_FALSE(RoomCustomPropertiesUtils::SetValue("RT", std::int32_t{1}));
    }
    RoomClientAccess::Scope scope(Unowned(master.Client));
    // "RT" deliberately holds text, so reading it as an integer must fall back to -1, while "BT"
    // reads as 3. Nothing is converted between types, and the fallback is the same as for a
    // missing key. No wait follows the writes, so they must be visible here at once.
    ASSERT_TRUE(RoomCustomPropertiesUtils::SetValue("RT", "two"));
    ASSERT_TRUE(RoomCustomPropertiesUtils::SetValue("BT", std::int32_t{3}));
    EXPECT_EQ(RoomCustomPropertiesUtils::GetValue<std::int32_t>("RT", -1), -1);
    EXPECT_EQ(RoomCustomPropertiesUtils::GetValue<std::int32_t>("BT", -1), 3);
    EXPECT_EQ(RoomCustomPropertiesUtils::GetValue<std::string>("BT", "none"), "none");

    const RoomPlayer* self = master.Client.LocalPlayer();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(PlayerCustomPropertiesUtils::GetValue<std::string>(self, "T", ""), "");
    ASSERT_TRUE(PlayerCustomPropertiesUtils::SetValue(*self, "T", std::int32_t{2}));
    EXPECT_EQ(PlayerCustomPropertiesUtils::GetValue<std::string>(master.Client.LocalPlayer(), "T",
                                                                 "absent"),
              "absent");
    // A null player is a valid argument and reads like a player without the property.
    EXPECT_EQ(PlayerCustomPropertiesUtils::GetValue<std::string>(nullptr, "T", "absent"), "absent");
}

}  // namespace
