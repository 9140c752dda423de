/*
 * Drives the game one frame at a time and delivers the lifecycle calls of its components. Frame
 * fixes the order in which systems, scene changes, starts, fixed steps, updates and destroys take
 * their turns. Refresh compares the state a component should have with the one it was last told,
 * and fills _running and _pendingStart, which ForEachRunning and RunStarts work through. Destroy
 * only marks and queues; FlushDestroys removes at the end of the frame. Handlers may call back
 * into the engine, so flags are set before the calls and pending lists are moved out before they
 * are walked.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <thread>

#include "base/Log.h"
#include "platform/core/Injector.h"

namespace Platform {
namespace {

// Physics catches up at most this much time per frame, so a long stall cannot snowball.
constexpr double MaxFixedCatchUp = 0.34;

bool IsUnbuiltChild(const GameObject& object) {
    return object.Parent() && !object.Parent()->IsBuilt();
}

}  // namespace

Engine::Engine(EngineDef def) : _def(def), _random(def.Seed) {
    if (def.ManualClock) {
        auto manual = std::make_unique<ManualClock>();
        _manualClock = manual.get();
        _clock = std::move(manual);
    } else {
        _clock = std::make_unique<RealClock>();
    }
    _scenes = std::make_unique<SceneManager>(*this);
    _lastNow = _startNow = _clock->Now();
}

Engine::~Engine() {
    // Components may stop routines and tweens as they go, so scenes go first.
    _scenes->UnloadAll();
    _systems.clear();
}

// Keeps _systems sorted by Order; a system with an equal order goes behind those already there.
void Engine::AddSystem(std::shared_ptr<EngineSystem> system) {
    const int order = system->Order();
    auto at = std::find_if(_systems.begin(), _systems.end(),
                           [&](const auto& s) { return s->Order() > order; });
    const auto index = static_cast<std::size_t>(at - _systems.begin());
    _systems.insert(at, std::move(system));
    // An insertion at or before the current system pushes that one a place right, so the index
    // follows it or it would get a second turn. At turn 2, inserting at 1 moves the current system
    // to 3 and the walk goes on at 4; the new system waits for the next walk. One inserted further
    // back still gets its turn in this walk.
    if (_inSystemTurn && index <= _systemTurn)
        ++_systemTurn;
}

template <typename Turn>
void Engine::ForEachSystem(const Turn& turn) {
    // By index: a turn may add a system (routines and tweens are made on first use).
    _inSystemTurn = true;
    for (_systemTurn = 0; _systemTurn < _systems.size(); ++_systemTurn)
        turn(*_systems[_systemTurn]);
    _inSystemTurn = false;
}

void Engine::Start(const std::string& firstScene) {
    if (_started)
        return;
    _started = true;
    // Read again so that the time between construction and Start does not count towards the first
    // frame.
    _lastNow = _startNow = _clock->Now();
    if (_scenes->_registered.empty())
        return;
    _scenes->LoadSceneAsync(firstScene.empty() ? _scenes->_registered.front().Name : firstScene);
    _scenes->RunNext();
}

void Engine::Step(float seconds) {
    if (!BUMPER_CHECK(_manualClock, "Engine::Step needs a manual clock"))
        return;
    // Start resets _lastNow, so it has to come before the clock advances; the other way round the
    // first frame would see a delta of zero.
    if (!_started)
        Start();
    _manualClock->Advance(seconds);
    Frame(_clock->Now());
}

// Asks the predicate before each step and once more after the last. With a limit of 1 and a step
// of 0.25 that is up to four steps and five questions.
bool Engine::RunUntil(const std::function<bool()>& predicate, float limit, float step) {
    float elapsed = 0.f;
    while (!predicate()) {
        if (elapsed >= limit)
            return false;
        Step(step);
        elapsed += step;
    }
    return true;
}

int Engine::Run(int frames) {
    if (!_started)
        Start();
    // The lower bound of 1 keeps a zero or negative frame rate from dividing by zero or giving a
    // negative frame time.
    const double frameTime = 1.0 / std::max(1, _def.TargetFrameRate);
    // A negative count runs until Quit. The quit flag is read between frames, so a frame that asks
    // to quit is still completed.
    for (int count = 0; !_application._quit && (frames < 0 || count < frames); ++count) {
        const double begin = _clock->Now();
        if (_manualClock)
            _manualClock->Advance(frameTime);
        Frame(_clock->Now());
        if (!_manualClock) {
            const double spent = _clock->Now() - begin;
            if (spent < frameTime)
                std::this_thread::sleep_for(std::chrono::duration<double>(frameTime - spent));
        }
    }
    return _application._exitCode;
}

void Engine::Frame(double now) {
    // RealClock and ManualClock differ in who moves them, but the delta is measured the same way
    // here; a negative one is cut to zero.
    const double real = std::max(0.0, now - _lastNow);
    _lastNow = now;
    _time.UnscaledDeltaTime = static_cast<float>(real);
    _time.DeltaTime = static_cast<float>(real * _time.TimeScale);
    _time.TimeSinceStart += _time.DeltaTime;
    _time.UnscaledTimeSinceStart += real;
    _time.Realtime = now - _startNow;
    ++_time.FrameCount;

    ForEachSystem([&](EngineSystem& s) { s.BeginFrame(*this); });
    _queue.Drain();
    _scenes->ProcessNext();
    RunStarts();

    // What is left of a step carries over to the next frame. With 0.02 s steps, a frame of 0.05 s
    // runs two and keeps 0.01, so FixedFraction becomes 0.5; a stall of 1 s is cut to 0.34, which
    // is 17 steps.
    _fixedAccumulator = std::min(_fixedAccumulator + _time.DeltaTime, MaxFixedCatchUp);
    const float frameDelta = _time.DeltaTime;
    // The small allowance lets a step run when rounding has left the accumulator a hair below a
    // full one.
    while (_fixedAccumulator + 1e-9 >= _time.FixedDeltaTime) {
        _fixedAccumulator -= _time.FixedDeltaTime;
        _time.InFixedStep = true;
        // Code that reads DeltaTime inside a fixed step gets the step's length; the frame's own
        // value is put back before Update.
        _time.DeltaTime = _time.FixedDeltaTime;
        ForEachRunning(&Component::FixedUpdate);
        // Before the physics step, so its contact handlers see the time of the new pose.
        _time.FixedTime += _time.FixedDeltaTime;
        ForEachSystem([&](EngineSystem& s) { s.FixedStep(*this, _time.FixedDeltaTime); });
        _time.InFixedStep = false;
        _time.DeltaTime = frameDelta;
    }
    _time.FixedFraction =
        static_cast<float>(std::clamp(_fixedAccumulator / _time.FixedDeltaTime, 0.0, 1.0));

    ForEachRunning(&Component::Update);
    // The routines' and then the tweens' turn come after the other systems'.
    ForEachSystem([&](EngineSystem& s) { s.AfterUpdate(*this); });
    ForEachRunning(&Component::LateUpdate);
    ForEachSystem([&](EngineSystem& s) { s.Render(*this); });  // end-of-frame routines last
    FlushDestroys();
}

// Delivers the Starts that Refresh queued. Each round moves the list out first, so components
// enabled by a Start land in the next round. After 16 rounds the rest stay queued for the next
// frame, which bounds a chain of Starts that keeps enabling more.
void Engine::RunStarts() {
    // Start may enable more components; they start in this frame too.
    for (int round = 0; round < 16 && !_pendingStart.empty(); ++round) {
        auto batch = std::move(_pendingStart);
        _pendingStart.clear();
        for (auto& ref : batch) {
            Component* c = ref.Get();
            // A component enabled, disabled and enabled again before its Start is queued twice;
            // _started lets only the first entry through. One that is disabled by now is dropped
            // and queued again when next enabled.
            if (!c || c->_started || !c->_enableDelivered || c->_destroyed)
                continue;
            c->_started = true;
            c->Start();
        }
    }
}

void Engine::ForEachRunning(void (Component::*call)()) {
    ++_iterating;
    // The count is fixed before the walk, so components enabled by a handler wait for the next
    // one. The index survives a push_back that moves the vector.
    const std::size_t count = _running.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _running[i];
        // A component spawned during Update is already listed but not started, so its per-frame
        // calls hold off until RunStarts has reached it.
        if (c && c->_started)
            (c->*call)();
    }
    --_iterating;
    // Only the outermost walk closes the holes, as moving entries under another walk would skip or
    // repeat components. [A, null, C] becomes [A, C], and C's _activeIndex changes from 2 to 1.
    if (_iterating == 0 && _runningHoles > 0) {
        std::size_t out = 0;
        for (Component* c : _running) {
            if (!c)
                continue;
            c->_activeIndex = static_cast<int>(out);
            _running[out++] = c;
        }
        _running.resize(out);
        _runningHoles = 0;
    }
}

std::size_t Engine::RunningComponentCount() const {
    return _running.size() - _runningHoles;
}

// Leaves a null in the slot instead of erasing it, so the indexes of the others and any walk in
// progress stay valid. The -1 makes a second call harmless.
void Engine::RemoveRunning(Component& component) {
    if (component._activeIndex < 0)
        return;
    _running[component._activeIndex] = nullptr;
    component._activeIndex = -1;
    ++_runningHoles;
}

// Brings a tree in line with its active and enabled flags. Calling it again without a change
// delivers nothing new, because _awoken and _enableDelivered record what has been sent.
void Engine::Refresh(GameObject& object) {
    ++_structureRevision;
    if (!object._built)
        return;
    const bool active = object.ActiveInHierarchy();
    // The size is read each time round because Awake or OnEnable may add components to this
    // object.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component* c = object._components[i].get();
        if (c->_destroyed)
            continue;
        if (active && !c->_awoken) {
            c->_awoken = true;
            c->Awake();
        }
        // Worked out after Awake, which may have disabled the component or deactivated the object;
        // OnEnable is then withheld.
        const bool shouldRun =
            active && c->_enabled && c->_awoken && !c->_destroyed && object.ActiveInHierarchy();
        if (shouldRun && !c->_enableDelivered) {
            // Set, and the component listed, before OnEnable runs: if OnEnable disables its own
            // component, the nested Refresh finds the flag and the index and can undo both.
            c->_enableDelivered = true;
            if (c->RunsPerFrame()) {
                c->_activeIndex = static_cast<int>(_running.size());
                _running.push_back(c);
            }
            if (!c->_started)
                _pendingStart.emplace_back(c);
            c->OnEnable();
        } else if (!shouldRun && c->_enableDelivered) {
            c->_enableDelivered = false;
            RemoveRunning(*c);
            c->OnDisable();
        }
    }
    for (std::size_t i = 0; i < object._children.size(); ++i)
        Refresh(*object._children[i]);
}

GameObject& Engine::Instantiate(const TemplateBuilder& build, std::string name, Transform* parent,
                                Injector* container, Scene* scene) {
    // A parent decides the scene, even over one passed in; with neither, the object goes to the
    // active scene.
    if (parent)
        scene = &parent->GetGameObject().GetScene();
    if (!scene)
        scene = _scenes->ActiveScene();
    BUMPER_ASSERT(scene, "Engine::Instantiate with no scene loaded");
    GameObject& root = BeginObject(*scene, std::move(name));
    if (parent)
        root.GetTransform().SetParent(parent, false);
    // The tree is still unbuilt while the template fills it, so Refresh returns early and no Awake
    // runs on a half-made object. FinishBuild then injects and wakes it as a whole.
    build(root);
    FinishBuild(root, container ? container : scene->ContainerInjector());
    return root;
}

GameObject& Engine::BeginObject(Scene& scene, std::string name,
                                std::unique_ptr<Transform> transform) {
    auto object =
        std::make_unique<GameObject>(*this, scene, std::move(name), std::move(transform), false);
    // Taken before the pointer moves into the scene, which owns the object from then on; its
    // address does not change when _roots grows.
    GameObject& ref = *object;
    scene._roots.push_back(std::move(object));
    return ref;
}

void Engine::FinishBuild(GameObject& root, Injector* container) {
    FinishBuildMany({&root}, container);
}

// Works in three passes over all the roots: mark built, inject and construct, then refresh. An
// Awake in one root can therefore rely on the others having been through injection. The later
// passes test each Ref again, since a handler may have destroyed a root.
void Engine::FinishBuildMany(const std::vector<GameObject*>& roots, Injector* container) {
    std::vector<Ref<GameObject>> ready;
    for (GameObject* root : roots) {
        // Inside a larger build the outer one finishes the whole tree.
        if (root->_built || IsUnbuiltChild(*root) || root->GetScene().IsBuilding())
            continue;
        ready.emplace_back(root);
    }
    std::function<void(GameObject&)> markBuilt = [&](GameObject& o) {
        o._built = true;
        for (const auto& child : o._children)
            markBuilt(*child);
    };
    for (auto& root : ready)
        markBuilt(*root);
    for (auto& root : ready)
        if (root)
            InjectTree(*root, container);
    for (auto& root : ready)
        if (root)
            Refresh(*root);
}

void Engine::InjectTree(GameObject& object, Injector* container) {
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component* c = object._components[i].get();
        // Skips components that AfterAttach has already handled, for instance one attached by a
        // Construct earlier in this walk.
        if (c->_constructed)
            continue;
        c->_constructed = true;
        if (container)
            container->InjectComponent(*c);  // names the component in a resolve error
        c->Construct();
    }
    for (std::size_t i = 0; i < object._children.size(); ++i)
        InjectTree(*object._children[i], container);
}

// Does for a single late component what FinishBuildMany does for a tree: inject, construct, then
// Refresh, which wakes it if its object is built and active.
void Engine::AfterAttach(Component& component) {
    GameObject& object = component.GetGameObject();
    component._constructed = true;
    if (Injector* container = object.GetScene().ContainerInjector())
        container->InjectComponent(component);
    component.Construct();
    Refresh(object);
}

// Marks the whole tree at once but queues only its top. A repeated call, or one for a child of a
// marked tree, returns early because the removal is already due.
void Engine::Destroy(GameObject& object) {
    if (object._destroying)
        return;
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o._destroying = true;
        for (const auto& child : o._children)
            mark(*child);
    };
    mark(object);
    ++_structureRevision;  // IsDestroying is seen at once
    _destroyObjects.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (!BUMPER_CHECK(&component != &component.GetGameObject().GetTransform(),
                      "a Transform is destroyed with its object"))
        return;
    _destroyComponents.emplace_back(&component);
}

void Engine::FlushDestroys() {
    // OnDestroy may destroy more; keep going until nothing is left.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        // Moved out because OnDisable and OnDestroy may queue more while this batch is walked; the
        // outer loop picks those up. The null test skips targets that went with an earlier entry.
        auto components = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get())
                DestroyComponentNow(*c);
        auto objects = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.Get())
                DestroyNow(*o);
    }
}

// Runs over the whole tree before NotifyDestroyTree, so components that were enabled get OnDisable
// while their relatives have not yet had OnDestroy.
void Engine::DisableTree(GameObject& object) {
    for (const auto& c : object._components) {
        if (c->_enableDelivered) {
            c->_enableDelivered = false;
            RemoveRunning(*c);
            c->OnDisable();
        }
    }
    for (std::size_t i = 0; i < object._children.size(); ++i)
        DisableTree(*object._children[i]);
}

void Engine::NotifyDestroyTree(GameObject& object) {
    object._destroying = true;
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component* c = object._components[i].get();
        // Does nothing after DisableTree unless an OnDisable handler enabled the component again
        // and so put it back on the list.
        RemoveRunning(*c);
        if (c->_destroyed)
            continue;
        c->_destroyed = true;
        // Systems hear of it before OnDestroy and even for a component that never awoke; OnDestroy
        // itself is kept for those that had Awake.
        for (std::size_t i = 0; i < _systems.size(); ++i)
            _systems[i]->ComponentDestroyed(*c);
        if (c->_awoken)
            c->OnDestroy();
    }
    for (std::size_t i = 0; i < object._children.size(); ++i)
        NotifyDestroyTree(*object._children[i]);
}

void Engine::DestroyNow(GameObject& object) {
    ++_structureRevision;
    DisableTree(object);
    NotifyDestroyTree(object);
    // Looked up after the callbacks, which may have changed the list the object sits in.
    auto& siblings = Transform::SiblingsOf(object);
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& o) { return o.get() == &object; });
    if (it != siblings.end()) {
        // Ownership leaves the list before the erase, so the object's destructor runs at the end
        // of this block, when the list is whole again.
        std::unique_ptr<GameObject> owned = std::move(*it);
        siblings.erase(it);
    }
}

void Engine::DestroyComponentNow(Component& component) {
    ++_structureRevision;
    if (component._enableDelivered) {
        component._enableDelivered = false;
        RemoveRunning(component);
        component.OnDisable();
    }
    RemoveRunning(component);
    if (!component._destroyed) {
        component._destroyed = true;
        for (std::size_t i = 0; i < _systems.size(); ++i)
            _systems[i]->ComponentDestroyed(component);
        if (component._awoken)
            component.OnDestroy();
    }
    auto& list = component.GetGameObject()._components;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        // As in DestroyNow, the component outlives its list entry and is deleted once the list is
        // consistent.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
    }
}

void Engine::SetApplicationFocus(bool hasFocus) {
    if (_application._focused == hasFocus)
        return;
    // Stored before the handlers run, so IsFocused already gives them the new value.
    _application._focused = hasFocus;
    NotifyAwake([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Engine::SetApplicationPause(bool paused) {
    if (_application._paused == paused)
        return;
    _application._paused = paused;
    NotifyAwake([paused](Component& c) { c.OnApplicationPause(paused); });
}

// Reaches disabled components as well, provided they have had Awake and their object is active.
void Engine::NotifyAwake(const std::function<void(Component&)>& call) {
    // Collected first: a handler may create or destroy objects.
    std::vector<Ref<Component>> targets;
    ForEachActiveObject([&](GameObject& o) {
        for (const auto& c : o._components)
            if (c->_awoken && !c->_destroyed)
                targets.emplace_back(c.get());
    });
    for (auto& ref : targets)
        if (Component* c = ref.Get())
            call(*c);
}

void Engine::ForEachActiveObject(const std::function<void(GameObject&)>& visit) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // Stopping here leaves out the whole subtree. Parents are tested on the way down, so
        // ActiveSelf is enough to know the object is active in the hierarchy.
        if (!o.ActiveSelf() || !o.IsBuilt())
            return;
        visit(o);
        for (std::size_t i = 0; i < o._children.size(); ++i)
            walk(*o._children[i]);
    };
    for (Scene* scene : _scenes->AllScenes())
        for (std::size_t i = 0; i < scene->_roots.size(); ++i)
            walk(*scene->_roots[i]);
}

std::vector<GameObject*> Engine::FindObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    ForEachActiveObject([&](GameObject& o) {
        if (o.CompareTag(tag))
            found.push_back(&o);
    });
    return found;
}

// The first match in walk order: scene by scene, with a parent before its children.
GameObject* Engine::FindWithTag(const std::string& tag) const {
    auto all = FindObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

GameObject* Engine::Find(const std::string& name) const {
    GameObject* found = nullptr;
    ForEachActiveObject([&](GameObject& o) {
        // The walk cannot be cut short, so the test on found keeps the first match from being
        // replaced by later ones.
        if (!found && o.Name() == name)
            found = &o;
    });
    return found;
}

}  // namespace Platform
