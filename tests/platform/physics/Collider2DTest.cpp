/*
 * Sets up small scenes in a world without gravity, runs them in steps of 0.02 s and checks which
 * contacts the objects were told of and with what data. Each ContactLog copies events as they
 * arrive, so a test places its objects, steps, and then compares the logs with positions worked
 * out by hand from speed and time. Several tests change a collider or transform between two runs
 * of steps, and the later run shows whether the physics world took up the change.
 */
#include "platform/physics/Collider2D.h"

#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace Platform;
using TestSupport::ContactLog;

namespace {

// Tests hold a mover by its log and reach its transform and body through that component.
class Collider2DTest : public TestSupport::PhysicsTest {
protected:
    // A unit-radius mover with a log, on the x axis.
    ContactLog& Mover(const std::string& name, float x, float vx) {
        GameObject& o = Object(name, {x, 0.f});
        o.AddComponent<CircleCollider2D>();
        Body(o, {vx, 0.f});
        return o.AddComponent<ContactLog>();
    }
};

TEST_F(Collider2DTest, CollisionBeginReportsRelativeVelocityAndContactPointsToBoth) {
    // The boxes are one unit wide, so the facing sides start 3 apart and close at 3 + 1 = 4 units
    // a second. After 0.75 s a stands at -2 + 3 * 0.75 = 0.25, with its right face at 0.75.
    GameObject& a = Object("a", {-2.f, 0.f});
    a.AddComponent<BoxCollider2D>();
    auto& bodyA = Body(a, {3.f, 0.f});
    auto& logA = a.AddComponent<ContactLog>();
    GameObject& b = Object("b", {2.f, 0.f});
    auto& boxB = b.AddComponent<BoxCollider2D>();
    auto& bodyB = Body(b, {-1.f, 0.f});
    auto& logB = b.AddComponent<ContactLog>();

    Steps(75);  // they meet after 0.75 s, at x = 0.75
    ASSERT_EQ(logA.Hits.size(), 1u);
    ASSERT_EQ(logB.Hits.size(), 1u);
    const ContactLog::Hit& hitA = logA.Hits[0];
    const ContactLog::Hit& hitB = logB.Hits[0];
    EXPECT_EQ(hitA.Other, "b");
    EXPECT_EQ(hitB.Other, "a");
    EXPECT_EQ(hitA.OtherBody, &bodyB);
    EXPECT_EQ(hitB.OtherBody, &bodyA);
    EXPECT_EQ(hitB.Own, &boxB);
    // The other's velocity minus one's own, from before the impact.
    EXPECT_NEAR(hitA.RelativeVelocity.x, -4.f, 0.01f);
    EXPECT_NEAR(hitA.RelativeVelocity.y, 0.f, 0.01f);
    EXPECT_NEAR(hitB.RelativeVelocity.x, 4.f, 0.01f);

    // Face to face: two points on the meeting line, at the boxes' top and bottom corners.
    ASSERT_EQ(hitA.Contacts.size(), 2u);
    ASSERT_EQ(hitB.Contacts.size(), 2u);
    // Both start beyond the opposite corner, so any contact point on the face replaces them.
    float top = -1.f;
    float bottom = 1.f;
    for (const ContactPoint2D& p : hitA.Contacts) {
        EXPECT_NEAR(p.Point.x, 0.75f, 0.1f);
        top = std::max(top, p.Point.y);
        bottom = std::min(bottom, p.Point.y);
        EXPECT_NEAR(p.Normal.x, -1.f, 1e-4f);  // pushes a back, to the left
    }
    EXPECT_NEAR(top, 0.5f, 0.02f);
    EXPECT_NEAR(bottom, -0.5f, 0.02f);
    // Both sides must get the same points in the same order, with the normal turned round for the
    // second object.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(hitB.Contacts[i].Point, hitA.Contacts[i].Point);
        EXPECT_NEAR(hitB.Contacts[i].Normal.x, 1.f, 1e-4f);
    }
    // Staying in contact does not repeat the begin.
    Steps(10);
    EXPECT_EQ(logA.Hits.size(), 1u);
}

TEST_F(Collider2DTest, TriggerEntersOncePerEntryOnBothSides) {
    GameObject& zone = Object("zone", {0.f, 0.f});
    zone.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {4.f, 4.f}, .IsTrigger = true});
    auto& zoneLog = zone.AddComponent<ContactLog>();
    auto& car = Mover("car", 0.5f, 0.f);
    Transform& carTransform = car.GetTransform();

    Steps(10);
    EXPECT_EQ(zoneLog.Triggers, std::vector<std::string>{"car"});
    EXPECT_EQ(car.Triggers, std::vector<std::string>{"zone"});
    // A trigger neither collides nor pushes.
    EXPECT_TRUE(car.Hits.empty());
    // Exact equality holds because the car has no speed and nothing may push it.
    EXPECT_EQ(carTransform.Position().x, 0.5f);
    // A zone that grows (a pickup's appear animation) is not entered anew.
    zone.GetTransform().SetLocalScale({1.5f, 1.5f, 1.f});
    Steps(3);
    EXPECT_EQ(car.Triggers.size(), 1u);

    // The grown zone reaches to x = 3, so the car is well outside. Stepping while it is away ends
    // the overlap, which makes the return a second entry.
    carTransform.SetPosition({10.f, 0.f});
    Steps(3);
    carTransform.SetPosition({-1.f, 0.5f});
    Steps(3);
    EXPECT_EQ(zoneLog.Triggers.size(), 2u);
    EXPECT_EQ(car.Triggers.size(), 2u);
}

TEST_F(Collider2DTest, TriggerSwitchedToSolidAtRuntimeStopsWhatPassedThrough) {
    GameObject& wall = Object("wall", {0.f, 0.f});
    auto& box = wall.AddComponent<BoxCollider2D>(BoxCollider2DDef{.IsTrigger = true});
    auto& wallLog = wall.AddComponent<ContactLog>();
    auto& car = Mover("car", -3.f, 4.f);
    auto* body = car.GetComponent<Rigidbody2D>();

    Steps(100);  // straight through, unslowed
    // 100 steps are 2 s, so the car gets from -3 to -3 + 4 * 2 = 5.
    EXPECT_NEAR(car.GetTransform().Position().x, 5.f, 1e-3f);
    EXPECT_NEAR(body->Velocity().x, 4.f, 1e-4f);
    EXPECT_EQ(car.Triggers.size(), 1u);
    EXPECT_TRUE(car.Hits.empty());

    // The car is clear of the wall at this moment, so the switch itself causes no contact; the hit
    // comes on the way back.
    box.SetIsTrigger(false);
    body->SetVelocity({-4.f, 0.f});
    Steps(100);
    ASSERT_EQ(car.Hits.size(), 1u);
    EXPECT_EQ(wallLog.Hits.size(), 1u);
    // The wall stands still, so its velocity minus the car's is 0 - (-4) = 4.
    EXPECT_NEAR(car.Hits[0].RelativeVelocity.x, 4.f, 0.01f);
    // The face is at 0.5 and the car's radius is 0.5, which puts its centre near 1; the bound
    // leaves 0.1 of slack.
    EXPECT_GT(car.GetTransform().Position().x, 0.9f);  // stopped at the wall's face
    EXPECT_EQ(car.Triggers.size(), 1u);
}

TEST_F(Collider2DTest, SwitchingToSolidUnderAnObjectReportsACollisionAndBack) {
    GameObject& pickup = Object("pickup", {0.f, 0.f});
    auto& box = pickup.AddComponent<BoxCollider2D>(BoxCollider2DDef{.IsTrigger = true});
    auto& car = Mover("car", 0.5f, 0.f);
    Steps(2);
    ASSERT_EQ(car.Triggers.size(), 1u);

    // The car already overlaps the box and has no speed, so only the change of kind can bring a
    // new event.
    box.SetIsTrigger(false);
    Steps(2);
    EXPECT_EQ(car.Hits.size(), 1u);
    // The second trigger needs the car to overlap still after two solid steps, since nothing would
    // move it back in.
    box.SetIsTrigger(true);
    Steps(2);
    EXPECT_EQ(car.Triggers.size(), 2u);
    EXPECT_EQ(car.Hits.size(), 1u);
}

// Takes the first car that enters and destroys its own object, as an experience pickup does.
class TakenOnce final : public Component {
public:
    explicit TakenOnce(int& taken) : _taken(taken) {}
    void OnTriggerEnter2D(Collider2D&) override {
        ++_taken;
        // Runs while the step's events are still being handed out, so others for this object may
        // be waiting.
        GetEngine().Destroy(GetGameObject());
    }

private:
    // Refers to the test's own counter, so the count can be read after the component is gone.
    int& _taken;
};

TEST_F(Collider2DTest, EventsOfAnObjectDestroyedByAHandlerAreDropped) {
    GameObject& pickup = Object("pickup", {0.f, 0.f});
    pickup.AddComponent<CircleCollider2D>(CircleCollider2DDef{.IsTrigger = true});
    int taken = 0;
    pickup.AddComponent<TakenOnce>(taken);
    // The plain reference must not be used once the pickup is destroyed; this handle can still be
    // asked and then tests false.
    Ref<GameObject> ref(pickup);
    // Both are inside at the first step.
    auto& first = Mover("first", -0.9f, 0.f);
    // At 0.9 from the centre each car overlaps the pickup, as the radii add up to 1, but the cars
    // are 1.8 apart and do not touch each other.
    auto& second = Mover("second", 0.9f, 0.f);

    Engine.Step(0.02f);
    EXPECT_FALSE(ref);
    // Both entries fall in the same step, so a second delivery after the destroy would make this
    // 2.
    EXPECT_EQ(taken, 1);
    // The car whose entry came first may have heard of it; the later one is dropped.
    EXPECT_LE(first.Triggers.size() + second.Triggers.size(), 1u);
    Steps(5);
    EXPECT_EQ(taken, 1);
}

TEST_F(Collider2DTest, TransformScaleSizesTheShapeAlsoWhenItChanges) {
    GameObject& post = Object("post", {0.f, 0.f});
    post.GetTransform().SetLocalScale({2.f, 1.f, 1.f});  // the larger axis sizes a circle
    post.AddComponent<CircleCollider2D>(CircleCollider2DDef{.Radius = 0.5f});
    auto& car = Mover("car", -5.f, 5.f);

    Steps(100);
    ASSERT_EQ(car.Hits.size(), 1u);
    // Radius 0.5 times the larger scale 2 gives 1, so the post's left edge is at -1.
    EXPECT_NEAR(car.Hits[0].Contacts.at(0).Point.x, -1.f, 0.1f);

    post.GetTransform().SetLocalScale({3.f, 3.f, 1.f});
    // Moving the car away ends the first contact, so the next touch counts as a new begin. Its
    // speed is set again because the hit took it.
    car.GetTransform().SetPosition({-6.f, 0.f});
    car.GetComponent<Rigidbody2D>()->SetVelocity({5.f, 0.f});
    Steps(100);
    ASSERT_EQ(car.Hits.size(), 2u);
    // The new scale makes the radius 0.5 * 3 = 1.5, and the contact moves out with it.
    EXPECT_NEAR(car.Hits[1].Contacts.at(0).Point.x, -1.5f, 0.1f);
}

TEST_F(Collider2DTest, ColliderOnAChildMovesWithTheBodyAndReportsToBothObjects) {
    GameObject& car = Object("car", {-5.f, 0.f});
    auto& carLog = car.AddComponent<ContactLog>();
    GameObject& bumper = car.CreateChild("bumper");
    bumper.GetTransform().SetLocalPosition({2.f, 0.f});
    auto& bumperCollider = bumper.AddComponent<CircleCollider2D>();
    auto& bumperLog = bumper.AddComponent<ContactLog>();
    // The body arrives after the child's collider, which must still attach to it. The car has no
    // collider of its own, so every hit comes through the bumper.
    auto& body = Body(car, {5.f, 0.f});
    EXPECT_EQ(bumperCollider.AttachedRigidbody(), &body);

    GameObject& post = Object("post", {0.f, 0.f});
    post.AddComponent<CircleCollider2D>();

    Steps(100);
    ASSERT_EQ(bumperLog.Hits.size(), 1u);
    ASSERT_EQ(carLog.Hits.size(), 1u);
    EXPECT_EQ(carLog.Hits[0].Other, "post");
    EXPECT_EQ(carLog.Hits[0].Own, &bumperCollider);
    // The circles touch when the bumper's centre is at -1; the car's origin is 2 behind it, at -3.
    // Each log notes the position of its own object.
    EXPECT_NEAR(carLog.Hits[0].PositionAtHit.x, -3.f, 0.1f);
    EXPECT_NEAR(bumperLog.Hits[0].PositionAtHit.x, -1.f, 0.1f);
}

TEST_F(Collider2DTest, StaticColliderMovedByCodeCollidesAtItsNewPlace) {
    GameObject& wall = Object("wall", {0.f, 0.f});
    wall.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {1.f, 10.f}});
    auto& car = Mover("car", -5.f, 5.f);
    // One step runs with the wall at x = 0, so the move below has to reach a collider that has
    // already been simulated. The car is then only at -4.9, still left of the new place.
    Steps(1);
    wall.GetTransform().SetPosition({-2.f, 0.f});

    Steps(100);
    ASSERT_EQ(car.Hits.size(), 1u);
    // The wall is 1 wide, so its left face is now at -2 - 0.5 = -2.5, and the car's centre stops
    // about 0.5 before that, near -3.
    EXPECT_NEAR(car.Hits[0].Contacts.at(0).Point.x, -2.5f, 0.1f);
    EXPECT_LT(car.GetTransform().Position().x, -2.9f);
}

}  // namespace
