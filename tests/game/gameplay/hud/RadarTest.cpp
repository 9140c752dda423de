// The radar: markers follow their objects around the local car, hide when far, pin to the
// edge when forced, and go with their objects.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/signals/CoreGameplaySignals.h"
#include "game/gameplay/GameplayTest.h"
#include "game/gameplay/hud/AddToRadarController.h"
#include "game/gameplay/hud/RadarManager.h"
#include "game/gameplay/hud/RadarModel.h"
#include "platform/core/GameObject.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"

namespace GameplayTests {
namespace {

using namespace CoreEngine::Scripts::Radar;
using CoreEngine::Scripts::Signals::CoreGameplaySignals;
using Platform::GameObject;
using Platform::Vec2;
using Platform::Vec3;

class RadarTest : public GameplayTest {
protected:
    RadarTest() {
        Platform::SignalBusInstaller::Install(*Root);
        // One shared model: the tests read the same entries that tracked objects add and the
        // manager draws.
        Root->Bind<RadarModel>().AsSingle();
        Root->Build();
        Bus = Root->Resolve<Platform::SignalBus>();
        // The signal is declared before the manager is injected and before any test fires it,
        // since the manager learns of the local car through it.
        Bus->DeclareSignal<CoreGameplaySignals::MyPlayerCreated>();
        Model = Root->Resolve<RadarModel>();
        GameObject& canvas = Platform::UiBuilder::CreateCanvas(ActiveScene(), "Hud");
        Panel = &Platform::UiBuilder::Element(canvas, "Radar", {}, {120.f, 120.f});
        Manager = &Panel->AddComponent<RadarManager>();
        // World offsets are divided by the scale, so 400 units to the right become 40 on the
        // panel, and the reach of 50 means 500 units in the world.
        Manager->Scale = 10.f;
        Manager->MaxDistance = 50.f;
        Root->Inject(*Manager);
    }

    // The position is set after the object and its marker are made, so the marker shows it only
    // after a later Frame().
    GameObject& Tracked(Vec3 at, bool force = false, const char* name = "Car") {
        GameObject& object =
            Make([force](GameObject& root) { AddToRadarController::AddTo(root, {}, force); }, name);
        object.GetTransform().SetPosition(at);
        return object;
    }
    // Both the component and its marker are dereferenced unchecked, so pass only objects made by
    // Tracked that are still alive.
    static GameObject& MarkerOf(GameObject& object) {
        return *object.GetComponent<AddToRadarController>()->MarkerObject().Get();
    }
    static Platform::RectTransform& RectOf(GameObject& marker) {
        // The cast holds because markers are interface elements with a RectTransform; do not pass
        // a tracked object itself.
        return static_cast<Platform::RectTransform&>(marker.GetTransform());
    }
    void Announce(GameObject& player) {
        Bus->Fire(CoreGameplaySignals::MyPlayerCreated(Platform::Ref<GameObject>(player)));
    }
    void Frame() { Engine.Step(1.f / 60.f); }

    std::shared_ptr<Platform::SignalBus> Bus;
    std::shared_ptr<RadarModel> Model;
    GameObject* Panel = nullptr;
    RadarManager* Manager = nullptr;
};

TEST_F(RadarTest, ShowsNearObjectsWhereTheyAreHidesFarOnesAndPinsForcedOnesToTheEdge) {
    GameObject& player = Tracked({100.f, 100.f, 0.f}, false, "Player");
    Announce(player);
    struct Case {
        Vec3 Offset;
        bool Force;
        bool Shown;
        Vec2 Place;
    };
    // Place is the offset divided by 10. An unforced object at 499 shows at 49.9, while one at 500
    // hides. A forced one is limited per axis, so (600, -800) becomes (60, -80) and then (50,
    // -50), which does not keep its exact direction.
    const Case cases[] = {
        {{400.f, 0.f, 0.f}, false, true, {40.f, 0.f}},    // right of the car, right of centre
        {{0.f, -300.f, 0.f}, false, true, {0.f, -30.f}},  // below, below
        {{-200.f, 100.f, 0.f}, false, true, {-20.f, 10.f}},
        {{600.f, 0.f, 0.f}, false, false, {}},
        {{0.f, 499.f, 0.f}, false, true, {0.f, 49.9f}},
        {{0.f, 500.f, 0.f}, false, false, {}},              // the radius itself is out
        {{600.f, -800.f, 0.f}, true, true, {50.f, -50.f}},  // clamped on each axis
        {{-450.f, 2000.f, 0.f}, true, true, {-45.f, 50.f}},
        {{30.f, 20.f, 0.f}, true, true, {3.f, 2.f}},
    };
    std::vector<GameObject*> objects;
    for (const Case& c : cases)
        objects.push_back(&Tracked(player.GetTransform().Position() + c.Offset, c.Force));
    Frame();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Case& c = cases[i];
        GameObject& marker = MarkerOf(*objects[i]);
        EXPECT_EQ(marker.ActiveSelf(), c.Shown) << i;
        if (!c.Shown)
            continue;
        EXPECT_EQ(marker.GetTransform().Parent(), &Panel->GetTransform()) << i;
        EXPECT_NEAR(RectOf(marker).AnchoredPosition().x, c.Place.x, 1e-3f) << i;
        EXPECT_NEAR(RectOf(marker).AnchoredPosition().y, c.Place.y, 1e-3f) << i;
    }
    // The car's own marker sits at the centre, drawn over the others; it moves with the car.
    EXPECT_EQ(RectOf(MarkerOf(player)).AnchoredPosition(), (Vec2{0.f, 0.f}));
    EXPECT_EQ(MarkerOf(player).GetTransform().SiblingIndex(),
              static_cast<int>(Panel->Children().size()) - 1);
    player.GetTransform().SetPosition({100.f, -100.f, 0.f});
    Frame();
    // This object stands at y -200, 300 below where the car began. With the car now at y -100 the
    // offset is -100, so the marker moves from -30 to -10 although its object stood still.
    EXPECT_EQ(RectOf(MarkerOf(*objects[1])).AnchoredPosition(), (Vec2{0.f, -10.f}));
    EXPECT_FALSE(MarkerOf(*objects[4]).ActiveSelf());  // now 699 away
}

TEST_F(RadarTest, NothingMovesBeforeTheLocalCarIsKnownNorAfterItIsGone) {
    GameObject& near = Tracked({40.f, 0.f, 0.f});
    GameObject& far = Tracked({900.f, 0.f, 0.f});
    // The starting place is recorded rather than assumed, since the test cares only that it does
    // not change.
    const Vec2 start = RectOf(MarkerOf(near)).AnchoredPosition();
    for (int i = 0; i < 3; ++i)
        Frame();
    // Markers exist from the start but hang on no panel until there is a car to centre on. Until
    // then even the far one stays active, because nothing has measured its distance.
    for (GameObject* object : {&near, &far}) {
        EXPECT_EQ(MarkerOf(*object).GetTransform().Parent(), nullptr);
        EXPECT_TRUE(MarkerOf(*object).ActiveSelf());
    }
    EXPECT_EQ(RectOf(MarkerOf(near)).AnchoredPosition(), start);

    GameObject& player = Tracked({}, false, "Player");
    Announce(player);
    Frame();
    EXPECT_EQ(RectOf(MarkerOf(near)).AnchoredPosition(), (Vec2{4.f, 0.f}));
    EXPECT_FALSE(MarkerOf(far).ActiveSelf());

    Engine.Destroy(player);
    Frame();
    // The new places would show if the radar still worked: near would go from 4 to 10, and far,
    // now 10 units away, would appear. Both stay as the last frame with a car left them.
    near.GetTransform().SetPosition({100.f, 0.f, 0.f});
    far.GetTransform().SetPosition({10.f, 0.f, 0.f});
    Frame();
    EXPECT_EQ(RectOf(MarkerOf(near)).AnchoredPosition(), (Vec2{4.f, 0.f}));
    EXPECT_FALSE(MarkerOf(far).ActiveSelf());
}

TEST_F(RadarTest, ADestroyedObjectTakesItsPairAndMarkerAway) {
    Announce(Tracked({}, false, "Player"));
    GameObject& car = Tracked({20.f, 0.f, 0.f});
    GameObject& other = Tracked({-20.f, 0.f, 0.f});
    Frame();
    ASSERT_EQ(Model->Objects().size(), 3u);
    // A Ref turns empty when its object is destroyed, so it can be tested after the marker is
    // gone, where a plain reference would dangle.
    Platform::Ref<GameObject> marker = MarkerOf(car);
    Engine.Destroy(car);
    Frame();
    EXPECT_FALSE(marker);
    ASSERT_EQ(Model->Objects().size(), 2u);
    // Entries keep their order of creation: player, car, other. With the car removed, index 1 is
    // the other one, and it must still lead to its own marker.
    EXPECT_EQ(Model->MarkerOf(Model->Objects()[1].Item.get()).Get(), &MarkerOf(other));
    Frame();  // the radar goes on with the others
    EXPECT_EQ(RectOf(MarkerOf(other)).AnchoredPosition(), (Vec2{-2.f, 0.f}));
}

TEST_F(RadarTest, TheLocalCarsMarkerHasItsOwnLookAndTurnsWithTheCar) {
    GameObject& player = Tracked({}, false, "Player");
    player.SetTag("Player");
    GameObject& other = Tracked({10.f, 0.f, 0.f});
    Announce(player);
    player.GetTransform().SetRotation(30.f);
    Frame();
    const auto* mine = MarkerOf(player).GetComponent<Platform::Image>();
    const auto* theirs = MarkerOf(other).GetComponent<Platform::Image>();
    EXPECT_EQ(mine->Sprite, Platform::Sprites::Arrow);
    EXPECT_EQ(theirs->Sprite, Platform::Sprites::Circle);
    EXPECT_FLOAT_EQ(MarkerOf(player).GetTransform().LocalRotation(), 30.f);
    EXPECT_FLOAT_EQ(MarkerOf(other).GetTransform().LocalRotation(), 0.f);
}

using RadarOutsideTheGameScene = GameplayTest;

// RadarTest's bindings are absent here. Adding the component must still work and leave its marker
// reference empty, so MarkerOf must not be used on such a car.
TEST_F(RadarOutsideTheGameScene, ACarWithoutARadarModelHasNoMarker) {
    GameObject& car = Make([](GameObject& root) { AddToRadarController::AddTo(root, {}); });
    Engine.Step(1.f / 60.f);
    EXPECT_FALSE(car.GetComponent<AddToRadarController>()->MarkerObject());
}

}  // namespace
}  // namespace GameplayTests
