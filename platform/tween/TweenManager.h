#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

namespace Platform {

class Engine;
class Transform;

/// Owns and advances the tweens and timers of one engine, once per frame after the routines.
class TweenManager final : public EngineSystem {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager() override;

    int Order() const override { return TweenOrder; }
    void AfterUpdate(Engine& engine) override;

    /// Animates a value from its current reading to `end` over `duration` seconds.
    template <typename T>
    ValueTween<T>& To(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
        auto tween = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, duration);
        ValueTween<T>& ref = *tween;
        Add(std::move(tween));
        return ref;
    }
    /// Calls `callback` after `delay` seconds; real time unless realtime is false.
    Tween& DelayedCall(float delay, std::function<void()> callback, bool realtime = true);
    Sequence& CreateSequence();

    /// Moves a transform's local position.
    ValueTween<Vec3>& MoveLocal(Transform& transform, Vec3 to, float duration);
    /// Scales a transform's local scale.
    ValueTween<Vec3>& Scale(Transform& transform, Vec3 to, float duration);
    /// Turns a transform to a z-rotation in degrees.
    ValueTween<float>& Rotate(Transform& transform, float to, float duration);

    /// Kills every tween with this target (with complete: each jumps to its end first);
    /// the number killed.
    int Kill(const void* target, bool complete = false);
    void KillAll();
    /// Tweens alive (running or waiting to start).
    std::size_t Count() const { return _active.size() + _incoming.size(); }

    /// Advances every tween; the engine calls this once per frame.
    void Update(float scaledDelta, float unscaledDelta);

private:
    void Add(std::shared_ptr<Tween> tween);

    Engine& _engine;
    std::vector<std::shared_ptr<Tween>> _active;
    std::vector<std::shared_ptr<Tween>> _incoming;  // made since the last pass; join at the next
};

}  // namespace Platform
