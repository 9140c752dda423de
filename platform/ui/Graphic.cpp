#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

RectTransform* Graphic::Rect() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

Color Graphic::DrawnColor() const {
    return {Color.r * _stateTint.r, Color.g * _stateTint.g, Color.b * _stateTint.b,
            Color.a * _stateTint.a};
}

bool Graphic::OutputQuad(const ScreenMapping& mapping, Quad& quad) const {
    const RectTransform* rect = Rect();
    if (!rect)
        return false;
    Vec3 corners[4];
    rect->WorldCorners(corners);
    // A flying icon with a body is drawn between its last two physics steps, as sprites are.
    Vec3 drawn;
    float drawnRotation = 0.f;
    rect->DrawnPose(drawn, drawnRotation);
    const Vec3 at = rect->Position();
    const float turn = drawnRotation - rect->Rotation();
    const bool moved = drawn != at || turn != 0.f;
    for (int i = 0; i < 4; ++i) {
        Vec2 corner = corners[i].XY();
        if (moved)
            corner = drawn.XY() + (corner - at.XY()).Rotated(turn);
        quad.Corners[i] = mapping.ToOutput(corner);
    }
    return true;
}

}  // namespace Platform
