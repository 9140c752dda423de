#pragma once

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Injector.h"
#include "platform/core/Ref.h"
#include "platform/di/Provider.h"
#include "platform/di/ResolveChain.h"
#include "platform/di/TypeName.h"

namespace Platform {

/// One component T on a new object of its own, named after the class, made at the first Get:
/// in the container's scene, or for a container without a scene (the root) among the objects
/// that survive scene loads. The object owns the component; the pointer handed out does not,
/// so a destroyed component is reported instead of handed out. Made while its scene is still
/// being built, it is injected and woken with the rest of that scene.
template <typename T>
class ComponentProvider final : public Provider {
public:
    ComponentProvider(Injector& container, Engine* engine, Scene* scene)
        : _container(container), _engine(engine), _scene(scene) {}

    std::shared_ptr<void> Get() override {
        if (_made) {
            if (T* component = _component.Get())
                return std::shared_ptr<void>(std::shared_ptr<void>(), component);
            ResolveChain::Fail("The component '" + TypeName::Of<T>() +
                               "' bound on a new object has been destroyed");
        }
        if (!_engine)
            ResolveChain::Fail("Unable to make the component '" + TypeName::Of<T>() +
                               "' on a new object: the container has no engine");
        Scene& scene = _scene ? *_scene : _engine->Scenes().PersistentScene();
        GameObject& object = _engine->BeginObject(scene, TypeName::Of<T>());
        T& component = object.AddComponent<T>();
        _component = Ref<T>(component);
        _made = true;
        // Injects from this container (the engine asks it for each component) and wakes it.
        _engine->FinishBuild(object, &_container);
        return std::shared_ptr<void>(std::shared_ptr<void>(), &component);
    }
    std::shared_ptr<void> Peek() const override {
        return std::shared_ptr<void>(std::shared_ptr<void>(), _component.Get());
    }

private:
    Injector& _container;
    Engine* _engine;
    Scene* _scene;
    Ref<T> _component;
    bool _made = false;
};

}  // namespace Platform
