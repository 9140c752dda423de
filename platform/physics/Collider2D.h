#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;
class b2Fixture;

namespace Platform {

class PhysicsWorld;
class Rigidbody2D;

/// The shape a collider asks for, in its object's local space before scale.
struct ColliderShape2D {
    enum class Kind { Box, Circle } Type = Kind::Box;
    Vec2 Size{1.f, 1.f};  ///< box: full width and height
    float Radius = 0.5f;  ///< circle
};

/// Base of the 2D colliders. A collider belongs to the nearest enabled Rigidbody2D on its object
/// or an ancestor; without one it is static and follows its transform when code moves it. The
/// transform's scale sizes the shape. Solid colliders report collision-begin, triggers report
/// trigger-enter, to the components of both objects after the physics step.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsTrigger() const { return _isTrigger; }
    /// Switches between solid and trigger at any time; touching objects report a new begin.
    void SetIsTrigger(bool isTrigger);
    /// Centre of the shape in the object's local space (world units before scale).
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset);
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    /// Restitution: 0 stops dead, 1 bounces back at full speed.
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    /// The body this collider moves with; null when it is static.
    Rigidbody2D* AttachedRigidbody() const { return _attachedBody; }

protected:
    Collider2D(Vec2 offset, bool isTrigger, float friction, float bounciness);
    virtual ColliderShape2D Shape() const = 0;
    /// Call after a change of Shape(): refits the fixture at once.
    void ShapeChanged();

    void OnEnable() final;
    void OnDisable() final;
    bool RunsPerFrame() const final { return false; }

private:
    friend class PhysicsSystem;
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    // Where the shape sits in the frame of the body it is part of.
    struct Placement {
        Vec2 Center;
        float Angle = 0.f;  // radians
        Vec2 HalfSize;      // box half extents, or the circle radius in x
        bool operator==(const Placement&) const = default;
    };

    Rigidbody2D* FindBody() const;
    void Attach();
    void Detach();
    // Before each step: follow a new body, a move by code (static) or a change of shape.
    void SyncBeforeStep();
    Placement ComputePlacement() const;
    void CreateFixture();
    void ReshapeFixture();

    Vec2 _offset;
    bool _isTrigger;
    float _friction;
    float _bounciness;

    PhysicsWorld* _world = nullptr;
    Rigidbody2D* _attachedBody = nullptr;
    b2Body* _ownBody = nullptr;  // the static body of a collider without a Rigidbody2D
    b2Fixture* _fixture = nullptr;
    Placement _placement;
    Vec2 _ownPosition;  // pose of the own body as last synced from the transform
    float _ownRotation = 0.f;
};

}  // namespace Platform
