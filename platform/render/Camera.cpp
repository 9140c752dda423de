/*
 * Converts points between world, viewport and screen with one perspective rule: the visible height
 * grows with depth, and the width is that height times Screen::Aspect. Both directions take the
 * height from ViewHeightAt, so they undo each other for an unchanged camera pose. Main picks the
 * first enabled camera among the tagged objects.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace Platform {

Camera* Camera::Main(const Engine& engine) {
    for (GameObject* object : engine.FindObjectsWithTag("MainCamera"))
        if (auto* camera = object->GetComponent<Camera>(); camera && camera->Enabled())
            return camera;
    return nullptr;
}

float Camera::ViewHeightAt(float depth) const {
    // The clamp keeps the height above zero while NearDistance is positive, so dividing by it
    // works even for points behind the camera. With the defaults, depth 2 gives about 7.2 units,
    // and 720 / 7.2 is 100.
    return 2.f * std::max(depth, NearDistance) * std::tan(FieldOfView * 0.5f * Deg2Rad);
}

float Camera::ScreenScaleAt(float depth) const {
    return Screen::Height / ViewHeightAt(depth);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec3 screen = WorldToScreenPoint(world);
    return {screen.x / Screen::Width, screen.y / Screen::Height, screen.z};
}

Vec3 Camera::WorldToScreenPointFrom(Vec3 eye, float rotation, Vec3 world) const {
    const float depth = world.z - eye.z;
    const float height = ViewHeightAt(depth);
    // Turning by -rotation undoes the camera's turn.
    const Vec2 offset = (world - eye).XY().Rotated(-rotation);
    return {(0.5f + offset.x / (height * Screen::Aspect)) * Screen::Width,
            (0.5f + offset.y / height) * Screen::Height, depth};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const Transform& t = GetTransform();
    const Vec3 eye = t.Position();
    const float height = ViewHeightAt(viewport.z);
    const Vec2 offset{(viewport.x - 0.5f) * height * Screen::Aspect, (viewport.y - 0.5f) * height};
    const Vec2 world = eye.XY() + offset.Rotated(t.Rotation());
    return {world.x, world.y, eye.z + viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    return WorldToScreenPointFrom(t.Position(), t.Rotation(), world);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint({screen.x / Screen::Width, screen.y / Screen::Height, screen.z});
}

}  // namespace Platform
