// Whole clients in one room: what each one's message feed and radar show of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/gameplay/CircleEndRaceController.h"
#include "game/gameplay/hud/AddToRadarController.h"
#include "game/gameplay/hud/GameplayChatManager.h"
#include "game/gameplay/hud/GameplayChatMessageController.h"
#include "game/gameplay/hud/RadarModel.h"
#include "game/rooms/GameEventCode.h"
#include "game/support/LiveRoom.h"
#include "game/util/EventStream.h"
#include "game/util/RoomClientAccess.h"
#include "game/util/ServerEventHelper.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/render/TextMarkup.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Text.h"

using TestSupport::LiveClient;
using TestSupport::LiveRoom;

namespace {

class Hud : public ::testing::Test {
protected:
    // A failed entry is reported with EXPECT because the fatal ASSERT macros cannot be used in a
    // function that returns a value; the test goes on with the client as it is.
    LiveClient& InMatch(const std::string& profile) {
        LiveClient& client = room.Add(profile);
        EXPECT_TRUE(room.PlayToMatch(client)) << profile;
        return client;
    }
    static std::string Nick(LiveClient& client) {
        return client.RoomClient->LocalPlayer()->NickName;
    }
    // The feed's lines as a player reads them, newest first.
    static std::vector<std::string> Feed(LiveClient& client) {
        // An empty result means either that no message is on show or that the client has no feed
        // at all. Markup is stripped, so callers compare with plain sentences.
        std::vector<std::string> lines;
        auto* chat =
            client.Engine
                .FindObjectOfType<CoreEngine::Scripts::GameplayChat::GameplayChatManager>();
        if (!chat)
            return lines;
        for (const auto& child : chat->GetGameObject().Children())
            if (auto* message = child->GetComponent<
                                CoreEngine::Scripts::GameplayChat::GameplayChatMessageController>();
                message && !child->IsDestroying())
                lines.push_back(Platform::TextMarkup::Strip(message->Label()->Value));
        return lines;
    }
    static bool Shows(LiveClient& client, const std::string& line) {
        const auto lines = Feed(client);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // An event as the game's components send it, from this client.
    static void Send(LiveClient& from, std::uint8_t code, int actor, int to = -1) {
        // SendEvent takes no client, so this scope decides whose room client sends. It has to stay
        // alive until the call at the end.
        CoreEngine::Scripts::Utils::RoomClientAccess::Scope scope(from.RoomClient);
        CoreEngine::Scripts::Utils::EventStream stream;
        // The order of the payload matters: a new point carries its position before the actor
        // number, the other events the number alone. A negative target picks the overload without
        // a receiver.
        if (code == Game::Scripts::GameEventCode::GenerateNewPoint)
            stream.Append(Platform::Vec3{1.f, 2.f, 0.f});
        stream.Append(static_cast<std::int32_t>(actor));
        if (to < 0)
            CoreEngine::Scripts::Utils::ServerEventHelper::SendEvent(code, stream);
        else
            CoreEngine::Scripts::Utils::ServerEventHelper::SendEvent(code, stream, to);
    }
    static int Actor(LiveClient& client) { return client.RoomClient->LocalPlayer()->ActorNumber; }

    LiveRoom room;
};

TEST_F(Hud, TheFeedTellsOfJoinsCrashesFinishesAndLeavesByNickname) {
    LiveClient& a = InMatch("a");
    LiveClient& b = InMatch("b");
    const std::string bob = Nick(b);
    ASSERT_TRUE(room.Until([&] { return Shows(a, bob + " joined"); }));

    // A death announced twice before the revival is told once; after it, again.
    using Game::Scripts::GameEventCode;
    Send(b, GameEventCode::CarDestroy, Actor(b));
    Send(b, GameEventCode::CarDestroy, Actor(b));
    // A fixed wait, not Until: waiting for a count of 1 would stop at the first line and miss a
    // wrong second one arriving later.
    room.StepFor(0.5f);
    auto crashes = [&] {
        const auto lines = Feed(a);
        return std::count(lines.begin(), lines.end(), bob + " crashed out");
    };
    EXPECT_EQ(crashes(), 1);
    Send(b, GameEventCode::CarAlife, Actor(b));
    Send(b, GameEventCode::CarDestroy, Actor(b));
    // A count of 2 needs the first crash line still on show, so the revival and second crash must
    // arrive within that line's 5 s.
    ASSERT_TRUE(room.Until([&] { return crashes() == 2; }));

    // b's win reaches a as a new end point in b's name; on b it is told by the win itself.
    Send(b, GameEventCode::GenerateNewPoint, Actor(b));
    ASSERT_TRUE(room.Until([&] { return Shows(a, bob + " reached the finish"); }));
    auto* point = a.Engine.FindObjectOfType<Game::Scripts::CircleEndRaceController>();
    ASSERT_NE(point, nullptr);
    // Here the finish is a real one: a's car is put on the point, where b's was an event sent by
    // hand. The waits then look for it in a's own feed and in b's.
    a.Engine.FindWithTag("Player")->GetTransform().SetPosition(point->GetTransform().Position());
    ASSERT_TRUE(room.Until([&] { return Shows(a, Nick(a) + " reached the finish"); }));
    ASSERT_TRUE(room.Until([&] { return Shows(b, Nick(a) + " reached the finish"); }));

    // A newcomer is told where the point is in its own name: that is nobody's finish.
    LiveClient& c = InMatch("c");
    // Proving that a line is absent needs time for it to arrive, so the room runs on for a second
    // before the feed is read.
    room.StepFor(1.f);
    for (const std::string& line : Feed(c))
        EXPECT_EQ(line.find("reached the finish"), std::string::npos) << line;

    b.RoomClient->LeaveRoom();
    // Both feeds must show the line at the same moment, so c has to have learnt b's nickname
    // although b joined before it.
    ASSERT_TRUE(room.Until([&] { return Shows(a, bob + " left") && Shows(c, bob + " left"); }));
    // Messages go after 5 s.
    room.StepFor(5.5f);
    EXPECT_TRUE(Feed(a).empty());
}

TEST_F(Hud, EveryCarAndTheEndPointAreOnTheRadar) {
    LiveClient& a = InMatch("a");
    LiveClient& b = InMatch("b");
    // Each client has its own Game scene and container, so this reads the radar as that client
    // sees it.
    auto model = [](LiveClient& client) {
        return client.Engine.Scenes()
            .GetSceneByName("Game")
            ->Container()
            ->Resolve<CoreEngine::Scripts::Radar::RadarModel>();
    };
    ASSERT_TRUE(room.Until([&] { return model(a)->Objects().size() == 3; }));  // two cars, a point
    int forced = 0;
    for (const auto& entry : model(a)->Objects())
        forced += entry.Item->ForceShow ? 1 : 0;
    // Exactly one of the three entries may be forced to show beyond the radar's reach; the other
    // two hide when far.
    EXPECT_EQ(forced, 1);
    b.RoomClient->LeaveRoom();
    // The departure has to reach a over the room, which drops b's entry and keeps the other two.
    ASSERT_TRUE(room.Until([&] { return model(a)->Objects().size() == 2; }));
}

}  // namespace
