#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace Platform;

namespace {

class PhysicsSystemTest : public TestSupport::PhysicsTest {
protected:
    PhysicsSystemTest() {
        Engine.Scenes().Register("Next", [](Scene&) {});
    }

    void LoadNext() {
        Engine.Scenes().LoadSceneAsync("Next");
        Engine.Step(0.02f);
    }
};

TEST_F(PhysicsSystemTest, SceneWorldGoesWithItsSceneAndSurvivorsMoveOnInTheirs) {
    GameObject& crate = Object("crate", {0.f, 0.f});
    crate.AddComponent<BoxCollider2D>();
    Body(crate, {1.f, 0.f});
    GameObject& window = Object("window", {0.f, 0.f});
    window.AddComponent<BoxCollider2D>();
    auto& icon = Body(window, {0.f, 50.f});
    window.DontDestroyOnLoad();
    Steps(1);
    EXPECT_EQ(Physics().WorldCount(), 2);
    PhysicsWorld* persistent = Physics().FindWorld(Engine.Scenes().PersistentScene());
    ASSERT_NE(persistent, nullptr);
    EXPECT_EQ(persistent->BodyCount(), 1);

    LoadNext();
    EXPECT_EQ(Physics().WorldCount(), 1);
    EXPECT_EQ(Physics().FindWorld(ActiveScene()), nullptr);
    EXPECT_EQ(persistent->BodyCount(), 1);
    // The survivor kept its speed and falls on under the default gravity.
    const float y = window.GetTransform().Position().y;
    Steps(1);
    EXPECT_NEAR(window.GetTransform().Position().y - y, (50.f - 9.81f * 0.06f) * 0.02f, 1e-3f);
    EXPECT_EQ(icon.AttachedColliders().size(), 1u);
}

TEST_F(PhysicsSystemTest, BodyMovedToTheSurvivorsBeforeItsSceneGoesIsCarriedAcross) {
    GameObject& root = Object("root", {0.f, 0.f});
    root.AddComponent<CircleCollider2D>();
    auto& body = Body(root, {2.f, 0.f});
    GameObject& post = Object("post", {5.f, 0.f});
    post.AddComponent<CircleCollider2D>();
    post.DontDestroyOnLoad();
    Steps(1);
    root.DontDestroyOnLoad();
    LoadNext();  // the scene world goes before any step saw the move

    PhysicsWorld* persistent = Physics().FindWorld(Engine.Scenes().PersistentScene());
    ASSERT_NE(persistent, nullptr);
    EXPECT_EQ(Physics().WorldCount(), 1);
    EXPECT_EQ(persistent->BodyCount(), 2);
    body.SetGravityScale(0.f);
    EXPECT_NEAR(body.Velocity().x, 2.f, 1e-4f);
    auto& log = root.AddComponent<TestSupport::ContactLog>();
    Steps(150);
    EXPECT_EQ(log.Hits.size(), 1u);  // it meets the static post in the new world
}

TEST_F(PhysicsSystemTest, WorldsKeepTheirOwnGravity) {
    GameObject& car = Object("car", {0.f, 0.f});
    car.AddComponent<CircleCollider2D>();
    auto& carBody = Body(car);
    GameObject& icon = Object("icon", {0.f, 0.f}, &Engine.Scenes().PersistentScene());
    icon.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {100.f, 100.f}});
    auto& iconBody = Body(icon);

    Steps(50);
    EXPECT_EQ(carBody.Velocity(), Vec2{});
    EXPECT_NEAR(iconBody.Velocity().y, -9.81f, 1e-3f);
}

TEST_F(PhysicsSystemTest, CanvasWorldLetsIconsFlyAtCanvasSpeeds) {
    // A falling celebration icon: 100 px wide, gravity scale 40, an upward kick of 400 px/s.
    GameObject& icon = Object("icon", {0.f, 0.f}, &Engine.Scenes().PersistentScene());
    icon.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {100.f, 100.f}});
    auto& body = Body(icon, {}, {.AngularDrag = 0.f, .GravityScale = 40.f});
    body.AddForce({0.f, 400.f}, ForceMode2D::Impulse);
    body.AddTorque(90.f, ForceMode2D::Impulse);

    Steps(25);
    // 8 px a step at first: Box2D would cap an unscaled body at 2 units a step.
    const float g = 9.81f * 40.f;
    EXPECT_NEAR(body.Velocity().y, 400.f - g * 0.5f, 0.05f);
    float y = 0.f;
    for (int k = 1; k <= 25; ++k)
        y += (400.f - g * 0.02f * k) * 0.02f;
    EXPECT_NEAR(icon.GetTransform().Position().y, y, 0.05f);
    // Inertia of a 100 px box of 1 kg: (100² + 100²) / 12.
    EXPECT_NEAR(body.AngularVelocity(), 90.f / (20000.f / 12.f) * Rad2Deg, 1e-3f);
}

TEST_F(PhysicsSystemTest, SceneBuilderTurnsGravityOffForItsOwnWorldOnly) {
    // The builder sets up its world before any body exists, the body falls in the next scene.
    Engine.Scenes().Register("TopDown", [](Scene& scene) {
        PhysicsWorld::Of(scene).SetGravity(PhysicsWorld::NoGravity);
        GameObject& car = scene.CreateObject("car");
        car.AddComponent<CircleCollider2D>();
        car.AddComponent<Rigidbody2D>();
    });
    const auto carBody = [&] { return Engine.Find("car")->GetComponent<Rigidbody2D>(); };
    for (int visit = 0; visit < 2; ++visit) {
        Engine.Scenes().LoadSceneAsync("TopDown");
        Engine.Step(0.02f);
        EXPECT_EQ(PhysicsWorld::Of(ActiveScene()).Gravity(), PhysicsWorld::NoGravity);
        Steps(50);
        EXPECT_EQ(carBody()->Velocity(), Vec2{});
        EXPECT_EQ(Engine.Find("car")->GetTransform().Position(), Vec3{});

        LoadNext();  // a scene that says nothing keeps the default
        GameObject& crate = Object("crate", {0.f, 0.f});
        crate.AddComponent<BoxCollider2D>();
        auto& body = Body(crate);
        Steps(50);
        EXPECT_NEAR(body.Velocity().y, -9.81f, 1e-3f);
    }
}

}  // namespace
