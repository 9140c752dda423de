#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

using namespace Platform;

namespace {

// An arena strip along +x: the bot's car at the origin, a pickup (trigger) at x = 3, a crate
// (body) at x = 6 and a wall (static) at x = 10.
class RaycastTest : public TestSupport::PhysicsTest {
protected:
    RaycastTest() {
        GameObject& car = Object("car", {0.f, 0.f});
        car.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {1.f, 2.f}});
        CarBody = &Body(car);
        Pickup = &Object("pickup", {3.f, 0.f})
                      .AddComponent<CircleCollider2D>(CircleCollider2DDef{.IsTrigger = true});
        GameObject& crate = Object("crate", {6.f, 0.f});
        crate.AddComponent<CircleCollider2D>(CircleCollider2DDef{.Radius = 1.f});
        CrateBody = &Body(crate);
        Wall = &Object("wall", {10.f, 0.f})
                    .AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {2.f, 20.f}});
    }
    RaycastHit2D Cast(Vec2 from, Vec2 to, RaycastFilter2D filter = {}) {
        return PhysicsWorld::Of(ActiveScene()).Raycast(from, to, filter);
    }
    static std::string Name(const RaycastHit2D& hit) {
        return hit ? hit.Collider->GetGameObject().Name() : "nothing";
    }

    Rigidbody2D* CarBody = nullptr;
    Rigidbody2D* CrateBody = nullptr;
    Collider2D* Pickup = nullptr;
    Collider2D* Wall = nullptr;
};

TEST_F(RaycastTest, FindsTheClosestHitThatTheFilterLets) {
    struct Case {
        Vec2 From, To;
        RaycastFilter2D Filter;
        const char* Expected;
        float Distance;
    };
    const Case cases[] = {
        // From inside the car its own shape is not hit; triggers are skipped unless asked.
        {{0.f, 0.f}, {20.f, 0.f}, {}, "crate", 5.f},
        {{0.f, 0.f}, {20.f, 0.f}, {.HitTriggers = true}, "pickup", 2.5f},
        // From behind the car, the car is in the way unless it is the one ignored.
        {{-3.f, 0.f}, {20.f, 0.f}, {}, "car", 2.5f},
        {{8.f, 0.f}, {-20.f, 0.f}, {}, "crate", 1.f},
        {{0.f, 5.f}, {20.f, 5.f}, {}, "wall", 9.f},
        {{0.f, 5.f}, {8.f, 5.f}, {}, "nothing", 0.f},  // ends short of the wall
        {{0.f, 12.f}, {20.f, 12.f}, {}, "nothing", 0.f},
        {{1.f, 1.f}, {1.f, 1.f}, {}, "nothing", 0.f},  // no length
        {{std::numeric_limits<float>::quiet_NaN(), 0.f}, {20.f, 0.f}, {}, "nothing", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        const RaycastHit2D hit = Cast(c.From, c.To, c.Filter);
        EXPECT_EQ(Name(hit), c.Expected) << c.From.x << "," << c.From.y;
        if (hit) {
            EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f);
        }
    }

    const RaycastHit2D behind = Cast({-3.f, 0.f}, {20.f, 0.f}, {.IgnoreBody = CarBody});
    EXPECT_EQ(Name(behind), "crate");
    EXPECT_EQ(behind.Rigidbody, CrateBody);
    EXPECT_NEAR(behind.Point.x, 5.f, 1e-3f);
    EXPECT_NEAR(behind.Normal.x, -1.f, 1e-3f);
    EXPECT_NEAR(behind.Fraction, 8.f / 23.f, 1e-4f);

    // Across the crate: the normal points back along the radius.
    const RaycastHit2D slant = Cast({6.f, -5.f}, {6.f, 5.f}, {.IgnoreBody = CarBody});
    EXPECT_NEAR(slant.Point.y, -1.f, 1e-3f);
    EXPECT_NEAR(slant.Normal.y, -1.f, 1e-3f);
    const RaycastHit2D wall = Cast({20.f, 3.f}, {0.f, 3.f});
    EXPECT_EQ(wall.Collider, Wall);
    EXPECT_EQ(wall.Rigidbody, nullptr);
    EXPECT_NEAR(wall.Normal.x, 1.f, 1e-3f);
}

TEST_F(RaycastTest, SeesCollidersSwitchedOffTurnedToTriggersOrGoingAway) {
    const RaycastFilter2D own{.IgnoreBody = CarBody};
    Pickup->SetIsTrigger(false);  // shown pickups turn solid
    EXPECT_EQ(Name(Cast({0.f, 0.f}, {20.f, 0.f}, own)), "pickup");
    Pickup->SetEnabled(false);
    EXPECT_EQ(Name(Cast({0.f, 0.f}, {20.f, 0.f}, own)), "crate");
    Engine.Destroy(CrateBody->GetGameObject());  // still there until the frame ends
    EXPECT_EQ(Name(Cast({0.f, 0.f}, {20.f, 0.f}, own)), "wall");
    Steps(1);
    EXPECT_EQ(Name(Cast({0.f, 0.f}, {20.f, 0.f}, own)), "wall");
    // The car drives forward: the next cast starts from where the step put it.
    CarBody->SetVelocity({50.f, 0.f});
    Steps(5);
    const Vec2 at = CarBody->Position();
    EXPECT_NEAR(at.x, 5.f, 1e-3f);
    EXPECT_NEAR(Cast(at, {20.f, 0.f}, own).Distance, 4.f, 1e-3f);
}

TEST_F(RaycastTest, CanvasWorldAnswersInItsOwnUnits) {
    Scene& survivors = Engine.Scenes().PersistentScene();
    Object("panel", {500.f, 0.f}, &survivors)
        .AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {100.f, 100.f}});
    const RaycastHit2D hit = PhysicsWorld::Of(survivors).Raycast({0.f, 0.f}, {1000.f, 0.f});
    EXPECT_EQ(Name(hit), "panel");
    EXPECT_NEAR(hit.Point.x, 450.f, 1e-2f);
    EXPECT_NEAR(hit.Distance, 450.f, 1e-2f);
    // Each scene has its own world.
    EXPECT_EQ(Name(Cast({0.f, 5.f}, {1000.f, 5.f})), "wall");
}

}  // namespace
