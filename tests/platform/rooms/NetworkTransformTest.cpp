// Copies of another client's body, steered onto its owner's path, without a network: the
// owner's states are handed to NetworkObjects as RoomClient::Service() would hand them.
#include "platform/rooms/NetworkTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "tests/platform/physics/PhysicsFixture.h"
#include "tests/platform/rooms/NetworkTestSupport.h"

namespace NetworkTests {
namespace {

using TestSupport::ContactLog;

constexpr float Step = 0.02f;  // one physics step per frame: the body moves every frame

class NetworkTransformTest : public ::testing::Test {
protected:
    NetworkTransformTest() {
        Log::SetStderr(false);
        // A car-like body 2.5 long along x, as a template may make it: gravity on, some drag.
        peer.Templates->RegisterTemplate("Prefabs/Bumper", [](GameObject& root) {
            Rigidbody2DDef def;
            def.LinearDrag = 0.5f;
            root.AddComponent<Rigidbody2D>(def);
            BoxCollider2DDef box;
            box.Size = {2.5f, 1.2f};
            root.AddComponent<BoxCollider2D>(box);
            root.AddComponent<NetworkTransform>();
            root.AddComponent<ContactLog>();
        });
    }
    ~NetworkTransformTest() override { Log::SetStderr(true); }

    GameObject& Copy(int viewId, Vec2 at) {
        peer.Objects->OnInstantiate(Remote(viewId, "Prefabs/Bumper", {at.x, at.y, 0.f}));
        return *peer.Copy(viewId);
    }
    // One frame of one physics step, the owner's clock moving with ours.
    void Frame(OwnerPath& owner) {
        owner.Advance(Step);
        peer.Engine->Step(Step);
    }

    EnginePeer peer{"b"};
};

TEST_F(NetworkTransformTest, ACopyIsSteeredAlongItsOwnersPathAsADynamicBody) {
    GameObject& copy = Copy(2001, {0, 0});
    auto& body = *copy.GetComponent<Rigidbody2D>();
    const float speed = 6.f;
    OwnerPath owner{*peer.Objects, 2001, [&](double t) {
                        return Vec2{speed * static_cast<float>(t), 0.5f * std::sin(float(t))};
                    }};
    float lastX = 0;
    for (int frame = 0; frame < 150; ++frame) {
        Frame(owner);
        const float x = copy.GetTransform().Position().x;
        if (frame > 20) {
            EXPECT_NEAR(x - lastX, speed * Step, 0.01f) << frame;  // even, every step
        }
        lastX = x;
    }
    EXPECT_EQ(body.BodyType(), RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(body.GravityScale(), 0.f);  // the owner's path has its own
    const double shownAt = owner.Now - InterpolationSettings{}.Delay;
    const Vec3 at = copy.GetTransform().Position();
    EXPECT_NEAR(at.x, speed * shownAt, 0.05);
    EXPECT_NEAR(at.y, 0.5 * std::sin(shownAt), 0.02);
    EXPECT_NEAR(body.Velocity().x, speed, 0.2f);
}

// A local car driven into the copy of a car coming the other way. The owner's car stops where
// its own crash put it; the copy shows that a delay later.
TEST_F(NetworkTransformTest, ACrashWithACopyPushesBothAndTheCopyReturnsSmoothlyToItsPath) {
    GameObject& copy = Copy(2001, {4, 0});
    const auto path = [](double t) { return Vec2{std::max(4.f - 5.f * float(t), 1.5f), 0.f}; };
    OwnerPath owner{*peer.Objects, 2001, path};

    GameObject& car = peer.Engine->Scenes().ActiveScene()->CreateObject("car");
    car.GetTransform().SetPosition({-4.f, 0.f, 0.f});
    Rigidbody2DDef def;
    def.GravityScale = 0.f;
    auto& carBody = car.AddComponent<Rigidbody2D>(def);
    BoxCollider2DDef box;
    box.Size = {2.5f, 1.2f};
    car.AddComponent<BoxCollider2D>(box);
    auto& carLog = car.AddComponent<ContactLog>();
    carBody.SetVelocity({10.f, 0.f});

    int frame = 0;
    while (carLog.Hits.empty() && frame++ < 100)
        Frame(owner);
    ASSERT_EQ(carLog.Hits.size(), 1u);
    // The copy moved at its owner's speed into the crash: the speed that sets the damage.
    EXPECT_NEAR(carLog.Hits[0].RelativeVelocity.Length(), 15.f, 0.75f);
    EXPECT_EQ(copy.GetComponent<ContactLog>()->Hits.size(), 1u);
    // Both gave way, as two cars of one mass do: neither drove on nor stood like a wall.
    EXPECT_LT(carBody.Velocity().x, 6.f);
    EXPECT_GT(copy.GetComponent<Rigidbody2D>()->Velocity().x, -3.f);

    float lastX = copy.GetTransform().Position().x;
    for (int i = 0; i < 60; ++i) {
        Frame(owner);
        const float x = copy.GetTransform().Position().x;
        EXPECT_LT(std::abs(x - lastX), 5.f * Step + 0.1f) << i;  // no visible jump
        lastX = x;
    }
    EXPECT_NEAR(lastX, 1.5f, 0.05f);  // back on its owner's path
    EXPECT_LT(car.GetTransform().Position().x, 1.5f - 2.5f + 0.05f);
}

TEST_F(NetworkTransformTest, AJumpOfTheOwnerIsShownAtOnceAndACopyHeldBackIsPutOnItsPath) {
    struct Case {
        const char* What;
        bool Wall;  // something here that the owner did not meet holds the copy back
    };
    for (const Case c : {Case{"respawn", false}, Case{"held back", true}}) {
        peer.Engine->Scenes().LoadSceneAsync("Game");
        peer.Engine->Step(Step);
        GameObject& copy = Copy(2001, {0, 0});
        if (c.Wall) {
            GameObject& wall = peer.Engine->Scenes().ActiveScene()->CreateObject("wall");
            wall.GetTransform().SetPosition({3.f, 0.f, 0.f});
            BoxCollider2DDef box;
            box.Size = {0.5f, 20.f};
            wall.AddComponent<BoxCollider2D>(box);
        }
        // Drives right at 4/s; the respawn jumps 20 ahead at 1 s.
        OwnerPath owner{*peer.Objects, 2001, [&](double t) {
                            const float x = 4.f * static_cast<float>(t);
                            return Vec2{!c.Wall && t >= 1.0 ? x + 20.f : x, 0.f};
                        }};
        float farthestStep = 0;
        float lastX = 0;
        for (int frame = 0; frame < 150; ++frame) {
            Frame(owner);
            const float x = copy.GetTransform().Position().x;
            farthestStep = std::max(farthestStep, x - lastX);
            lastX = x;
            // Never swept across the gap or through the wall.
            EXPECT_FALSE(x > 6.f && x < 20.f && !c.Wall) << c.What << " " << frame;
        }
        EXPECT_GT(farthestStep, 2.f) << c.What;  // put there in one step
        EXPECT_NEAR(lastX, 4.f * (owner.Now - InterpolationSettings{}.Delay) + (c.Wall ? 0 : 20),
                    0.1f)
            << c.What;
    }
}

}  // namespace
}  // namespace NetworkTests
