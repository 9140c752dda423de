/*
 * Keeps a box's full size and hands it to Collider2D as a shape, asking for a refit only when the
 * size really changes.
 */
#include "platform/physics/BoxCollider2D.h"

namespace Platform {

BoxCollider2D::BoxCollider2D(BoxCollider2DDef def)
    : Collider2D(def.Offset, def.IsTrigger, def.Friction, def.Bounciness), _size(def.Size) {}

void BoxCollider2D::SetSize(Vec2 size) {
    if (size == _size)
        return;
    _size = size;
    ShapeChanged();
}

ColliderShape2D BoxCollider2D::Shape() const {
    return {ColliderShape2D::Kind::Box, _size, 0.f};
}

}  // namespace Platform
