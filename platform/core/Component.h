#pragma once

#include <string>

#include "platform/core/Ref.h"

namespace Platform {

class DiContainer;
class Engine;
class GameObject;
class Transform;
class Routine;
class RoutineHandle;
struct Collision2D;
class Collider2D;

/// A behaviour attached to a GameObject, which owns it.
///
/// Lifecycle, in this order: Inject (when a container builds the object) and Construct; Awake
/// the first time the object is active in the hierarchy; OnEnable each time it becomes active
/// and enabled; Start once, before its first Update; then every frame FixedUpdate (per 0.02 s
/// step), Update and LateUpdate while active and enabled; OnDisable when it stops being active
/// and enabled; OnDestroy once, at the end of the frame it was destroyed in (or when its scene
/// unloads). Within one object components run in the order they were added; objects of a tree
/// run parent first.
class Component : public Object {
public:
    ~Component() override;

    /// Fills injected fields from the container; called once, before Construct.
    virtual void Inject(DiContainer&) {}
    /// Set-up that needs the injected fields; called once, before Awake.
    virtual void Construct() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    template <typename T>
    T* GetComponent() const;

    bool Enabled() const { return _enabled; }
    /// Enables or disables this component alone; OnEnable/OnDisable follow.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    /// Starts a frame routine owned by this component: it runs at once up to its first wait
    /// and stops for good when the component or its object is destroyed. Both are defined by
    /// platform/routines.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops every routine this component started.
    void StopAllRoutines();

protected:
    /// False for components with no per-frame calls, which then stay off the frame lists.
    virtual bool RunsPerFrame() const { return true; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Transform;  // keeps poses only once it has an object

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _enableDelivered = false;  // OnEnable has run and OnDisable has not
    bool _started = false;
    bool _destroyed = false;  // OnDestroy has run or is pending
    bool _constructed = false;
    int _activeIndex = -1;  // place in the engine's list of running components
};

}  // namespace Platform
