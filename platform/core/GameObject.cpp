/*
 * Keeps a tree of objects, each owning its components and children, in step with the engine.
 * Changes of tag, activity, children or scene move the engine's structure revision, so results
 * kept from walking the trees can be told stale. The built flag splits the work: a built object
 * passes activation and new components to the engine at once, an unbuilt one only records them.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace Platform {

GameObject::GameObject(Engine& engine, Scene& scene, std::string name,
                       std::unique_ptr<Transform> transform, bool built)
    : _engine(&engine), _scene(&scene), _name(std::move(name)), _built(built) {
    if (!transform)
        transform = std::make_unique<Transform>();
    _transform = transform.get();
    transform->_gameObject = this;
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components in reverse order, so a component outlives what it owns.
    _children.clear();
    // With components Transform, A, B the order is B, A, Transform; a vector's own clearing
    // promises no order.
    while (!_components.empty())
        _components.pop_back();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_activeSelf)
            return false;
    return true;
}

void GameObject::SetTag(std::string tag) {
    _tag = std::move(tag);
    _engine->StructureChanged();  // what is found by tag
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    // Set before Refresh, which works from the state after the change.
    _activeSelf = active;
    _engine->StructureChanged();
    if (_built)
        _engine->Refresh(*this);
}

GameObject& GameObject::CreateChildWith(std::string name, std::unique_ptr<Transform> transform) {
    // The child takes its parent's built flag, so children of an unbuilt root stay unbuilt too.
    auto child = std::make_unique<GameObject>(*_engine, *_scene, std::move(name),
                                              std::move(transform), _built);
    child->_parent = this;
    GameObject& ref = *child;
    _children.push_back(std::move(child));
    _engine->StructureChanged();
    return ref;
}

void GameObject::DontDestroyOnLoad() {
    Scene& persistent = _engine->Scenes().PersistentScene();
    if (_scene == &persistent)
        return;
    if (_parent) {
        Log::Warning("GameObject: DontDestroyOnLoad works on root objects only: " + _name);
        return;
    }
    auto& roots = _scene->_roots;
    auto it =
        std::find_if(roots.begin(), roots.end(), [&](const auto& o) { return o.get() == this; });
    if (it == roots.end())
        return;
    // Ownership is taken out before the erase, which would otherwise destroy this object in the
    // middle of its own method.
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots.erase(it);
    Transform::MoveToScene(*this, persistent);
    persistent._roots.push_back(std::move(owned));
    _engine->StructureChanged();
}

void GameObject::SwapTransform(std::unique_ptr<Transform> transform) {
    BUMPER_ASSERT(!_built, "ReplaceTransform on an object already built");
    BUMPER_ASSERT(_components.size() == 1, "ReplaceTransform after other components were added");
    transform->_localPosition = _transform->_localPosition;
    transform->_localRotation = _transform->_localRotation;
    transform->_localScale = _transform->_localScale;
    _engine->PosesMoved();
    transform->_gameObject = this;
    _transform = transform.get();
    // This assignment destroys the old transform, so its pose is copied and _transform repointed
    // first. Slot 0 stays the Transform's.
    _components.front() = std::move(transform);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    if (_built)
        _engine->AfterAttach(ref);
}

}  // namespace Platform
