/*
 * Bridges a game object's transform and a Box2D body. Settings and velocity live in the component,
 * so they can be set before a body exists and survive disabling; enabling builds the body from
 * them, and disabling reads the velocity back before destroying it. Around each world step,
 * SyncFromTransform first pushes moves made by code into Box2D, and WriteTransform afterwards
 * copies the simulated pose out. Both compare or update the same last synced pose, which is how a
 * move by code is told from a simulated one. Values cross the Box2D border divided or multiplied
 * by the world's length scale, and angles turn between degrees and radians.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"

namespace Platform {
namespace {

// Mass stays above zero because it is a divisor in the solver, and Box2D would replace a mass of
// zero or less by 1 kg. A requested 0 becomes 0.0001.
constexpr float MinMass = 1e-4f;

b2BodyType ToBox(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

b2Vec2 B2(Vec2 v) {
    return {v.x, v.y};
}

Vec2 V2(const b2Vec2& v) {
    return {v.x, v.y};
}

}  // namespace

Rigidbody2D::Rigidbody2D(Rigidbody2DDef def) : _def(def) {
    _def.Mass = std::max(def.Mass, MinMass);
}

// The colliders are detached but not attached elsewhere. If the world went first, it has already
// nulled _body and nothing is left to do.
Rigidbody2D::~Rigidbody2D() {
    if (_body)
        DestroyBody(false);
}

void Rigidbody2D::OnEnable() {
    CreateBody();
}

void Rigidbody2D::OnDisable() {
    DestroyBody(true);
    GetTransform().ClearStepPoses();
}

// Without a world the scale is 1, so DestroyBody must read velocities while _world is still set.
float Rigidbody2D::LengthScale() const {
    return _world ? _world->LengthScale() : 1.f;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    _def.BodyType = type;
    if (!_body)
        return;
    // SetType makes Box2D recompute the mass from the fixtures' densities, so RefreshMass has to
    // follow it.
    _body->SetType(ToBox(type));
    if (type == RigidbodyType2D::Static)
        GetTransform().ClearStepPoses();  // no more steps: drawn where it stands
    RefreshMass();
}

void Rigidbody2D::SetMass(float mass) {
    _def.Mass = std::max(mass, MinMass);
    RefreshMass();
}

void Rigidbody2D::SetLinearDrag(float drag) {
    _def.LinearDrag = drag;
    if (_body)
        _body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    _def.AngularDrag = drag;
    if (_body)
        _body->SetAngularDamping(drag);
}

void Rigidbody2D::SetGravityScale(float scale) {
    _def.GravityScale = scale;
    if (_body)
        _body->SetGravityScale(scale);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    _def.FreezeRotation = freeze;
    if (!_body)
        return;
    // A change here resets the angular velocity to zero and recomputes the mass data, hence the
    // refresh.
    _body->SetFixedRotation(freeze);
    RefreshMass();
}

// While a body exists Box2D holds the true velocity and _velocity may be stale; DestroyBody brings
// it up to date.
Vec2 Rigidbody2D::Velocity() const {
    return _body ? V2(_body->GetLinearVelocity()) * LengthScale() : _velocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    _velocity = velocity;
    if (_body)
        _body->SetLinearVelocity(B2(velocity / LengthScale()));
}

float Rigidbody2D::AngularVelocity() const {
    return _body ? _body->GetAngularVelocity() * Rad2Deg : _angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    _angularVelocity = degreesPerSecond;
    if (_body)
        _body->SetAngularVelocity(degreesPerSecond * Deg2Rad);
}

float Rigidbody2D::Inertia() const {
    if (!_body)
        return 0.f;
    b2MassData data;
    _body->GetMassData(&data);
    // Box2D reports inertia about the body's origin, so the parallel axis term is taken off. With
    // I 1.5, mass 2 and the centre 0.5 m away, 1.5 - 2 × 0.25 leaves 1.
    const float aboutCenter = data.I - data.mass * b2Dot(data.center, data.center);
    return aboutCenter * LengthScale() * LengthScale();
}

// After code moves the transform this still gives the old pose until the next SyncFromTransform.
Vec2 Rigidbody2D::Position() const {
    return _body ? V2(_body->GetPosition()) * LengthScale() : GetTransform().Position().XY();
}

float Rigidbody2D::Rotation() const {
    return _body ? _body->GetAngle() * Rad2Deg : GetTransform().Rotation();
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!_body)
        return;
    // Mass is not scaled, only length. At scale 100 a force of 200 on 2 kg becomes 2, which
    // accelerates by 1 metre, or 100 world units, per second squared.
    const b2Vec2 f = B2(force / LengthScale());
    if (mode == ForceMode2D::Impulse)
        _body->ApplyLinearImpulseToCenter(f, true);
    else
        _body->ApplyForceToCenter(f, true);
}

void Rigidbody2D::AddRelativeForce(Vec2 force, ForceMode2D mode) {
    if (!_body)
        return;
    // GetWorldVector only rotates, so the length scale is left to AddForce and applied once.
    AddForce(V2(_body->GetWorldVector(B2(force))), mode);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!_body)
        return;
    // Torque contains length twice, as lever arm and as distance in the force, so it is divided by
    // the scale squared.
    const float t = torque / (LengthScale() * LengthScale());
    if (mode == ForceMode2D::Impulse)
        _body->ApplyAngularImpulse(t, true);
    else
        _body->ApplyTorque(t, true);
}

void Rigidbody2D::CreateBody() {
    if (_body)
        return;
    _world = &PhysicsSystem::Of(GetEngine()).WorldOf(GetGameObject().GetScene());
    const Transform& t = GetTransform();
    // Recording the starting pose keeps the first SyncFromTransform from taking it for a move by
    // code.
    _lastPosition = t.Position().XY();
    _lastRotation = t.Rotation();
    b2BodyDef def;
    def.type = ToBox(_def.BodyType);
    def.position = B2(_world->ToBox(_lastPosition));
    def.angle = _lastRotation * Deg2Rad;
    def.linearVelocity = B2(_world->ToBox(_velocity));
    def.angularVelocity = _angularVelocity * Deg2Rad;
    def.linearDamping = _def.LinearDrag;
    def.angularDamping = _def.AngularDrag;
    def.gravityScale = _def.GravityScale;
    def.fixedRotation = _def.FreezeRotation;
    def.bullet = _def.Continuous;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    _body = _world->_world->CreateBody(&def);
    _world->_bodies.push_back(this);
    // Colliders come before the mass, since RefreshMass derives the inertia from the fixtures.
    AdoptColliders();
    RefreshMass();
}

void Rigidbody2D::DestroyBody(bool reattachColliders) {
    if (!_body)
        return;
    // Both loops run on a copy, so they hold even if detaching or attaching alters _colliders.
    const std::vector<Collider2D*> colliders = _colliders;
    for (Collider2D* c : colliders)
        c->Detach();
    // Read before the Box2D body goes; a later CreateBody starts with these velocities.
    _velocity = Velocity();
    _angularVelocity = AngularVelocity();
    _world->_world->DestroyBody(_body);
    _body = nullptr;
    auto& bodies = _world->_bodies;
    bodies.erase(std::find(bodies.begin(), bodies.end(), this));
    _world = nullptr;
    if (!reattachColliders)
        return;
    // Runs once this component has no body and no world. Colliders that are disabled, inactive or
    // being destroyed stay detached.
    for (Collider2D* c : colliders) {
        const GameObject& o = c->GetGameObject();
        if (c->IsActiveAndEnabled() && o.ActiveInHierarchy() && !o.IsDestroying())
            c->Attach();
    }
}

void Rigidbody2D::AdoptColliders() {
    for (Collider2D* c : GetGameObject().GetComponentsInChildren<Collider2D>()) {
        // A child collider whose FindBody names another body is left to that one, and one already
        // attached here is not attached twice.
        if (!c->IsActiveAndEnabled() || c->_attachedBody == this || c->FindBody() != this)
            continue;
        c->Detach();
        c->Attach();
    }
}

void Rigidbody2D::RefreshMass() {
    if (!_body || _body->GetType() != b2_dynamicBody)
        return;
    // Box2D derives mass from density and area; the body's mass is set by hand instead, and
    // the inertia scaled with it so the colliders keep their share.
    _body->ResetMassData();
    b2MassData data;
    _body->GetMassData(&data);
    if (!_body->GetFixtureList()) {
        data.center.SetZero();
        // Without fixtures there is no shape to derive inertia from. A square with a side of one
        // Box2D metre has mass / 6, so 3 kg gives 0.5.
        data.I = _def.Mass / 6.f;  // a unit square
    } else {
        // If the densities gave 4 kg and inertia 2, a Mass of 1 scales the inertia to 0.5.
        data.I *= _def.Mass / data.mass;
    }
    data.mass = _def.Mass;
    _body->SetMassData(&data);
}

void Rigidbody2D::SyncFromTransform() {
    Transform& t = GetTransform();
    const Vec2 position = t.Position().XY();
    const float rotation = t.Rotation();
    // The comparison is exact on purpose: WriteTransform stores what the transform returns, so an
    // untouched transform matches to the bit.
    if (position == _lastPosition && rotation == _lastRotation)
        return;
    _lastPosition = position;
    _lastRotation = rotation;
    _body->SetTransform(B2(_world->ToBox(position)), rotation * Deg2Rad);
    _body->SetAwake(true);
    // The step starts from where code put it, not from the pose before.
    t.SetStepPoses(position, rotation, position, rotation);
}

void Rigidbody2D::WriteTransform() {
    if (_body->GetType() == b2_staticBody)
        return;
    Transform& t = GetTransform();
    const Vec2 p = V2(_body->GetPosition()) * _world->LengthScale();
    // The simulation is flat, so the transform keeps its own z.
    t.SetPosition({p.x, p.y, t.Position().z});
    t.SetRotation(_body->GetAngle() * Rad2Deg);
    const Vec2 before = _lastPosition;
    const float turnedFrom = _lastRotation;
    // Read back, so rounding in the parent's frame does not look like a move by code.
    _lastPosition = t.Position().XY();
    _lastRotation = t.Rotation();
    t.SetStepPoses(before, turnedFrom, _lastPosition, _lastRotation);
}

}  // namespace Platform
