// The race over a link of 100 ms round trip, 20 ms of jitter and 5% loss each way: pickups are
// credited once, and every client agrees on the end point after each win.
#include <gtest/gtest.h>

#include <chrono>

#include "game/gameplay/AddXpTrigger.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/LiveRoom.h"
#include "platform/core/Scene.h"
#include "platform/rooms/NetworkView.h"

using namespace Game::Scripts;
using TestSupport::LiveClient;
using TestSupport::LiveRoom;

namespace {

// Each way: 50 ms, ±10 ms and 5% loss, so 100 ms round trip and 20 ms of jitter.
const Platform::Rooms::LinkImpairment Poor{50.0, 10.0, 0.05};

class BadLink : public ::testing::Test {
protected:
    BadLink() { room.StartRoomsBehindRelay(Poor); }

    // Joins over the poor link as a player would; the search for a room gives up after its
    // time in game seconds, so the clock keeps to real time here.
    LiveClient& InMatch(const std::string& profile) {
        LiveClient& client = room.Add(profile);
        LiveRoom::RealTime paced(room);
        EXPECT_TRUE(room.PlayToMatch(client)) << profile << ": " << client.TopPopup();
        return client;
    }
    static float Xp(LiveClient& client) {
        return client.Root
            ->Resolve<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>()
            ->Xp.Value();
    }
    static Platform::GameObject& Car(LiveClient& client) {
        return *client.Engine.FindWithTag("Player");
    }
    static Platform::Vec3 Point(LiveClient& client) {
        return client.Engine.FindObjectOfType<CircleEndRaceController>()->GetTransform().Position();
    }
    static std::vector<Platform::GameObject*> Pickups(LiveClient& client) {
        std::vector<Platform::GameObject*> all;
        for (auto* pickup : client.Engine.FindObjectsOfType<AddXpTrigger>())
            all.push_back(&pickup->GetGameObject());
        return all;
    }
    // Steps every client for `seconds` of real time.
    void ForRealSeconds(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        room.Until([&] { return std::chrono::steady_clock::now() > end; }, seconds + 5);
    }

    LiveRoom room{64};
};

TEST_F(BadLink, PickupsAreCreditedOnceAndEveryClientAgreesOnThePointAfterEachWin) {
    LiveClient& a = InMatch("a");
    LiveClient& b = InMatch("b");
    ASSERT_TRUE(room.Until([&] { return Pickups(b).size() >= 2 && Pickups(a).size() >= 2; }));
    const float aXp = Xp(a), bXp = Xp(b);
    Car(a).GetTransform().SetPosition(Pickups(a).front()->GetTransform().Position());
    Car(b).GetTransform().SetPosition(Pickups(b).back()->GetTransform().Position());
    ForRealSeconds(2.0);  // retransmits and late copies have come and gone
    EXPECT_EQ(Xp(a), aXp + AddXpTrigger::Xp);
    EXPECT_EQ(Xp(b), bXp + AddXpTrigger::Xp);

    // Three races in turn; after each, both show the winner's new point.
    LiveClient* winners[] = {&a, &b, &a};
    for (LiveClient* winner : winners) {
        const Platform::Vec3 before = Point(*winner);
        Car(*winner).GetTransform().SetPosition(before);
        ASSERT_TRUE(room.Until([&] { return Point(*winner) != before; }, 10)) << "no win";
        ASSERT_TRUE(room.Until([&] { return Point(a) == Point(b); }, 10)) << "points differ";
        // Away from the new point before the next race.
        for (LiveClient* client : {&a, &b})
            Car(*client).GetTransform().SetPosition({-58.f + 4.f * (client == &b), -33.f, 0.f});
        ForRealSeconds(0.5);
    }
}

}  // namespace
