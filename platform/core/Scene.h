#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace Platform {

class DiContainer;
class Injector;

/// A loaded scene: its root objects and, when the game gives it one, its service container.
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    /// Place in the registration order; -1 for the scene of objects that survive loads.
    int BuildIndex() const { return _buildIndex; }
    Engine& GetEngine() const { return *_engine; }

    /// Creates a root object. While the scene is being built it stays unbuilt until the build
    /// ends; otherwise it is live at once.
    template <typename TTransform = Transform>
    GameObject& CreateObject(std::string name) {
        return CreateObjectWith(std::move(name), std::make_unique<TTransform>());
    }
    GameObject& CreateObjectWith(std::string name, std::unique_ptr<Transform> transform);
    const std::vector<std::unique_ptr<GameObject>>& RootObjects() const { return _roots; }

    /// The container that injects this scene's components; null when the scene has none.
    DiContainer* Container() const { return _container.get(); }
    /// Takes a DiContainer; a template, so that core sees only the Injector it is.
    template <typename Container>
    void SetContainer(std::shared_ptr<Container> container) {
        _injector = container.get();
        _container = std::move(container);
    }
    Injector* ContainerInjector() const { return _injector; }
    /// Runs after the scene's objects are destroyed when it unloads (a container's Dispose).
    void OnUnloaded(std::function<void()> handler) {
        _unloadHandlers.push_back(std::move(handler));
    }
    bool IsBuilding() const { return _building; }

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneManager;
    friend class Transform;

    Engine* _engine;
    std::string _name;
    int _buildIndex;
    bool _building = false;
    std::vector<std::unique_ptr<GameObject>> _roots;
    std::shared_ptr<DiContainer> _container;
    Injector* _injector = nullptr;  // the same object as _container
    std::vector<std::function<void()>> _unloadHandlers;
};

}  // namespace Platform
