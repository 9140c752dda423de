#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace Platform {

class Scene;

/// A named, tagged node of a scene: a Transform, components and child objects, all owned here.
class GameObject final : public Object {
public:
    GameObject(Engine& engine, Scene& scene, std::string name, std::unique_ptr<Transform> transform,
               bool built);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    /// Activates or deactivates this object and, through it, its children.
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const { return *_scene; }
    Engine& GetEngine() const { return *_engine; }
    GameObject* Parent() const { return _parent; }
    /// False while the object is still being built from a template or scene.
    bool IsBuilt() const { return _built; }
    bool IsDestroying() const { return _destroying; }

    /// Adds a component. On a built object it is injected from the scene's container,
    /// constructed, and woken at once when the object is active.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* typed = dynamic_cast<T*>(c.get()))
                return typed;
        return nullptr;
    }
    /// The first component of class T, added (as AddComponent does) when there is none.
    template <typename T>
    T& GetOrAddComponent() {
        if (T* found = GetComponent<T>())
            return *found;
        return AddComponent<T>();
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : _components)
            if (auto* typed = dynamic_cast<T*>(c.get()))
                found.push_back(typed);
        return found;
    }
    /// The first T on this object or a descendant (depth first).
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy())
            return nullptr;
        if (auto* own = GetComponent<T>())
            return own;
        for (const auto& child : _children)
            if (auto* found = child->GetComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (auto* found = o->GetComponent<T>())
                return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// Creates a child object (with a Transform of type TTransform, e.g. a RectTransform).
    template <typename TTransform = Transform>
    GameObject& CreateChild(std::string name) {
        return CreateChildWith(std::move(name), std::make_unique<TTransform>());
    }
    GameObject& CreateChildWith(std::string name, std::unique_ptr<Transform> transform);
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }

    /// Gives an object that is still being built, and has no component but its Transform, a
    /// transform of type TTransform (a template's root that is a UI element takes a
    /// RectTransform); the local position, rotation and scale are kept. The new transform.
    template <typename TTransform>
    TTransform& ReplaceTransform() {
        static_assert(std::is_base_of_v<Transform, TTransform>);
        auto transform = std::make_unique<TTransform>();
        TTransform& ref = *transform;
        SwapTransform(std::move(transform));
        return ref;
    }

    /// Marks the object (a root) to survive single-mode scene loads.
    void DontDestroyOnLoad();

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    void SwapTransform(std::unique_ptr<Transform> transform);
    template <typename T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy())
            return;
        for (const auto& c : _components)
            if (auto* typed = dynamic_cast<T*>(c.get()))
                found.push_back(typed);
        for (const auto& child : _children)
            child->CollectInChildren<T>(found, includeInactive);
    }

    Engine* _engine;
    Scene* _scene;
    GameObject* _parent = nullptr;
    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _built;
    bool _destroying = false;
    Transform* _transform;
    std::vector<std::unique_ptr<Component>> _components;  // the Transform first
    std::vector<std::unique_ptr<GameObject>> _children;
};

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

}  // namespace Platform
