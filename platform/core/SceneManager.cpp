/*
 * Queues scene loads and unloads and carries them out later, outside the code that asked. Enqueue
 * stamps a request with the current frame, ProcessNext holds it back until a later frame, and
 * RunNext hands it to Load or Unload. Load clears the loaded list, builds the new scene and gives
 * its unbuilt roots to the engine. Load, Unload and UnloadAll all end a scene through
 * DestroyScene, which fixes the order of teardown.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/core/Engine.h"

namespace Platform {

SceneManager::SceneManager(Engine& engine)
    : _engine(engine), _persistent(std::make_unique<Scene>(engine, "DontDestroyOnLoad", -1)) {}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, Builder builder) {
    // A second registration under the same name is dropped; the first builder and its index stay.
    if (!BUMPER_CHECK(!IsRegistered(name), "scene registered twice"))
        return;
    _registered.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::IsRegistered(const std::string& name) const {
    return BuildIndexOf(name) >= 0;
}

int SceneManager::BuildIndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < _registered.size(); ++i)
        if (_registered[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name) {
    return Enqueue({Pending::Kind::Load, name, -1, nullptr});
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
    return Enqueue({Pending::Kind::UnloadByName, name, -1, nullptr});
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(int buildIndex) {
    return Enqueue({Pending::Kind::UnloadByIndex, {}, buildIndex, nullptr});
}

AsyncOperationPtr SceneManager::Enqueue(Pending pending) {
    pending.Operation = std::make_shared<AsyncOperation>();
    pending.Frame = _engine.GetTime().FrameCount;
    // Copied first, because the move below empties pending.
    AsyncOperationPtr operation = pending.Operation;
    _pending.push_back(std::move(pending));
    return operation;
}

Scene& SceneManager::GetSceneAt(int index) const {
    BUMPER_ASSERT(index >= 0 && index < SceneCount(), "scene index out of range");
    return *_loaded[index];
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (const auto& scene : _loaded)
        if (scene->Name() == name)
            return scene.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> all;
    for (const auto& scene : _loaded)
        all.push_back(scene.get());
    all.push_back(_persistent.get());
    return all;
}

void SceneManager::ProcessNext() {
    // Asked for earlier in this frame (input, queued network results): the next frame runs it.
    if (_pending.empty() || _pending.front().Frame >= _engine.GetTime().FrameCount)
        return;
    RunNext();
}

void SceneManager::RunNext() {
    if (_pending.empty())
        return;
    // Taken off the queue before it runs, so a request made by a build function or an unload
    // handler joins the back and leaves this one untouched.
    Pending next = std::move(_pending.front());
    _pending.pop_front();
    switch (next.What) {
        case Pending::Kind::Load:
            Load(next.Name);
            break;
        case Pending::Kind::UnloadByName:
            Unload(GetSceneByName(next.Name));
            break;
        case Pending::Kind::UnloadByIndex: {
            Scene* found = nullptr;
            for (const auto& scene : _loaded)
                if (scene->BuildIndex() == next.BuildIndex)
                    found = scene.get();
            Unload(found);
            break;
        }
    }
    // Set even when the name was unknown or the unload was refused, so done means finished, not
    // succeeded.
    next.Operation->_done = true;
}

void SceneManager::Load(const std::string& name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("SceneManager: no scene named '" + name + "'");
        return;
    }
    // The newest scene goes first. Each one leaves the list before its teardown, so code that runs
    // during the teardown no longer finds it among the loaded scenes.
    while (!_loaded.empty()) {
        std::unique_ptr<Scene> old = std::move(_loaded.back());
        _loaded.pop_back();
        DestroyScene(std::move(old));
    }
    // Listed before it is built, so the build function already sees it as the active scene.
    _loaded.push_back(std::make_unique<Scene>(_engine, name, index));
    _engine.StructureChanged();
    Scene& scene = *_loaded.back();
    // While this is set, CreateObjectWith does not make objects live; they wait for
    // FinishBuildMany below, when the whole scene stands.
    scene._building = true;
    _registered[index].Build(scene);
    scene._building = false;
    std::vector<GameObject*> roots;
    for (const auto& root : scene._roots)
        if (!root->IsBuilt())
            roots.push_back(root.get());
    _engine.FinishBuildMany(roots, scene.ContainerInjector());
}

void SceneManager::Unload(Scene* scene) {
    // A lookup that found nothing arrives here as null. The count check keeps ActiveScene from
    // becoming null.
    if (!scene || _loaded.size() <= 1)
        return;
    auto it = std::find_if(_loaded.begin(), _loaded.end(),
                           [&](const auto& s) { return s.get() == scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    _loaded.erase(it);
    DestroyScene(std::move(owned));
}

// Every tree is disabled before the first destroy notice goes out, and every notice goes out
// before the first root is freed. The unload handlers run after that, while the scene itself and
// its hold on the container still exist.
void SceneManager::DestroyScene(std::unique_ptr<Scene> scene) {
    _engine.StructureChanged();
    for (const auto& root : scene->_roots)
        _engine.DisableTree(*root);
    for (const auto& root : scene->_roots)
        _engine.NotifyDestroyTree(*root);
    scene->_roots.clear();
    // Moved out first, so a handler that adds another cannot disturb this loop; one added now is
    // dropped with the scene.
    auto handlers = std::move(scene->_unloadHandlers);
    for (auto& handler : handlers)
        handler();
    scene.reset();
}

void SceneManager::UnloadAll() {
    // Requests still waiting are dropped, and their operations are not marked done here.
    _pending.clear();
    while (!_loaded.empty()) {
        std::unique_ptr<Scene> old = std::move(_loaded.back());
        _loaded.pop_back();
        DestroyScene(std::move(old));
    }
    auto persistent = std::move(_persistent);
    // An empty replacement is in place before the old one is torn down, so PersistentScene stays
    // valid during and after it.
    _persistent = std::make_unique<Scene>(_engine, "DontDestroyOnLoad", -1);
    DestroyScene(std::move(persistent));
}

}  // namespace Platform
