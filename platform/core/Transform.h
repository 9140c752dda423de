#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform {

class Scene;

/// Place of an object in its hierarchy and in the world: position (x, y on the plane, z towards
/// the viewer), rotation in degrees about the axis out of the screen, and scale. Children are
/// the object's child objects, in sibling order.
class Transform : public Component {
public:
    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 position);
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees);
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 scale);

    Vec3 Position() const;
    void SetPosition(Vec3 position);
    /// Degrees about the screen axis, counter-clockwise.
    float Rotation() const;
    void SetRotation(float degrees);
    Vec3 LossyScale() const;

    /// Unit vector of the object's local +y axis in the world (its "forward" on the plane).
    Vec2 Up() const;
    /// Unit vector of the object's local +x axis in the world.
    Vec2 Right() const;
    Vec3 TransformPoint(Vec3 local) const;
    /// Position, Rotation and LossyScale found in one walk up the hierarchy.
    struct WorldPose {
        Vec3 Position;
        float Rotation;
        Vec3 Scale;
        /// TransformPoint by this pose.
        Vec3 Apply(Vec3 local) const;
    };
    WorldPose World() const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* Parent() const;
    /// Moves the object under a new parent (nullptr: a root of its scene). With
    /// worldPositionStays the world position and rotation are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform& GetChild(int index) const;
    /// A descendant by name, or by a path of names separated by '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;

    /// Where this object is drawn in the current frame, for rendering and for code that places
    /// what is drawn (a camera over a car); game logic reads Position. Under a simulated body the
    /// object is drawn between the body's last two physics steps, Time::FixedFraction of the way,
    /// so motion looks even at any frame rate; a body that code moved since its last step is
    /// drawn where it now is.
    Vec3 DrawnPosition() const;
    /// Degrees, as Rotation.
    float DrawnRotation() const;
    void DrawnPose(Vec3& position, float& rotation) const;
    /// DrawnPose for a caller that has the world pose (World()) already.
    void DrawnPose(const WorldPose& world, Vec3& position, float& rotation) const;

    /// Set by a simulated body after each physics step: its world pose before and after it.
    void SetStepPoses(Vec2 previousPosition, float previousRotation, Vec2 position, float rotation);
    /// The object is no longer moved by physics steps: drawn where it is.
    void ClearStepPoses() { _steps.reset(); }

protected:
    bool RunsPerFrame() const override { return false; }
    /// Tells the engine that what this transform places moved (PoseRevision).
    void Moved();

private:
    friend class GameObject;
    friend class Engine;
    static std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    static void MoveToScene(GameObject& object, Scene& scene);

    Vec3 _localPosition;
    float _localRotation = 0.f;
    Vec3 _localScale = Vec3::One();
    // The world pose at a pose revision of the engine (0: none kept); a UI frame asks for the
    // poses of every element and of their parents.
    mutable WorldPose _world{};
    mutable std::uint64_t _worldRevision = 0;

    struct StepPoses {
        Vec2 PreviousPosition;
        float PreviousRotation = 0.f;
        Vec2 Position;
        float Rotation = 0.f;
    };
    std::optional<StepPoses> _steps;
};

}  // namespace Platform
