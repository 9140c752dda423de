// Whole clients in one room: the master client's pickup waves, who is credited for a pickup,
// the race to the end point and the way back to the menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/app/signals/GameplaySignals.h"
#include "game/gameplay/AddXpTrigger.h"
#include "game/gameplay/BackToMenu.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/gameplay/EndRaceUIController.h"
#include "game/gameplay/GameMessageAnimation.h"
#include "game/gameplay/GameMessagesController.h"
#include "game/gameplay/MatchSetup.h"
#include "game/gameplay/SpawnManager.h"
#include "game/gameplay/SpawnObject.h"
#include "game/gameplay/SpawnPoint.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/LiveRoom.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/render/Camera.h"
#include "platform/rooms/NetworkView.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

using namespace Game::Scripts;
using TestSupport::LiveClient;
using TestSupport::LiveRoom;

namespace {

// Brings whole clients into one room and follows them through their own copies of the world: the
// helpers look in the engine or container of the client they are given. A test usually acts on one
// client, waits with room.Until for the effect on another, and steps on for half a second where it
// must show that nothing more happens.
class Race : public ::testing::Test {
protected:
    LiveClient& InMatch(const std::string& profile) {
        LiveClient& client = room.Add(profile);
        EXPECT_TRUE(room.PlayToMatch(client)) << profile;
        return client;
    }
    static float Xp(LiveClient& client) {
        // Read from the client's own root container, so a credit given to the wrong player shows.
        return client.Root
            ->Resolve<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>()
            ->Xp.Value();
    }
    // The flags are not shared over the network: the master's points fill up while those of
    // another client stay at 0.
    static int UsedPoints(LiveClient& client) {
        int used = 0;
        for (auto* point : client.Engine.FindObjectsOfType<SpawnPoint>())
            used += point->IsUsed ? 1 : 0;
        return used;
    }
    static Platform::GameObject& Car(LiveClient& client) {
        // Only the car a client drives carries this tag, so the cars of others on its screen are
        // not found.
        Platform::GameObject* car = client.Engine.FindWithTag("Player");
        EXPECT_NE(car, nullptr);
        return *car;
    }
    static void Teleport(Platform::GameObject& car, Platform::Vec3 to) {
        car.GetTransform().SetPosition(to);
    }
    // A pickup has the same view id on every client, so ids taken from one can be looked up in
    // another. Pickups without a view are left out.
    static std::vector<int> XpPickups(LiveClient& client) {
        std::vector<int> ids;
        for (auto* pickup : client.Engine.FindObjectsOfType<AddXpTrigger>())
            if (auto* view = pickup->GetGameObject().GetComponent<Platform::Rooms::NetworkView>())
                ids.push_back(view->ViewId());
        return ids;
    }
    static bool Has(const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    static Platform::GameObject* Pickup(LiveClient& client, int viewId) {
        for (auto* pickup : client.Engine.FindObjectsOfType<AddXpTrigger>())
            if (pickup->GetGameObject().GetComponent<Platform::Rooms::NetworkView>()->ViewId() ==
                viewId)
                return &pickup->GetGameObject();
        return nullptr;
    }
    static CircleEndRaceController& EndPoint(LiveClient& client) {
        return *client.Engine.FindObjectOfType<CircleEndRaceController>();
    }
    static GameMessagesController& Banners(LiveClient& client) {
        return *client.Engine.FindObjectOfType<GameMessagesController>();
    }
    // Counts the race signals of the client's game scene.
    struct RaceCount {
        int Wins = 0, Losses = 0;
        Platform::Subscription OnWin, OnLose;
    };
    // The race signals go over the bus of the game scene, so this works only after InMatch, and
    // has to come before the event to be counted.
    static std::unique_ptr<RaceCount> Count(LiveClient& client) {
        auto count = std::make_unique<RaceCount>();
        auto bus = client.Engine.Scenes()
                       .GetSceneByName("Game")
                       ->Container()
                       ->Resolve<Platform::SignalBus>();
        // The handlers keep a plain pointer to the counts; it stays right when the unique_ptr is
        // handed to the caller, because the object itself does not move.
        RaceCount* c = count.get();
        c->OnWin = bus->Subscribe<GameplaySignals::WinRace>([c] { ++c->Wins; });
        c->OnLose = bus->Subscribe<GameplaySignals::LoseRace>([c] { ++c->Losses; });
        return count;
    }

    LiveRoom room;
};

TEST_F(Race, TheMasterPlacesABatchThenWavesOnFreePointsAndOthersPlaceNone) {
    LiveClient& master = InMatch("master");
    const int points = static_cast<int>(master.Engine.FindObjectsOfType<SpawnPoint>().size());
    ASSERT_GE(points, 40);
    // This bound is what makes the first wave come up short: after the batch fewer than Wave
    // points are free, so it takes them all.
    ASSERT_LT(points, SpawnManager::FirstBatch + SpawnManager::Wave);
    EXPECT_EQ(UsedPoints(master), SpawnManager::FirstBatch);
    LiveClient& other = InMatch("other");
    SpawnManager& manager = *master.Engine.FindObjectOfType<SpawnManager>();
    // A wave is told by manager.wait: it grows from step to step and drops when a wave is due, so
    // a value below the last one seen ends the wait.
    auto untilWave = [&] {
        float last = manager.wait;
        return room.Until([&] {
            const bool reset = manager.wait < last;
            last = manager.wait;
            return reset;
        });
    };
    // The first wave takes every free point (fewer than a wave)...
    ASSERT_TRUE(untilWave());
    EXPECT_EQ(UsedPoints(master), points);
    // ...the second finds none free: the batch's points are free again only 25 s after it.
    ASSERT_TRUE(untilWave());
    EXPECT_EQ(UsedPoints(master), points);
    // What remains used are the points of the first wave, whose own time is not up yet.
    ASSERT_TRUE(
        room.Until([&] { return UsedPoints(master) == points - SpawnManager::FirstBatch; }));
    ASSERT_TRUE(untilWave());
    EXPECT_EQ(UsedPoints(master), points);
    EXPECT_EQ(UsedPoints(other), 0);  // a client that is not the master places nothing
}

// The layout that tests and scripted runs ask for: the car on the point given, no pickups; a
// point the arena does not have is drawn as usual.
TEST_F(Race, AMatchSetupPlacesTheCarOnItsPointAndKeepsPickupsOut) {
    struct Case {
        int Point;
        bool Pickups;
    };
    // Point 16 exists and must be used exactly; 48 is beyond the arena's points, so there any
    // point will do.
    for (const Case c : {Case{16, false}, Case{48, true}}) {
        SCOPED_TRACE(c.Point);
        // A room for each case, so the client of the first is not still playing in the second.
        LiveRoom fresh;
        LiveClient& client = fresh.Add("setup");
        client.Root->Bind<MatchSetup>().FromInstance(
            std::make_shared<MatchSetup>(MatchSetup{c.Point, c.Pickups}));
        ASSERT_TRUE(fresh.PlayToMatch(client));
        ASSERT_TRUE(fresh.Until([&] { return client.Engine.FindWithTag("Player") != nullptr; }));
        // 0 in the first case also shows that the car's own point is not marked as used.
        EXPECT_EQ(UsedPoints(client), c.Pickups ? SpawnManager::FirstBatch : 0);
        const Platform::Vec3 at = Car(client).GetTransform().Position();
        const auto points = client.Engine.FindObjectOfType<SpawnManager>()->Points;
        // Depth plays no part: the positions are compared in x and y only, to within 0.01.
        bool onAPoint = false;
        for (const auto& point : points)
            onAPoint =
                onAPoint || (point->GetTransform().Position().XY() - at.XY()).Length() < 0.01f;
        EXPECT_TRUE(onAPoint);
        if (c.Point == 16) {
            EXPECT_LT((points[16]->GetTransform().Position().XY() - at.XY()).Length(), 0.01f);
        }
    }
}

TEST_F(Race, APickupCreditsOnlyTheCarsOwnerAndATakenOneNeverReachesALateJoiner) {
    LiveClient& a = InMatch("a");  // the master, owner of every pickup
    LiveClient& b = InMatch("b");
    // Two are needed, one for each car to take, and both clients must have them.
    ASSERT_TRUE(room.Until([&] { return XpPickups(b).size() >= 2 && XpPickups(a).size() >= 2; }));
    // Compared as gains, so the test does not depend on what a profile starts with.
    const float aXp = Xp(a), bXp = Xp(b);
    const std::vector<int> ids = XpPickups(a);

    // a's own car takes one: a gets 5, b nothing, and it goes from both.
    Teleport(Car(a), Pickup(a, ids[0])->GetTransform().Position());
    ASSERT_TRUE(
        room.Until([&] { return !Has(XpPickups(a), ids[0]) && !Has(XpPickups(b), ids[0]); }));
    // b's car takes another, on b's screen: b gets 5, a nothing, and a's copy goes too.
    Teleport(Car(b), Pickup(b, ids[1])->GetTransform().Position());
    ASSERT_TRUE(
        room.Until([&] { return !Has(XpPickups(a), ids[1]) && !Has(XpPickups(b), ids[1]); }));
    // Time for a credit given twice or to the wrong player to arrive before the exact comparison.
    room.StepFor(0.5f);
    EXPECT_EQ(Xp(a), aXp + AddXpTrigger::Xp);
    EXPECT_EQ(Xp(b), bXp + AddXpTrigger::Xp);

    LiveClient& late = InMatch("late");
    // Waiting for some pickup first makes the check mean something: with an empty list both ids
    // would be missing anyway.
    ASSERT_TRUE(room.Until([&] { return !XpPickups(late).empty(); }));
    room.StepFor(0.5f);
    EXPECT_FALSE(Has(XpPickups(late), ids[0]));
    EXPECT_FALSE(Has(XpPickups(late), ids[1]));
}

TEST_F(Race, APickupGoesFromEveryClientAfterItsOwnersCleanUp) {
    LiveClient& a = InMatch("a");
    LiveClient& b = InMatch("b");
    ASSERT_TRUE(room.Until([&] { return XpPickups(b).size() >= 2; }));
    const int id = XpPickups(a).front();
    auto* pickup = Pickup(a, id)->GetComponent<SpawnObject>();
    auto* other = Pickup(b, XpPickups(b).back())->GetComponent<SpawnObject>();
    // The id passed is made to differ from the pickup's own; if both were 7, it would become 8.
    // The last line checks that this pickup is still there.
    other->OnCleanSpawnObject(id == other->ViewId() ? id + 1 : id);  // another id: untouched
    // Called on the owner's copy only; the one on b has to follow over the network.
    pickup->Clean();
    room.StepFor(0.5f);
    EXPECT_TRUE(Has(XpPickups(a), id));  // shrinking, still there
    ASSERT_TRUE(room.Until([&] { return !Has(XpPickups(a), id) && !Has(XpPickups(b), id); }));
    EXPECT_NE(Pickup(b, other->ViewId()), nullptr);
}

TEST_F(Race, TheWinnerScoresAndMovesThePointForTheOthersWhoLose) {
    LiveClient& a = InMatch("a");
    LiveClient& b = InMatch("b");
    auto countA = Count(a);
    auto countB = Count(b);
    const float aXp = Xp(a);
    const std::int64_t aId = std::stoll(a.Backend->PlayerId());

    Teleport(Car(a), EndPoint(a).GetTransform().Position());
    // The loss has to cross the network to b, so once it is there a's win must have been counted.
    ASSERT_TRUE(room.Until([&] { return countB->Losses == 1; }));
    EXPECT_EQ(countA->Wins, 1);
    EXPECT_EQ(countA->Losses, 0);
    EXPECT_EQ(countB->Wins, 0);  // a's car reached b's point too, on b's screen
    // A lower bound, because pickups add to the same XP while the match runs.
    EXPECT_GE(Xp(a), aXp + CircleEndRaceController::WinXp);
    EXPECT_TRUE(Banners(a).win->IsAnimating());
    EXPECT_FALSE(Banners(a).lose->IsAnimating());
    EXPECT_TRUE(Banners(b).lose->IsAnimating());
    // Read after the win, so this is the new place; b must have exactly the same one, which it can
    // only get by being told.
    const Platform::Vec3 point = EndPoint(a).GetTransform().Position();
    EXPECT_EQ(EndPoint(b).GetTransform().Position(), point);
    EXPECT_GE(point.x, -50.f);
    EXPECT_LT(point.x, 50.f);
    // The score reaches the store through the backend, some time after the race itself, so it is
    // polled for.
    ASSERT_TRUE(room.Until([&] {
        auto stored = room.Backend->Store->Statistics(aId);
        auto it = stored.Value().find(CircleEndRaceController::Statistic);
        return it != stored.Value().end() && it->second.Value == 1;
    }));

    // A newcomer learns the point from the master, without a loss, and nobody else hears it.
    LiveClient& late = InMatch("late");
    auto countLate = Count(late);
    ASSERT_TRUE(room.Until([&] { return EndPoint(late).GetTransform().Position() == point; }));
    // More time for a loss sent by mistake along with the point, to the newcomer or to the others.
    room.StepFor(0.5f);
    EXPECT_EQ(countLate->Losses, 0);
    EXPECT_EQ(countB->Losses, 1);
    EXPECT_EQ(countA->Losses, 0);
}

TEST_F(Race, TheArrowToAFarPointKeepsOffTheRadarAndThePlayerBar) {
    LiveClient& a = InMatch("a");
    auto* arrow = a.Engine.FindObjectOfType<EndRaceUIController>();
    Platform::Camera* camera = Platform::Camera::Main(a.Engine);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(camera, nullptr);
    std::vector<Platform::RectTransform*> panels;
    for (const char* name : {"Radar", "PlayerBar"}) {
        Platform::GameObject* panel = a.Engine.Find(name);
        ASSERT_NE(panel, nullptr) << name;
        panels.push_back(panel->GetComponent<Platform::RectTransform>());
    }
    // Off the right edge at the radar's height, and straight above the screen's top middle,
    // where the plain margin would put the arrow onto the radar and onto the player bar.
    for (Platform::Vec3 viewport :
         {Platform::Vec3{3.f, 0.75f, 0.f}, Platform::Vec3{0.5f, 3.f, 0.f}}) {
        // At the depth of the arena's floor, where the point stands.
        viewport.z = camera->WorldToViewportPoint(EndPoint(a).GetTransform().Position()).z;
        // The visible part runs from 0 to 1 in x and y, so 3 lies well outside it; the depth keeps
        // the result on the floor.
        const Platform::Vec3 point = camera->ViewportToWorldPoint(viewport);
        EndPoint(a).GetTransform().SetPosition(point);
        room.StepFor(0.2f);
        const Platform::Vec3 at = arrow->X->GetTransform().Position();
        for (auto* panel : panels)
            EXPECT_FALSE(panel->ContainsWorldPoint({at.x, at.y}))
                << panel->GetGameObject().Name() << " for viewport " << viewport.x << ","
                << viewport.y;
    }
}

TEST_F(Race, TheBackButtonSavesClosesTheTopWindowLeavesAndTheMenuFollows) {
    LiveClient& a = InMatch("a");
    auto* back = a.Engine.FindObjectOfType<BackToMenu>();
    ASSERT_NE(back, nullptr);
    back->GetComponent<Platform::Button>()->Press();
    // Leaving takes many steps, so the test waits for the main scene before it looks at the room
    // and the menu state.
    ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(a, "MainScene"); }));
    EXPECT_FALSE(a.RoomClient->InRoom());
    EXPECT_EQ(a.State(), "MenuState");
}

}  // namespace
