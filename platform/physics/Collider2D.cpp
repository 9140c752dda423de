/*
 * Keeps one Box2D fixture in step with a collider's transform, shape and settings. Attach picks
 * the body, either a Rigidbody2D found up the hierarchy or a static body of its own, and builds
 * the fixture on it; Detach takes this apart again. SyncBeforeStep compares the body, pose and
 * placement with the stored ones and re-attaches, moves or refits only on a difference. Placements
 * are kept in world units in the body's frame and pass through the world's ToBox on their way to
 * Box2D.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace Platform {
namespace {

// Box2D asserts on shapes without area, so a collider scaled to nothing keeps a sliver (metres).
constexpr float MinExtent = b2_linearSlop;

// Turns counter-clockwise for positive degrees: (1, 0) by 90 gives (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
    const float r = degrees * Deg2Rad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 ScaleXY(Vec2 v, Vec3 scale) {
    return {v.x * scale.x, v.y * scale.y};
}

// Where a point of `t`'s local space lies in the frame of `root` (t or an ancestor), leaving out
// root's own position and rotation. Built from local values only, so it stays bit-for-bit the
// same while the body moves, and a moving body never refits its child colliders.
Vec2 InRootFrame(const Transform& t, const Transform& root, Vec2 local, float& rotation) {
    if (&t == &root) {
        rotation = 0.f;
        return ScaleXY(local, root.LossyScale());
    }
    // The parent call yields this object's origin and the rotation summed so far; the point is
    // then scaled, turned and added. For a child at (2, 0) turned by 90 under an unscaled root,
    // local (1, 0) becomes (2, 0) + (0, 1) = (2, 1). Parent() is dereferenced, so root must really
    // be an ancestor.
    float parentRotation = 0.f;
    const Vec2 origin = InRootFrame(*t.Parent(), root, t.LocalPosition().XY(), parentRotation);
    rotation = parentRotation + t.LocalRotation();
    return origin + Rotate(ScaleXY(local, t.LossyScale()), rotation);
}

template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

}  // namespace

Collider2D::Collider2D(Vec2 offset, bool isTrigger, float friction, float bounciness)
    : _offset(offset), _isTrigger(isTrigger), _friction(friction), _bounciness(bounciness) {}

Collider2D::~Collider2D() {
    // The fixture's user data points at this object, so the fixture must not outlive it. Detach
    // does nothing if OnDisable has already run.
    Detach();
}

void Collider2D::OnEnable() {
    Attach();
}

void Collider2D::OnDisable() {
    Detach();
}

void Collider2D::SetIsTrigger(bool isTrigger) {
    if (isTrigger == _isTrigger)
        return;
    _isTrigger = isTrigger;
    // While detached, storing the flag is enough, as CreateFixture reads it on the next attach.
    if (!_fixture)
        return;
    // A new fixture drops the pair's contacts, so objects already touching report a new begin.
    b2Body* body = _fixture->GetBody();
    body->DestroyFixture(_fixture);
    _fixture = nullptr;
    CreateFixture();
    if (_attachedBody)
        _attachedBody->RefreshMass();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (offset == _offset)
        return;
    _offset = offset;
    ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
    // Box2D mixes friction and restitution when a contact is created, so a pair already in contact
    // keeps its old values until that contact ends.
    _friction = friction;
    if (_fixture)
        _fixture->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
    _bounciness = bounciness;
    if (_fixture)
        _fixture->SetRestitution(bounciness);
}

void Collider2D::ShapeChanged() {
    if (_fixture)
        ReshapeFixture();
}

Rigidbody2D* Collider2D::FindBody() const {
    // A Rigidbody2D without a Box2D body counts as absent, and the search goes on to the ancestors
    // above it.
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
        if (Rigidbody2D* body = o->GetComponent<Rigidbody2D>(); body && body->_body)
            return body;
    return nullptr;
}

void Collider2D::Attach() {
    // _world doubles as the attached mark: it is set here and cleared last in Detach, which makes
    // repeated calls harmless.
    if (_world)
        return;
    if (Rigidbody2D* body = FindBody()) {
        _attachedBody = body;
        _world = body->_world;
        body->_colliders.push_back(this);
    } else {
        _world = &PhysicsSystem::Of(GetEngine()).WorldOf(GetGameObject().GetScene());
        const Transform& t = GetTransform();
        // This pose is remembered so that SyncBeforeStep can tell when code has moved the object.
        _ownPosition = t.Position().XY();
        _ownRotation = t.Rotation();
        b2BodyDef def;
        def.type = b2_staticBody;
        const Vec2 p = _world->ToBox(_ownPosition);
        def.position.Set(p.x, p.y);
        def.angle = _ownRotation * Deg2Rad;
        _ownBody = _world->_world->CreateBody(&def);
    }
    _world->_colliders.push_back(this);
    // CreateFixture needs _world and one of the two bodies, so it comes after the branch. The mass
    // depends on the fixtures and is refreshed last.
    CreateFixture();
    if (_attachedBody)
        _attachedBody->RefreshMass();
}

void Collider2D::Detach() {
    if (!_world)
        return;
    // Destroying a body also frees its fixtures, so the fixture goes first, while its pointer is
    // still valid.
    if (_fixture)
        _fixture->GetBody()->DestroyFixture(_fixture);
    _fixture = nullptr;
    if (_ownBody)
        _world->_world->DestroyBody(_ownBody);
    _ownBody = nullptr;
    if (Rigidbody2D* body = _attachedBody) {
        _attachedBody = nullptr;
        EraseOne(body->_colliders, this);
        body->RefreshMass();
    }
    EraseOne(_world->_colliders, this);
    _world = nullptr;
}

void Collider2D::SyncBeforeStep() {
    // Only a static collider checks its scene here; an attached one follows its body, which
    // PhysicsSystem moves between worlds.
    const bool movedScene = !_attachedBody && &GetGameObject().GetScene() != &_world->GetScene();
    if (movedScene || FindBody() != _attachedBody) {
        Detach();
        Attach();
        return;
    }
    if (_ownBody) {
        const Transform& t = GetTransform();
        const Vec2 position = t.Position().XY();
        const float rotation = t.Rotation();
        // An exact comparison works because the stored pose is a plain copy of earlier transform
        // values; a collider at rest skips the SetTransform.
        if (position != _ownPosition || rotation != _ownRotation) {
            _ownPosition = position;
            _ownRotation = rotation;
            const Vec2 p = _world->ToBox(position);
            _ownBody->SetTransform({p.x, p.y}, rotation * Deg2Rad);
        }
    }
    // Catches changes of scale and, below a Rigidbody2D, a child moved or turned relative to the
    // body.
    if (ComputePlacement() != _placement)
        ReshapeFixture();
}

Collider2D::Placement Collider2D::ComputePlacement() const {
    const Transform& own = GetTransform();
    // A static collider is its own root: its placement is just the scaled offset at angle 0, as
    // its own body carries the pose.
    const Transform& root = _attachedBody ? _attachedBody->GetTransform() : own;
    Placement placement;
    float rotation = 0.f;
    placement.Center = InRootFrame(own, root, _offset, rotation);
    placement.Angle = rotation * Deg2Rad;
    const Vec3 scale = own.LossyScale();
    const ColliderShape2D shape = Shape();
    if (shape.Type == ColliderShape2D::Kind::Box) {
        // A mirroring scale is negative, but extents must not be: size (2, 1) at scale (-3, 1)
        // gives half extents (3, 0.5). A circle cannot stretch, so the larger axis wins: radius
        // 0.5 at scale (2, -4) gives 2.
        placement.HalfSize = {std::fabs(shape.Size.x * scale.x) * 0.5f,
                              std::fabs(shape.Size.y * scale.y) * 0.5f};
    } else {
        placement.HalfSize = {
            std::fabs(shape.Radius) * std::max(std::fabs(scale.x), std::fabs(scale.y)), 0.f};
    }
    return placement;
}

namespace {

void FitBox(b2PolygonShape& box, const b2Vec2& center, float angle, Vec2 half) {
    box.SetAsBox(std::max(half.x, MinExtent), std::max(half.y, MinExtent), center, angle);
}

void FitCircle(b2CircleShape& circle, const b2Vec2& center, float radius) {
    circle.m_p = center;
    circle.m_radius = std::max(radius, MinExtent);
}

}  // namespace

void Collider2D::CreateFixture() {
    _placement = ComputePlacement();
    const Vec2 center = _world->ToBox(_placement.Center);
    const Vec2 half = _world->ToBox(_placement.HalfSize);
    // Both shapes are declared outside the branch because def.shape points at one of them until
    // CreateFixture, which makes its own copy.
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (Shape().Type == ColliderShape2D::Kind::Box) {
        FitBox(box, {center.x, center.y}, _placement.Angle, half);
        def.shape = &box;
    } else {
        FitCircle(circle, {center.x, center.y}, half.x);
        def.shape = &circle;
    }
    def.density = 1.f;  // the body rescales its mass to Rigidbody2D::Mass
    def.friction = _friction;
    def.restitution = _bounciness;
    def.isSensor = _isTrigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    b2Body* body = _attachedBody ? _attachedBody->_body : _ownBody;
    _fixture = body->CreateFixture(&def);
}

void Collider2D::ReshapeFixture() {
    // The shape is changed in place, not remade: contacts survive, so a collider that grows
    // under a touching object does not report a second begin.
    _placement = ComputePlacement();
    const Vec2 center = _world->ToBox(_placement.Center);
    const Vec2 half = _world->ToBox(_placement.HalfSize);
    b2Shape* shape = _fixture->GetShape();
    // The cast follows the type the fixture was built with, so a collider must return the same
    // kind from Shape() for as long as it is attached.
    if (shape->GetType() == b2Shape::e_polygon)
        FitBox(*static_cast<b2PolygonShape*>(shape), {center.x, center.y}, _placement.Angle, half);
    else
        FitCircle(*static_cast<b2CircleShape*>(shape), {center.x, center.y}, half.x);
    if (_attachedBody)
        _attachedBody->RefreshMass();
    // Setting the same pose refits the fixtures' bounds in the broad phase.
    b2Body* body = _fixture->GetBody();
    body->SetTransform(body->GetPosition(), body->GetAngle());
}

}  // namespace Platform
