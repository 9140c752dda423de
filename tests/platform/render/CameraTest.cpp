#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "support/EngineTest.h"

using namespace Platform;

namespace {

class CameraProjection : public TestSupport::EngineTest {
protected:
    Camera& MakeCamera(Vec3 position, float rotation = 0.f) {
        GameObject& object = ActiveScene().CreateObject("Main Camera");
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(rotation);
        return object.AddComponent<Camera>();
    }
};

}  // namespace

TEST_F(CameraProjection, WorldAndViewportRoundTrip) {
    Camera& camera = MakeCamera({3.f, -2.f, -2.f}, 30.f);
    EXPECT_EQ(Camera::Main(Engine), &camera);
    const Vec3 points[] = {{3.f, -2.f, 0.f}, {4.5f, 1.f, 0.f}, {-10.f, 7.f, 0.f}, {0.f, 0.f, 3.f}};
    for (Vec3 world : points) {
        const Vec3 viewport = camera.WorldToViewportPoint(world);
        const Vec3 back = camera.ViewportToWorldPoint(viewport);
        EXPECT_NEAR(back.x, world.x, 1e-4f);
        EXPECT_NEAR(back.y, world.y, 1e-4f);
        EXPECT_NEAR(back.z, world.z, 1e-4f);
        const Vec3 screen = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.x, viewport.x * 1280.f, 1e-3f);
        const Vec3 again = camera.ScreenToWorldPoint(screen);
        EXPECT_NEAR(again.x, world.x, 1e-3f);
        EXPECT_NEAR(again.y, world.y, 1e-3f);
    }
    // At rest (distance 2) a world unit spans 100 screen units, the physics' pixels per unit.
    EXPECT_NEAR(camera.ScreenScaleAt(2.f), 100.f, 0.01f);
    // The camera's own place is the middle of the viewport, at its distance.
    const Vec3 centre = camera.WorldToViewportPoint({3.f, -2.f, 0.f});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 2.f, 1e-5f);
}

TEST_F(CameraProjection, MovingBackWidensTheViewAndUpIsUp) {
    Camera& camera = MakeCamera({0.f, 0.f, -2.f});
    camera.FieldOfView = 90.f;  // sees as high as twice its distance
    const Vec3 top = camera.WorldToViewportPoint({0.f, 2.f, 0.f});
    EXPECT_NEAR(top.y, 1.f, 1e-5f);
    const Vec3 right = camera.WorldToViewportPoint({2.f * 16.f / 9.f, 0.f, 0.f});
    EXPECT_NEAR(right.x, 1.f, 1e-5f);
    // Farther back (as a faster car moves it) the same point comes nearer the middle.
    camera.GetTransform().SetPosition({0.f, 0.f, -4.f});
    EXPECT_NEAR(camera.WorldToViewportPoint({0.f, 2.f, 0.f}).y, 0.75f, 1e-5f);
    EXPECT_NEAR(camera.ViewHeightAt(4.f), 8.f, 1e-4f);
    // Turned a quarter counter-clockwise, its up is world -x: that is where the top shows.
    camera.GetTransform().SetRotation(90.f);
    EXPECT_NEAR(camera.WorldToViewportPoint({-2.f, 0.f, 0.f}).y, 0.75f, 1e-5f);
    EXPECT_NEAR(camera.WorldToViewportPoint({-2.f, 0.f, 0.f}).x, 0.5f, 1e-5f);
}

TEST_F(CameraProjection, MainIsTheCameraTaggedMainCamera) {
    GameObject& other = ActiveScene().CreateObject("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(Engine), nullptr);
    Camera& main = MakeCamera({});
    EXPECT_EQ(Camera::Main(Engine), &main);
    main.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(Engine), nullptr);
}
