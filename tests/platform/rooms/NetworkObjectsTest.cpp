// Network objects as the room client delivers them, without a network: the receiver calls are
// made here as RoomClient::Service() would make them.
#include "platform/rooms/NetworkObjects.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "tests/platform/rooms/NetworkTestSupport.h"

namespace NetworkTests {
namespace {

class NetworkObjectsTest : public ::testing::Test {
protected:
    NetworkObjectsTest() { Log::SetStderr(false); }
    ~NetworkObjectsTest() override { Log::SetStderr(true); }

    EnginePeer peer{"b"};
    NetworkObjects& objects = *peer.Objects;
};

TEST_F(NetworkObjectsTest, AnotherClientsObjectIsMadeInTheSceneByItsContainerWithItsView) {
    for (const char* path : {"Prefabs/Car0", "Prefabs/Pickup"}) {
        // Character 8 is the first after "Prefabs/", so Car0 gets view 2001 and Pickup 2002.
        // Remote() divides by 1000, which makes actor 2 the owner of both.
        const int viewId = path[8] == 'C' ? 2001 : 2002;
        objects.OnInstantiate(Remote(viewId, path, {3, 4, 0}, 90.f));
        GameObject* copy = peer.Copy(viewId);
        ASSERT_NE(copy, nullptr) << path;
        EXPECT_EQ(&copy->GetScene(), peer.Engine->Scenes().ActiveScene());
        EXPECT_EQ(copy->Name(), std::string(path).substr(8));
        // Car0 has a second Seat on its child "skin", so this also shows that injection reaches
        // below the root. The name "b" is what this peer gave to the Game scene's container.
        for (Seat* seat : copy->GetComponentsInChildren<Seat>()) {
            ASSERT_TRUE(seat->Service) << path;
            EXPECT_EQ(seat->Service->Owner, "b");
        }
        const Seat& seat = *copy->GetComponent<Seat>();
        EXPECT_EQ(seat.ViewIdAtAwake, viewId);  // the view was set before anything woke
        EXPECT_FALSE(seat.MineAtAwake);
        EXPECT_EQ(seat.PositionAtAwake, Vec3(3, 4, 0));
        EXPECT_FLOAT_EQ(copy->GetTransform().Rotation(), 90.f);
        // Pickup's template adds a NetworkView and Car0's does not, so a count of one for both
        // means that a missing view is supplied and a present one is not doubled.
        ASSERT_EQ(copy->GetComponents<NetworkView>().size(), 1u) << path;
        const NetworkView& view = *objects.FindView(viewId);
        EXPECT_EQ(view.OwnerActor(), 2);
        EXPECT_FALSE(view.IsMine());
        EXPECT_EQ(view.Path(), path);
    }
    EXPECT_EQ(objects.Count(), 2u);
    // The same object announced twice (a resent cache) is made once.
    objects.OnInstantiate(Remote(2001, "Prefabs/Car0"));
    EXPECT_EQ(objects.Count(), 2u);
}

// Paths come from other clients, so they serve as mere keys among the registered templates. The
// last one differs from a registered path just in upper and lower case, which shows that the match
// is exact.
TEST_F(NetworkObjectsTest, APathFromTheRoomSelectsOnlyARegisteredTemplate) {
    LogCapture log;
    int viewId = 3001;
    for (const char* path : {"Prefabs/Unknown", "../../etc/passwd", "/tmp/x", "", "prefabs/car0"})
        objects.OnInstantiate(Remote(viewId++, path));
    peer.Step();
    EXPECT_EQ(objects.Count(), 0u);
    // One error for each of the five paths. The ids run from 3001, so the second path has view
    // 3002, and 3002 / 1000 gives actor 3 in the message below.
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    EXPECT_TRUE(
        log.Contains("no template registered for '../../etc/passwd' (view 3002 of actor 3)"));
}

TEST_F(NetworkObjectsTest, OnlyAScenesHookCreatesAndItGoesWithItsScene) {
    // The load takes effect in the next Step. Menu's builder is empty, so there is no NetworkScene
    // in it, and the hook that Game supplied must have gone with Game.
    peer.Engine->Scenes().LoadSceneAsync("Menu");
    peer.Step();
    EXPECT_FALSE(objects.HasCreateHook());
    LogCapture log;
    objects.OnInstantiate(Remote(2001, "Prefabs/Car0"));
    EXPECT_EQ(objects.Find(2001), nullptr);
    EXPECT_TRUE(log.Contains("no scene supplies a hook"));

    peer.Engine->Scenes().LoadSceneAsync("Game");
    peer.Step();
    ASSERT_TRUE(objects.HasCreateHook());
    objects.OnInstantiate(Remote(2002, "Prefabs/Car0"));
    ASSERT_NE(objects.Find(2002), nullptr);
    EXPECT_EQ(objects.Find(2002)->GetScene().Name(), "Game");
}

TEST_F(NetworkObjectsTest, AfterALocalDestroyTheNetworkRemovalAndStatesAreQuiet) {
    enum class Local { DestroyLocal, EngineDestroy };
    for (const Local how : {Local::DestroyLocal, Local::EngineDestroy}) {
        // The second round uses id 2001 again, which works because the first left no entry behind;
        // an entry still there would make this call a repeat that creates nothing.
        objects.OnInstantiate(Remote(2001, "Prefabs/Car0"));
        // A Ref turns false once its object is destroyed, so it can be tested after the Step; a
        // plain pointer would dangle.
        Ref<GameObject> copy = peer.Copy(2001);
        ASSERT_TRUE(copy);
        if (how == Local::DestroyLocal) {
            EXPECT_TRUE(objects.DestroyLocal(2001));
            EXPECT_EQ(objects.Find(2001), nullptr);  // at once, though it goes at frame end
        } else {
            peer.Engine->Destroy(*copy);  // as a pickup removes itself when touched
        }
        peer.Step();
        EXPECT_FALSE(copy);
        LogCapture log;
        ObjectState late;
        late.ViewId = 2001;
        late.Time = 5;
        objects.OnObjectState(late);
        objects.OnNetworkDestroy(2001);
        EXPECT_FALSE(objects.DestroyLocal(2001));
        peer.Step();
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(objects.Count(), 0u);
    }
}

TEST_F(NetworkObjectsTest, ANetworkRemovalTakesTheCopyAtTheEndOfTheFrame) {
    objects.OnInstantiate(Remote(2001, "Prefabs/Car0"));
    objects.OnInstantiate(Remote(2002, "Prefabs/Pickup"));
    Ref<GameObject> copy = peer.Copy(2001);
    objects.OnNetworkDestroy(2001);
    EXPECT_EQ(objects.Find(2001), nullptr);
    EXPECT_TRUE(copy);  // deferred like every destroy
    peer.Step();
    EXPECT_FALSE(copy);
    EXPECT_NE(objects.Find(2002), nullptr);
}

TEST_F(NetworkObjectsTest, LeavingTheRoomOrLosingItTakesEveryCopy) {
    enum class End { Left, Disconnected };
    for (const End end : {End::Left, End::Disconnected}) {
        // The two copies belong to actors 2 and 3, so the clearing is not tied to one owner.
        objects.OnInstantiate(Remote(2001, "Prefabs/Car0"));
        objects.OnInstantiate(Remote(3001, "Prefabs/Pickup"));
        std::vector<Ref<GameObject>> copies{peer.Copy(2001), peer.Copy(3001)};
        if (end == End::Left) {
            objects.OnLeftRoom();
        } else {
            objects.OnDisconnected(DisconnectCause::ServerTimeout);
        }
        peer.Step();
        EXPECT_EQ(objects.Count(), 0u);
        for (const auto& copy : copies)
            EXPECT_FALSE(copy);
    }
}

TEST_F(NetworkObjectsTest, InstantiateNeedsARoomAndARegisteredTemplate) {
    // Counted first so that an object left behind by a failed Instantiate would show at the end.
    const std::size_t roots = peer.Engine->Scenes().ActiveScene()->RootObjects().size();
    struct Case {
        const char* Path;
        const char* Error;
    };
    for (const Case c : {Case{"Prefabs/Car0", "outside a room"},
                         Case{"Prefabs/Nothing", "no template registered as 'Prefabs/Nothing'"}}) {
        // Neither call is made inside a room, so the second case gets its template error only
        // because the path is checked before the room.
        auto made = objects.Instantiate(c.Path, {1, 1, 0});
        ASSERT_FALSE(made.Ok()) << c.Path;
        EXPECT_NE(made.ErrorText().find(c.Error), std::string::npos) << made.ErrorText();
    }
    EXPECT_EQ(peer.Engine->Scenes().ActiveScene()->RootObjects().size(), roots);
}

}  // namespace
}  // namespace NetworkTests
