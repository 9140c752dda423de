/*
 * Keeps objects in a hierarchy and works out where they stand in the world and where they are
 * drawn. The local values are what is stored; World combines them up the parent chain and keeps
 * the result until the engine's pose revision changes, so a change of local values or parent has
 * to be reported through Moved. The sibling lists own the objects, and SetParent and
 * SetSiblingIndex move the owning pointer between or within them. Drawing starts from the world
 * pose and blends the last two physics poses of the nearest transform up the chain that has them.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace Platform {

std::vector<std::unique_ptr<GameObject>>& Transform::SiblingsOf(GameObject& object) {
    // A root's siblings are its scene's root list, so moving and reordering work the same with or
    // without a parent.
    return object._parent ? object._parent->_children : object._scene->_roots;
}

void Transform::MoveToScene(GameObject& object, Scene& scene) {
    object._scene = &scene;
    for (const auto& child : object._children)
        MoveToScene(*child, scene);
}

// Scales, then turns, then shifts. With scale 2, rotation 90 and position (5, 0), the local point
// (1, 0) becomes (2, 0), then (0, 2), then (5, 2). z takes no part in the turn.
Vec3 Transform::WorldPose::Apply(Vec3 local) const {
    const Vec3 scaled = Vec3::Scale(local, Scale);
    const Vec2 turned = scaled.XY().Rotated(Rotation);
    return {Position.x + turned.x, Position.y + turned.y, Position.z + scaled.z};
}

Transform::WorldPose Transform::World() const {
    // Without an object there is no engine to ask; revision 0 then makes the pose be worked out
    // afresh on each call.
    const std::uint64_t revision = _gameObject ? GetEngine().PoseRevision() : 0;
    if (revision != 0 && _worldRevision == revision)
        return _world;
    WorldPose pose{_localPosition, _localRotation, _localScale};
    if (const Transform* parent = Parent()) {
        const WorldPose above = parent->World();
        // Angles are added without wrapping, so 350 under 20 gives 370. Scales multiply axis by
        // axis and ignore the child's own turn.
        pose = {above.Apply(_localPosition), above.Rotation + _localRotation,
                Vec3::Scale(above.Scale, _localScale)};
    }
    _world = pose;
    _worldRevision = revision;
    return pose;
}

void Transform::Moved() {
    // The setters also work before the transform belongs to an object, when there is no engine to
    // tell.
    if (_gameObject)
        GetEngine().PosesMoved();
}

void Transform::SetLocalPosition(Vec3 position) {
    // Setting the same value again reports no move, so kept poses stay usable.
    const bool changed = position != _localPosition;
    _localPosition = position;
    if (changed)
        Moved();
}

void Transform::SetLocalRotation(float degrees) {
    const bool changed = degrees != _localRotation;
    _localRotation = degrees;
    if (changed)
        Moved();
}

void Transform::SetLocalScale(Vec3 scale) {
    const bool changed = scale != _localScale;
    _localScale = scale;
    if (changed)
        Moved();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return World().Apply(local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const WorldPose pose = World();
    const Vec3 origin = pose.Position;
    // Undoes Apply in reverse order. With scale 2, rotation 90 and position (5, 0), the world
    // point (5, 2) becomes (0, 2), then (2, 0), then (1, 0).
    const Vec2 turned = (world - origin).XY().Rotated(-pose.Rotation);
    const Vec3 scale = pose.Scale;
    // An axis scaled to zero has lost its coordinate, so it yields 0 instead of infinity or NaN.
    auto divide = [](float v, float s) { return std::fabs(s) > 1e-12f ? v / s : 0.f; };
    return {divide(turned.x, scale.x), divide(turned.y, scale.y),
            divide(world.z - origin.z, scale.z)};
}

Vec3 Transform::Position() const {
    return World().Position;
}

void Transform::SetPosition(Vec3 position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

float Transform::Rotation() const {
    return World().Rotation;
}

void Transform::SetRotation(float degrees) {
    const Transform* parent = Parent();
    // Undoes the sum in World: to face 90 under a parent at 30, the local angle is 60.
    SetLocalRotation(parent ? degrees - parent->Rotation() : degrees);
}

Vec3 Transform::LossyScale() const {
    return World().Scale;
}

Vec2 Transform::Up() const {
    return Vec2{0.f, 1.f}.Rotated(Rotation());
}

Vec2 Transform::Right() const {
    return Vec2{1.f, 0.f}.Rotated(Rotation());
}

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    GameObject* newParent = parent ? &parent->GetGameObject() : nullptr;
    if (newParent == self.Parent())
        return;
    // Starts at the new parent itself, so making an object its own parent is caught as well. A
    // cycle would cut the subtree off from its scene and leave the upward walks without an end.
    for (GameObject* p = newParent; p; p = p->Parent())
        BUMPER_ASSERT(p != &self, "Transform::SetParent would make a cycle");

    // Read before relinking, because both depend on the old parent.
    const Vec3 worldPosition = Position();
    const float worldRotation = Rotation();

    auto& oldSiblings = SiblingsOf(self);
    auto it = std::find_if(oldSiblings.begin(), oldSiblings.end(),
                           [&](const auto& o) { return o.get() == &self; });
    BUMPER_ASSERT(it != oldSiblings.end(), "object missing from its siblings");
    // Held here between the two lists; erasing the entry while it still owned the object would
    // destroy it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    oldSiblings.erase(it);

    self._parent = newParent;
    // The local values are unchanged but the world pose is not. The setters below report only a
    // changed local value, so they cannot stand in for this call.
    Moved();
    if (newParent) {
        if (&newParent->GetScene() != &self.GetScene())
            MoveToScene(self, newParent->GetScene());
        newParent->_children.push_back(std::move(owned));
    } else {
        // A former child becomes a root of the scene it is already in.
        self._scene->_roots.push_back(std::move(owned));
    }
    self.GetEngine().StructureChanged();
    // Scale is not made up for: a root moved under a parent of scale 2 doubles in world scale.
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
    if (self.IsBuilt())
        self.GetEngine().Refresh(self);
}

int Transform::ChildCount() const {
    return static_cast<int>(GetGameObject().Children().size());
}

Transform& Transform::GetChild(int index) const {
    const auto& children = GetGameObject().Children();
    BUMPER_ASSERT(index >= 0 && index < static_cast<int>(children.size()),
                  "child index out of range");
    return children[index]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : GetGameObject().Children()) {
        if (child->Name() != head)
            continue;
        // A name without a slash is matched against direct children only; a deeper object needs
        // its path.
        if (slash == std::string_view::npos)
            return &child->GetTransform();
        // Siblings may share a name. If the rest of the path is missing under this one, the search
        // goes on to the next of that name.
        if (Transform* found = child->GetTransform().Find(path.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

int Transform::SiblingIndex() const {
    auto& siblings = SiblingsOf(GetGameObject());
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &GetGameObject())
            return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = SiblingsOf(GetGameObject());
    const int from = SiblingIndex();
    const int last = static_cast<int>(siblings.size()) - 1;
    // An index beyond either end means that end.
    const int to = std::clamp(index, 0, last);
    if (from == to || from < 0)
        return;
    std::unique_ptr<GameObject> owned = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    // The target counts places after the removal: moving A in A, B, C to 2 leaves B, C and puts A
    // behind them.
    siblings.insert(siblings.begin() + to, std::move(owned));
    GetGameObject().GetEngine().StructureChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingsOf(GetGameObject()).size()) - 1);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor)
            return true;
    return false;
}

void Transform::SetStepPoses(Vec2 previousPosition, float previousRotation, Vec2 position,
                             float rotation) {
    _steps = StepPoses{previousPosition, previousRotation, position, rotation};
    // A body at rest is drawn in the same place at any fraction, so its poses are stored without
    // telling the engine.
    if (_gameObject && (previousPosition != position || previousRotation != rotation))
        GetEngine().StepPosesMoved();
}

void Transform::DrawnPose(Vec3& position, float& rotation) const {
    DrawnPose(World(), position, rotation);
}

void Transform::DrawnPose(const WorldPose& world, Vec3& position, float& rotation) const {
    position = world.Position;
    rotation = world.Rotation;
    const Transform* mover = this;
    // The nearest transform with step poses, this one included, decides the motion. With none up
    // to the root, the plain world pose stands.
    while (mover && !mover->_steps)
        mover = mover->Parent();
    if (!mover)
        return;
    const StepPoses& steps = *mover->_steps;
    const Vec3 moverPosition = mover == this ? position : mover->Position();
    const float moverRotation = mover == this ? rotation : mover->Rotation();
    // Placed by code after the last step: a teleport is drawn at once, never smeared.
    if (moverPosition.XY() != steps.Position || moverRotation != steps.Rotation)
        return;
    const float fraction = GetEngine().GetTime().FixedFraction;
    // At fraction 0.25, a body that stepped from x 0 to x 4 is drawn at x 1.
    const Vec2 drawn = Vec2::Lerp(steps.PreviousPosition, steps.Position, fraction);
    // Body angles are continuous (never wrapped), so a plain blend turns the short way.
    const float turn = steps.PreviousRotation +
                       (steps.Rotation - steps.PreviousRotation) * fraction - moverRotation;
    // The turn is the drawn angle minus the current one: a step from 10 to 30 at fraction 0.5
    // gives 20 - 30 = -10. A child's offset swings back by the same 10 degrees, so it stays
    // rigidly attached; for the mover itself the offset is zero.
    const Vec2 offset = (position - moverPosition).XY().Rotated(turn);
    position = {drawn.x + offset.x, drawn.y + offset.y, position.z};
    rotation += turn;
}

Vec3 Transform::DrawnPosition() const {
    Vec3 position;
    float rotation = 0.f;
    DrawnPose(position, rotation);
    return position;
}

float Transform::DrawnRotation() const {
    Vec3 position;
    float rotation = 0.f;
    DrawnPose(position, rotation);
    return rotation;
}

}  // namespace Platform
