#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform {

class Engine;

/// Looks along +z at the arena plane from its object's position: a camera at z = -2 sees the
/// plane z = 0 from a distance of 2, and moving it farther back (more negative z) widens the view.
/// Its object's z-rotation turns the view. The viewport is the whole 16:9 screen.
///
/// Viewport points run 0..1 from the bottom-left corner; screen points are screen units
/// (1280x720, y up). The z of a viewport or screen point is the depth in front of the camera.
class Camera final : public Component {
public:
    /// Vertical view angle in degrees. The default shows one world unit as 100 screen units
    /// (the physics' PixelsPerUnit) from a distance of 2, where the driving camera rests.
    float FieldOfView = 121.8908f;
    /// What the world shows where no sprite is.
    Platform::Color Background{0.12f, 0.14f, 0.18f, 1.f};
    /// Depth in world units below which nothing is drawn.
    float NearDistance = 0.01f;

    /// The camera on the first active object tagged "MainCamera", or nullptr.
    static Camera* Main(const Engine& engine);

    /// World units seen from the bottom to the top of the screen at this depth.
    float ViewHeightAt(float depth) const;
    /// Screen units per world unit at this depth.
    float ScreenScaleAt(float depth) const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// As WorldToScreenPoint with the camera at the given pose (its drawn pose, when drawing).
    Vec3 WorldToScreenPointFrom(Vec3 eye, float rotation, Vec3 world) const;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Platform
