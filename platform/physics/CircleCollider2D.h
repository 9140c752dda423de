#pragma once

#include "platform/physics/Collider2D.h"

namespace Platform {

struct CircleCollider2DDef {
    float Radius = 0.5f;  ///< world units before the transform's scale (the larger of x and y)
    Vec2 Offset{};        ///< world units before the transform's scale
    bool IsTrigger = false;
    float Friction = 0.4f;
    float Bounciness = 0.f;
};

/// A circle collider.
class CircleCollider2D final : public Collider2D {
public:
    explicit CircleCollider2D(CircleCollider2DDef def = {});

    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    ColliderShape2D Shape() const override;

private:
    float _radius;
};

}  // namespace Platform
