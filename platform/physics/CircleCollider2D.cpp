/*
 * Keeps a circle's radius and hands it to Collider2D as a shape; setting an equal radius returns
 * early and causes no refit.
 */
#include "platform/physics/CircleCollider2D.h"

namespace Platform {

CircleCollider2D::CircleCollider2D(CircleCollider2DDef def)
    : Collider2D(def.Offset, def.IsTrigger, def.Friction, def.Bounciness), _radius(def.Radius) {}

void CircleCollider2D::SetRadius(float radius) {
    if (radius == _radius)
        return;
    _radius = radius;
    ShapeChanged();
}

ColliderShape2D CircleCollider2D::Shape() const {
    return {ColliderShape2D::Kind::Circle, {}, _radius};
}

}  // namespace Platform
