/*
 * Gives UI elements their rectangle, their tinted colour and the quad to draw. OutputQuad takes
 * the world corners, moves them to the drawn pose where that differs, and maps them to the output.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

RectTransform* Graphic::Rect() const {
    // The flag is separate because null is a valid answer: without it a plain Transform would be
    // cast again on every call.
    if (!_rectKnown) {
        _rect = dynamic_cast<RectTransform*>(&GetTransform());
        _rectKnown = true;
    }
    return _rect;
}

Color Graphic::DrawnColor() const {
    return {Color.r * _stateTint.r, Color.g * _stateTint.g, Color.b * _stateTint.b,
            Color.a * _stateTint.a};
}

bool Graphic::OutputQuad(const ScreenMapping& mapping, Quad& quad) const {
    const RectTransform* rect = Rect();
    if (!rect)
        return false;
    const Transform::WorldPose pose = rect->World();
    Vec3 corners[4];
    rect->WorldCorners(pose, corners);
    // A flying icon with a body is drawn between its last two physics steps, as sprites are.
    Vec3 drawn;
    float drawnRotation = 0.f;
    rect->DrawnPose(pose, drawn, drawnRotation);
    const Vec3 at = pose.Position;
    const float turn = drawnRotation - pose.Rotation;
    const bool moved = drawn != at || turn != 0.f;
    for (int i = 0; i < 4; ++i) {
        Vec2 corner = corners[i].XY();
        // Turned about the pose's position, then carried to the drawn one.
        if (moved)
            corner = drawn.XY() + (corner - at.XY()).Rotated(turn);
        quad.Corners[i] = mapping.ToOutput(corner);
    }
    return true;
}

}  // namespace Platform
