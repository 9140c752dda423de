#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/RaycastHit2D.h"

class b2World;

namespace Platform {

class Collider2D;
class Rigidbody2D;
class Scene;

struct PhysicsWorldDef {
    Vec2 Gravity{0.f, -9.81f};  ///< world units per second squared
    /// World units per Box2D metre. Box2D is tuned for bodies of 0.1 to 10 metres and moves a
    /// body at most 2 metres a step, so a world in canvas pixels hands it pixels / 100.
    float LengthScale = 1.f;
};

/// The Box2D world of one scene. Owned by the PhysicsSystem; it goes when its scene unloads.
class PhysicsWorld {
public:
    PhysicsWorld(Scene& scene, PhysicsWorldDef def);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of `scene`, made on first use with the engine's defaults (a physics system is
    /// added when there is none). A scene's builder sets its world up through it, e.g.
    /// `PhysicsWorld::Of(scene).SetGravity(PhysicsWorld::NoGravity)` for a top-down scene; the
    /// setting lives as long as the scene and applies to bodies made before and after it.
    static PhysicsWorld& Of(Scene& scene);
    static constexpr Vec2 NoGravity{0.f, 0.f};

    Scene& GetScene() const { return *_scene; }
    /// World units per second squared.
    Vec2 Gravity() const { return _def.Gravity; }
    void SetGravity(Vec2 gravity);
    float LengthScale() const { return _def.LengthScale; }
    /// Box2D bodies in the world (rigid bodies and static colliders).
    int BodyCount() const;

    /// The first collider that the segment from `from` to `to` (world units) enters, or an
    /// empty hit. Shapes that contain `from` are not hit, nor colliders of objects being
    /// destroyed. Sees colliders as they stand now, except static colliders and bodies that
    /// code moved since the last physics step: those are where that step left them.
    RaycastHit2D Raycast(Vec2 from, Vec2 to, const RaycastFilter2D& filter = {}) const;

private:
    friend class Collider2D;
    friend class PhysicsSystem;
    friend class Rigidbody2D;
    class Listener;

    // A begin recorded during the step, delivered after it.
    struct Contact {
        Ref<Collider2D> A;
        Ref<Collider2D> B;
        bool Trigger = false;
        Vec2 RelativeVelocity;               // B's velocity minus A's
        std::vector<ContactPoint2D> Points;  // normals from B towards A
    };

    void PrepareStep();
    void Step(float seconds);
    void WriteTransforms();

    Vec2 ToBox(Vec2 world) const { return world / _def.LengthScale; }
    Vec2 FromBox(Vec2 box) const { return box * _def.LengthScale; }

    Scene* _scene;
    PhysicsWorldDef _def;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<Listener> _listener;
    std::vector<Rigidbody2D*> _bodies;
    std::vector<Collider2D*> _colliders;
    std::vector<Contact> _contacts;
};

}  // namespace Platform
