#pragma once

#include <memory>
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
    void SetLocalPosition(Vec3 position) { _localPosition = position; }
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) { _localRotation = degrees; }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 scale) { _localScale = scale; }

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

protected:
    bool RunsPerFrame() const override { return false; }

private:
    friend class GameObject;
    friend class Engine;
    static std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    static void MoveToScene(GameObject& object, Scene& scene);

    Vec3 _localPosition;
    float _localRotation = 0.f;
    Vec3 _localScale = Vec3::One();
};

}  // namespace Platform
