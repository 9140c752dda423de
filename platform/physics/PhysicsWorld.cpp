#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <cmath>

#include "base/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace Platform {
namespace {

constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 3;

Vec2 V2(const b2Vec2& v) {
    return {v.x, v.y};
}

}  // namespace

// Records begins only: handlers run after the step, when the world may be changed again.
class PhysicsWorld::Listener final : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& world) : _world(world) {}

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        auto* a = reinterpret_cast<Collider2D*>(fixtureA->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(fixtureB->GetUserData().pointer);
        if (!a || !b)
            return;
        Contact recorded;
        recorded.A = a;
        recorded.B = b;
        recorded.Trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
        if (!recorded.Trigger) {
            b2WorldManifold manifold;
            contact->GetWorldManifold(&manifold);
            const int count = contact->GetManifold()->pointCount;
            const float scale = _world.LengthScale();
            b2Vec2 middle(0.f, 0.f);
            for (int i = 0; i < count; ++i) {
                middle += manifold.points[i];
                recorded.Points.push_back({V2(manifold.points[i]) * scale, -V2(manifold.normal),
                                           manifold.separations[i] * scale});
            }
            if (count > 0)
                middle *= 1.f / static_cast<float>(count);
            // Velocities are still those from before the impact: the solver runs after this.
            const b2Vec2 va = fixtureA->GetBody()->GetLinearVelocityFromWorldPoint(middle);
            const b2Vec2 vb = fixtureB->GetBody()->GetLinearVelocityFromWorldPoint(middle);
            recorded.RelativeVelocity = V2(vb - va) * scale;
        }
        _world._contacts.push_back(std::move(recorded));
    }

private:
    PhysicsWorld& _world;
};

PhysicsWorld::PhysicsWorld(Scene& scene, PhysicsWorldDef def)
    : _scene(&scene), _def(def), _listener(std::make_unique<Listener>(*this)) {
    BUMPER_ASSERT(def.LengthScale > 0.f, "a physics world needs a positive length scale");
    const Vec2 g = ToBox(def.Gravity);
    _world = std::make_unique<b2World>(b2Vec2(g.x, g.y));
    // Bodies never sleep: a sleeping body would miss a trigger switched to solid under it, or
    // a static collider that code moved onto it.
    _world->SetAllowSleeping(false);
    _world->SetContactListener(_listener.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Only reached with components left over when the system itself goes: let them go quietly.
    for (Collider2D* c : _colliders) {
        c->_fixture = nullptr;
        c->_ownBody = nullptr;
        c->_attachedBody = nullptr;
        c->_world = nullptr;
    }
    for (Rigidbody2D* b : _bodies) {
        b->_body = nullptr;
        b->_world = nullptr;
        b->_colliders.clear();
    }
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    return PhysicsSystem::Of(scene.GetEngine()).WorldOf(scene);
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    _def.Gravity = gravity;
    const Vec2 g = ToBox(gravity);
    _world->SetGravity({g.x, g.y});
}

int PhysicsWorld::BodyCount() const {
    return _world->GetBodyCount();
}

void PhysicsWorld::PrepareStep() {
    for (Rigidbody2D* body : _bodies)
        body->SyncFromTransform();
    // A collider may leave for another body or world while we go.
    const std::vector<Collider2D*> colliders = _colliders;
    for (Collider2D* c : colliders)
        c->SyncBeforeStep();
}

void PhysicsWorld::Step(float seconds) {
    _world->Step(seconds, VelocityIterations, PositionIterations);
}

void PhysicsWorld::WriteTransforms() {
    for (Rigidbody2D* body : _bodies)
        body->WriteTransform();
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 from, Vec2 to, const RaycastFilter2D& filter) const {
    class Closest final : public b2RayCastCallback {
    public:
        explicit Closest(const RaycastFilter2D& filter) : _filter(filter) {}

        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
            if (!collider || collider->GetGameObject().IsDestroying() ||
                (fixture->IsSensor() && !_filter.HitTriggers) ||
                (_filter.IgnoreBody && collider->AttachedRigidbody() == _filter.IgnoreBody))
                return -1.f;  // not this one: go on as if it were not there
            Found = collider;
            Point = point;
            Normal = normal;
            Fraction = fraction;
            return fraction;  // only closer ones from now on
        }

        Collider2D* Found = nullptr;
        b2Vec2 Point;
        b2Vec2 Normal;
        float Fraction = 0.f;

    private:
        const RaycastFilter2D& _filter;
    };

    RaycastHit2D hit;
    const Vec2 a = ToBox(from);
    const Vec2 b = ToBox(to);
    const Vec2 span = b - a;
    // Box2D asserts on a segment without length; NaN never compares greater.
    if (!(span.SqrLength() > 1e-12f) || !std::isfinite(span.x) || !std::isfinite(span.y))
        return hit;
    Closest closest(filter);
    _world->RayCast(&closest, {a.x, a.y}, {b.x, b.y});
    if (!closest.Found)
        return hit;
    hit.Collider = closest.Found;
    hit.Rigidbody = closest.Found->AttachedRigidbody();
    hit.Point = FromBox(V2(closest.Point));
    hit.Normal = V2(closest.Normal);
    hit.Fraction = closest.Fraction;
    hit.Distance = (to - from).Length() * closest.Fraction;
    return hit;
}

}  // namespace Platform
