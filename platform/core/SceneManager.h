#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Scene.h"

namespace Platform {

/// Scenes registered by name, each with a build function that fills a new Scene. Loads are
/// single-mode: the new scene replaces every loaded one; objects marked to survive stay.
/// Operations run one per frame, in the order asked, at the start of a frame after the one
/// that asked for them.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    /// Registers a scene; its build index is its place in registration order. The first
    /// registered scene is the one the engine starts with.
    void Register(std::string name, Builder builder);
    bool IsRegistered(const std::string& name) const;
    int BuildIndexOf(const std::string& name) const;

    /// Loads a scene in single mode. An unknown name logs an error and completes with no change.
    AsyncOperationPtr LoadSceneAsync(const std::string& name);
    /// Unloads a loaded scene; no effect when it is not loaded or is the only loaded scene.
    AsyncOperationPtr UnloadSceneAsync(const std::string& name);
    AsyncOperationPtr UnloadSceneAsync(int buildIndex);

    int SceneCount() const { return static_cast<int>(_loaded.size()); }
    /// Loaded scenes in load order.
    Scene& GetSceneAt(int index) const;
    Scene* GetSceneByName(const std::string& name) const;
    /// The most recently loaded scene, where new objects go by default; null before the first.
    Scene* ActiveScene() const { return _loaded.empty() ? nullptr : _loaded.back().get(); }
    /// The scene that holds objects marked to survive loads; never in the loaded list.
    Scene& PersistentScene() const { return *_persistent; }
    /// Every loaded scene and then the persistent one.
    std::vector<Scene*> AllScenes() const;

    /// Runs the next pending operation asked for before this frame (the engine calls this once
    /// per frame).
    void ProcessNext();
    bool HasPending() const { return !_pending.empty(); }
    /// Destroys every scene (application end).
    void UnloadAll();

private:
    friend class Engine;
    struct Registered {
        std::string Name;
        Builder Build;
    };
    struct Pending {
        enum class Kind { Load, UnloadByName, UnloadByIndex } What;
        std::string Name;
        int BuildIndex = -1;
        AsyncOperationPtr Operation;
        std::int64_t Frame = 0;  // the frame that asked
    };
    AsyncOperationPtr Enqueue(Pending pending);
    void RunNext();
    void Load(const std::string& name);
    void Unload(Scene* scene);
    void DestroyScene(std::unique_ptr<Scene> scene);

    Engine& _engine;
    std::vector<Registered> _registered;
    std::vector<std::unique_ptr<Scene>> _loaded;
    std::unique_ptr<Scene> _persistent;
    std::deque<Pending> _pending;
};

}  // namespace Platform
