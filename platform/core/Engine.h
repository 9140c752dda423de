#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace Platform {

class Component;
class Injector;
class RoutineScheduler;
class TweenManager;

/// A part of the engine that takes a turn in every frame (input, physics, rendering, network).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Systems take each turn in rising order, and in the order added within one order. Frame
    /// routines and tweens are systems too, after all others (RoutineOrder, TweenOrder).
    virtual int Order() const { return 0; }
    /// Start of the frame, before queued work and scene changes: input and window events.
    virtual void BeginFrame(Engine&) {}
    /// After the components' FixedUpdate of each fixed step: the physics step.
    virtual void FixedStep(Engine&, float /*seconds*/) {}
    /// After Update, before routines: network dispatch and the like.
    virtual void AfterUpdate(Engine&) {}
    /// After LateUpdate: drawing.
    virtual void Render(Engine&) {}
    /// A component is being destroyed: forget what the system keeps for it.
    virtual void ComponentDestroyed(const Component&) {}

    static constexpr int RoutineOrder = 1000;
    static constexpr int TweenOrder = 1001;
};

/// Settings of an engine, fixed when it is made.
struct EngineDef {
    std::uint32_t Seed = 1;
    /// With a manual clock the engine moves only through Step and RunUntil (tests).
    bool ManualClock = false;
    /// Frames per second the real loop aims at when nothing else paces it (headless).
    int TargetFrameRate = 60;
};

/// A template's build function: fills the given (unbuilt) root object with components and
/// children and their editor-set fields.
using TemplateBuilder = std::function<void(GameObject& root)>;

/// The frame loop and the owner of scenes, time, random numbers and the main-thread queue.
///
/// One frame: BeginFrame of the systems; the main-thread queue; the next scene operation; Start
/// of components not yet started; fixed steps (FixedUpdate, then physics) for the time
/// accumulated; Update; AfterUpdate of the systems; frame routines; tweens and timers;
/// LateUpdate; Render of the systems; end-of-frame routines; deferred destroys.
class Engine {
public:
    explicit Engine(EngineDef def = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    SceneManager& Scenes() { return *_scenes; }
    const Time& GetTime() const { return _time; }
    /// Whether the engine runs on a manual clock (tests), which moves by the frame times it is
    /// given rather than with the machine's clock.
    bool HasManualClock() const { return _manualClock != nullptr; }
    void SetTimeScale(float scale) { _time.TimeScale = scale < 0.f ? 0.f : scale; }
    Random& GetRandom() { return _random; }
    Application& App() { return _application; }
    MainThreadQueue& Queue() { return _queue; }
    /// Made on first use; defined by platform/routines and platform/tween, which sit above core.
    RoutineScheduler& Routines();
    TweenManager& Tweens();

    /// Safe during a frame: a system added in a turn before its own order takes that turn.
    void AddSystem(std::shared_ptr<EngineSystem> system);
    template <typename T>
    T* GetSystem() const {
        for (const auto& s : _systems)
            if (auto* typed = dynamic_cast<T*>(s.get()))
                return typed;
        return nullptr;
    }

    /// Loads the first registered scene, or the named one (a scene opened directly, skipping
    /// the loading scene); the frame loop shows it from the next frame.
    void Start(const std::string& firstScene = {});
    /// Runs one frame with the given frame time (seconds; the manual clock advances by it).
    void Step(float seconds);
    /// Steps frames of `step` seconds until the predicate holds or `limit` seconds have passed;
    /// true when the predicate held.
    bool RunUntil(const std::function<bool()>& predicate, float limit, float step = 1.f / 60.f);
    /// Runs frames on the clock until Quit (or `frames` frames when >= 0); the exit code.
    int Run(int frames = -1);

    /// Builds an object tree from a template in a scene (default: the active scene), under an
    /// optional parent: built inactive, every component injected from `container` (or the
    /// scene's) and constructed, then woken.
    GameObject& Instantiate(const TemplateBuilder& build, std::string name,
                            Transform* parent = nullptr, Injector* container = nullptr,
                            Scene* scene = nullptr);
    /// Starts an unbuilt root object for code that fills it by hand; finish with FinishBuild.
    GameObject& BeginObject(Scene& scene, std::string name,
                            std::unique_ptr<Transform> transform = nullptr);
    /// Injects, constructs and wakes an unbuilt tree (see Instantiate).
    void FinishBuild(GameObject& root, Injector* container);

    /// Destroys the object and its children at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    /// Tells every awake component of a focus change (a window minimised, restored).
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);

    /// Active objects of the loaded scenes (and survivors) with this tag, in scene order.
    std::vector<GameObject*> FindObjectsWithTag(const std::string& tag) const;
    GameObject* FindWithTag(const std::string& tag) const;
    /// The first active object of this name.
    GameObject* Find(const std::string& name) const;
    template <typename T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachActiveObject([&](GameObject& o) {
            if (!found)
                found = o.GetComponent<T>();
        });
        return found;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        ForEachActiveObject([&](GameObject& o) {
            for (T* c : o.GetComponents<T>())
                found.push_back(c);
        });
        return found;
    }
    void ForEachActiveObject(const std::function<void(GameObject&)>& visit) const;

    /// Number of components currently running their per-frame calls.
    std::size_t RunningComponentCount() const;

    /// Moves on whenever the object trees change in a way a walk over them would see: an object
    /// built, destroyed, activated, tagged, reparented or reordered, a component added, removed,
    /// enabled or disabled, a scene loaded or unloaded. What is collected by walking the trees
    /// may be kept while it stays the same.
    std::uint64_t StructureRevision() const { return _structureRevision; }
    void StructureChanged() { ++_structureRevision; }
    /// Moves on whenever a transform's local pose or parent changes, so that world poses found
    /// since can be kept (never 0).
    std::uint64_t PoseRevision() const { return _poseRevision; }
    void PosesMoved() { ++_poseRevision; }
    /// A body's last physics step moved it, so where it is drawn changes from frame to frame
    /// (DrawnPose) until a step leaves it at rest.
    void StepPosesMoved() { _movedStepTime = _time.FixedTime; }
    /// Whether a drawn pose may differ from the frame before without any PoseRevision: some
    /// body moved in one of the last two physics steps (the one that came to rest is drawn
    /// between its last two poses until the next).
    bool DrawnPosesMoving() const {
        return _movedStepTime >= 0.0 &&
               _time.FixedTime - _movedStepTime <= 1.5 * _time.FixedDeltaTime;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend class Transform;

    void Frame(double now);
    void RunStarts();
    void ForEachRunning(void (Component::*call)());
    void Refresh(GameObject& object);  // deliver Awake/OnEnable/OnDisable after a change
    void FinishBuildMany(const std::vector<GameObject*>& roots, Injector* container);
    void InjectTree(GameObject& object, Injector* container);
    void AfterAttach(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void DisableTree(GameObject& object);
    void NotifyDestroyTree(GameObject& object);
    void RemoveRunning(Component& component);
    void FlushDestroys();
    void NotifyAwake(const std::function<void(Component&)>& call);
    template <typename Turn>
    void ForEachSystem(const Turn& turn);

    EngineDef _def;
    std::unique_ptr<Clock> _clock;
    ManualClock* _manualClock = nullptr;
    Time _time;
    double _lastNow = 0.0;
    double _startNow = 0.0;
    double _fixedAccumulator = 0.0;
    bool _started = false;
    Random _random;
    Application _application;
    MainThreadQueue _queue;
    std::unique_ptr<SceneManager> _scenes;
    EngineSystem* _routines = nullptr;  // owned by _systems
    EngineSystem* _tweens = nullptr;
    std::vector<std::shared_ptr<EngineSystem>> _systems;
    std::size_t _systemTurn = 0;  // index of the system taking its turn, while one does
    bool _inSystemTurn = false;

    std::uint64_t _structureRevision = 0;
    std::uint64_t _poseRevision = 1;
    double _movedStepTime = -1.0;
    std::vector<Component*> _running;  // active and enabled; null holes until compacted
    std::size_t _runningHoles = 0;
    int _iterating = 0;
    std::vector<Ref<Component>> _pendingStart;
    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;
};

}  // namespace Platform
