#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;

namespace Platform {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D {
    Dynamic,    ///< moved by forces, gravity and collisions
    Kinematic,  ///< moved by its velocity alone; pushes dynamic bodies
    Static,     ///< never moves by itself
};

enum class ForceMode2D {
    Force,    ///< continuous: acts over the next physics step, then is gone
    Impulse,  ///< changes the velocity at once
};

struct Rigidbody2DDef {
    RigidbodyType2D BodyType = RigidbodyType2D::Dynamic;
    float Mass = 1.f;           ///< kilograms, whatever the colliders' sizes
    float LinearDrag = 0.f;     ///< per second: slows the velocity
    float AngularDrag = 0.05f;  ///< per second: slows the turning
    float GravityScale = 1.f;   ///< multiplies the world's gravity
    bool FreezeRotation = false;
    /// Swept collision against other moving bodies too, for fast bodies that must not tunnel.
    bool Continuous = false;
};

/// A 2D rigid body in the physics world of its object's scene. It moves its transform when
/// simulated, and follows the transform when code moves it (velocity kept). Velocities and
/// forces are in world units; angles of the API in degrees, counter-clockwise.
class Rigidbody2D final : public Component {
public:
    explicit Rigidbody2D(Rigidbody2DDef def = {});
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return _def.BodyType; }
    void SetBodyType(RigidbodyType2D type);
    /// Kilograms.
    float Mass() const { return _def.Mass; }
    void SetMass(float mass);
    float LinearDrag() const { return _def.LinearDrag; }
    void SetLinearDrag(float drag);
    float AngularDrag() const { return _def.AngularDrag; }
    void SetAngularDrag(float drag);
    float GravityScale() const { return _def.GravityScale; }
    void SetGravityScale(float scale);
    bool FreezeRotation() const { return _def.FreezeRotation; }
    void SetFreezeRotation(bool freeze);

    /// World units per second.
    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    /// Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// Rotational inertia about the centre of mass (kilograms × world units squared).
    float Inertia() const;

    /// Position of the body's origin in world units (its transform's position).
    Vec2 Position() const;
    /// Degrees, counter-clockwise.
    float Rotation() const;

    /// A force (kg × world units / s²) in world axes, or an impulse (kg × world units / s).
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// As AddForce, with the vector in the body's own axes (+y is its forward).
    void AddRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// A torque (kg × world units² / s²) or an angular impulse (kg × world units² / s),
    /// counter-clockwise.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// The colliders that move with this body.
    const std::vector<Collider2D*>& AttachedColliders() const { return _colliders; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool RunsPerFrame() const override { return false; }

private:
    friend class Collider2D;
    friend class PhysicsSystem;
    friend class PhysicsWorld;

    void CreateBody();
    // Leaves the world; the colliders find another body unless they go with this one.
    void DestroyBody(bool collidersFollow);
    void AdoptColliders();
    void RefreshMass();
    void SyncFromTransform();
    void WriteTransform();
    float LengthScale() const;

    Rigidbody2DDef _def;
    Vec2 _velocity;  // kept while there is no Box2D body
    float _angularVelocity = 0.f;
    PhysicsWorld* _world = nullptr;
    b2Body* _body = nullptr;
    std::vector<Collider2D*> _colliders;
    Vec2 _lastPosition;  // the transform's pose as last synced
    float _lastRotation = 0.f;
};

}  // namespace Platform
