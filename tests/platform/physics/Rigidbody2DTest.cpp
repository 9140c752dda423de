/*
 * Runs rigid bodies through whole physics steps and compares their velocity, position, inertia and
 * links to colliders with values worked out by hand. Each test builds its objects first, advances
 * the world with Steps and only then reads the bodies. A step lasts 0.02 s, so Steps(50) is one
 * second, and an acceleration per second can be read straight off as the velocity gained from
 * rest.
 */
#include "platform/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace Platform;

namespace {

class Rigidbody2DTest : public TestSupport::PhysicsTest {};

// Pushes its body from FixedUpdate, as a car's force step does.
class Pusher final : public Component {
public:
    // In the body's own axes when Relative is set, otherwise in world axes.
    Vec2 Force;
    bool Relative = false;
    ForceMode2D Mode = ForceMode2D::Force;
    float Torque = 0.f;
    // Counts the FixedUpdate calls, so the test can tell that the pushes ran once per step.
    int Steps = 0;

    void FixedUpdate() override {
        // Looked up at each step and used without a check, so a Pusher needs a Rigidbody2D on the
        // same object.
        auto* body = GetComponent<Rigidbody2D>();
        // An impulse is given once; a force is applied every step.
        if (Mode == ForceMode2D::Impulse && Steps > 0) {
            // The step still counts, so the expected 50 holds for the impulse row too.
            ++Steps;
            return;
        }
        ++Steps;
        if (Relative)
            body->AddRelativeForce(Force, Mode);
        else
            body->AddForce(Force, Mode);
        // Torque shares the mode of the force: a steady 0.5 for 1 s gives 0.5 / (1/3) = 1.5 rad/s,
        // a single impulse of 0.1 gives 0.1 / (1/3) = 0.3 rad/s.
        body->AddTorque(Torque, Mode);
    }
};

// A steady force gives force × time / mass, so {3, 4} × 1 s / 2 = {1.5, 2}. An impulse has no time
// factor: 4 / 2 = 2. The relative force {0, 10} on a body turned by 90 degrees points along world
// -x and gives {-5, 0}.
TEST_F(Rigidbody2DTest, ForcesOverFiftyStepsGiveTheExpectedVelocities) {
    struct Case {
        const char* Name;
        Vec2 Force;
        bool Relative;
        ForceMode2D Mode;
        float Torque;
        float Rotation;  // of the body, degrees
        Vec2 Velocity;   // after 50 steps of 0.02 s
        // In degrees per second, hence the Rad2Deg in the rows.
        float AngularVelocity;
    };
    // Mass 2 and a unit box: inertia 2 × (1 + 1) / 12 = 1/3.
    const Case cases[] = {
        {"world force", {3.f, 4.f}, false, ForceMode2D::Force, 0.f, 0.f, {1.5f, 2.f}, 0.f},
        {"world force on a turned body",
         {3.f, 0.f},
         false,
         ForceMode2D::Force,
         0.f,
         90.f,
         {1.5f, 0.f},
         0.f},
        {"relative force", {0.f, 10.f}, true, ForceMode2D::Force, 0.f, 90.f, {-5.f, 0.f}, 0.f},
        {"torque", {}, false, ForceMode2D::Force, 0.5f, 0.f, {}, 1.5f * Rad2Deg},
        {"impulses",
         {4.f, 0.f},
         false,
         ForceMode2D::Impulse,
         0.1f,
         0.f,
         {2.f, 0.f},
         0.3f * Rad2Deg},
    };
    float x = 0.f;
    std::vector<std::pair<const Case*, Rigidbody2D*>> bodies;
    for (const Case& c : cases) {
        GameObject& o = Object(c.Name, {x, 0.f});
        x += 10.f;  // far apart, so they never touch
        o.GetTransform().SetRotation(c.Rotation);
        o.AddComponent<BoxCollider2D>();
        // Angular drag is set to zero because it would slow the spin below torque × time /
        // inertia.
        auto& body = Body(o, {}, {.Mass = 2.f, .AngularDrag = 0.f});
        auto& pusher = o.AddComponent<Pusher>();
        pusher.Force = c.Force;
        pusher.Relative = c.Relative;
        pusher.Mode = c.Mode;
        pusher.Torque = c.Torque;
        bodies.emplace_back(&c, &body);
    }
    Steps(50);
    for (auto [c, body] : bodies) {
        SCOPED_TRACE(c->Name);
        EXPECT_EQ(body->GetComponent<Pusher>()->Steps, 50);
        EXPECT_NEAR(body->Inertia(), 1.f / 3.f, 1e-4f);
        EXPECT_NEAR(body->Velocity().x, c->Velocity.x, 1e-3f);
        EXPECT_NEAR(body->Velocity().y, c->Velocity.y, 1e-3f);
        EXPECT_NEAR(body->AngularVelocity(), c->AngularVelocity, 1e-2f);
    }
}

// Velocity gained is gravity × scale × time, so scale 2 gives -9.81 × 2 × 1 s = -19.62. The
// kinematic body keeps its starting velocity and gains none from gravity.
TEST_F(Rigidbody2DTest, GravityScalesPerBodyAndMovesOnlyDynamicBodies) {
    Physics().WorldOf(ActiveScene()).SetGravity({0.f, -9.81f});
    struct Case {
        const char* Name;
        Rigidbody2DDef Def;
        Vec2 Start;     // velocity
        Vec2 Velocity;  // after one second
    };
    const Case cases[] = {
        {"scale 1", {}, {}, {0.f, -9.81f}},
        {"scale 2", {.GravityScale = 2.f}, {}, {0.f, -19.62f}},
        {"scale 0", {.GravityScale = 0.f}, {1.f, 0.f}, {1.f, 0.f}},
        {"kinematic", {.BodyType = RigidbodyType2D::Kinematic}, {1.f, 0.f}, {1.f, 0.f}},
        {"static", {.BodyType = RigidbodyType2D::Static}, {}, {}},
    };
    float x = 0.f;
    std::vector<Rigidbody2D*> bodies;
    for (const Case& c : cases) {
        GameObject& o = Object(c.Name, {x, 0.f});
        x += 10.f;
        o.AddComponent<CircleCollider2D>();
        bodies.push_back(&Body(o, c.Start, c.Def));
    }
    Steps(50);
    // Bodies were added in the order of the cases, so one index serves both.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_NEAR(bodies[i]->Velocity().x, cases[i].Velocity.x, 1e-3f);
        EXPECT_NEAR(bodies[i]->Velocity().y, cases[i].Velocity.y, 1e-3f);
        // The simulation moves the transform along.
        EXPECT_EQ(bodies[i]->GetTransform().Position().XY(), bodies[i]->Position());
    }
}

TEST_F(Rigidbody2DTest, FollowsItsTransformWhenCodeMovesItAndKeepsItsVelocity) {
    GameObject& parent = Object("parent", {0.f, 0.f});
    GameObject& child = parent.CreateChild("child");
    child.GetTransform().SetLocalPosition({1.f, 0.f});
    auto& body = Body(child, {1.f, 0.f});
    Steps(50);
    EXPECT_NEAR(child.GetTransform().Position().x, 2.f, 1e-3f);

    child.GetTransform().SetPosition({10.f, 5.f});
    child.GetTransform().SetRotation(30.f);
    Steps(1);
    // The step starts from the place the transform was given and then moves on: 10 + 1 × 0.02 =
    // 10.02. The velocity is in world axes, so the 30 degree turn leaves y at 5.
    EXPECT_NEAR(body.Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(body.Position().y, 5.f, 1e-4f);
    EXPECT_NEAR(body.Rotation(), 30.f, 1e-3f);
    EXPECT_NEAR(body.Velocity().x, 1.f, 1e-5f);

    // Moving the parent by code moves the body with it.
    parent.GetTransform().SetPosition({0.f, -5.f});
    // The parent's shift of -5 takes the child from y = 5 to 0, while x gains another 0.02.
    Steps(1);
    EXPECT_NEAR(body.Position().x, 10.04f, 1e-3f);
    EXPECT_NEAR(body.Position().y, 0.f, 1e-3f);
}

TEST_F(Rigidbody2DTest, ColliderJoinsABodyAddedLaterAndTurnsStaticWhenItGoes) {
    GameObject& o = Object("o", {0.f, 0.f});
    auto& box = o.AddComponent<BoxCollider2D>();
    PhysicsWorld& world = Physics().WorldOf(ActiveScene());
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    // A collider without a rigid body still counts as one body in the world.
    EXPECT_EQ(world.BodyCount(), 1);

    auto& body = Body(o, {}, {.Mass = 3.f});
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    ASSERT_EQ(body.AttachedColliders().size(), 1u);
    EXPECT_EQ(world.BodyCount(), 1);  // the collider's own static body is gone
    EXPECT_NEAR(body.Inertia(), 3.f / 6.f, 1e-4f);

    Engine.Destroy(body);
    // Destroy takes effect only when the frame ends, so a step has to pass before the checks.
    Steps(1);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    // Again the collider's own body, now that the rigid body has gone.
    EXPECT_EQ(world.BodyCount(), 1);

    Engine.Destroy(o);
    Steps(1);
    EXPECT_EQ(world.BodyCount(), 0);
}

}  // namespace
