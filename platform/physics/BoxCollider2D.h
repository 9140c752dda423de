#pragma once

#include "platform/physics/Collider2D.h"

namespace Platform {

struct BoxCollider2DDef {
    Vec2 Size{1.f, 1.f};  ///< world units before the transform's scale
    Vec2 Offset{};        ///< world units before the transform's scale
    bool IsTrigger = false;
    float Friction = 0.4f;
    float Bounciness = 0.f;
};

/// A rectangle collider, turned with its object.
class BoxCollider2D final : public Collider2D {
public:
    explicit BoxCollider2D(BoxCollider2DDef def = {});

    Vec2 Size() const { return _size; }
    /// Full width and height in world units before scale; tiny sizes are kept above Box2D's slop.
    void SetSize(Vec2 size);

protected:
    ColliderShape2D Shape() const override;

private:
    Vec2 _size;
};

}  // namespace Platform
