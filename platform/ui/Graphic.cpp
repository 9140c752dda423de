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
    for (int i = 0; i < 4; ++i)
        quad.Corners[i] = mapping.ToOutput(corners[i].XY());
    return true;
}

}  // namespace Platform
