#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace Platform {

class TweenManager;
class Sequence;

enum class LoopType { Restart, Yoyo };

/// One animation over time, or a timer. Made by the TweenManager, which owns it; configure it
/// with the chained setters right after creation. It first advances in the next tween pass
/// (the same frame when made before the pass, in Update or earlier). Bound to a target (for Kill by
/// target) and optionally linked to an owner object, whose destruction kills it silently.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetEase(Ease ease);
    /// Seconds to wait before the first loop starts.
    Tween& SetDelay(float seconds);
    /// Runs once, after the last loop (never for endless loops).
    Tween& OnComplete(std::function<void()> callback);
    /// True: advances in real time, ignoring the time scale.
    Tween& SetRealtime(bool realtime = true);
    /// Number of loops; -1 loops forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Any address that identifies what the tween animates, for TweenManager::Kill.
    Tween& SetTarget(const void* target);
    /// Kills the tween, without its completion, when the owner is destroyed.
    Tween& SetLink(const Object& owner);

    /// Stops the tween; with complete, it first jumps to its end and runs its completion.
    void Kill(bool complete = false);
    bool IsActive() const { return !_killed && !_completed; }
    bool IsComplete() const { return _completed; }
    /// Seconds of one loop, without the delay.
    float Duration() const { return _duration; }
    const void* Target() const { return _target; }

protected:
    explicit Tween(float duration) : _duration(duration < 0.f ? 0.f : duration) {}
    /// Called once when the tween first advances past its delay: capture start values here.
    virtual void OnStart() {}
    /// Applies the eased progress (0..1) of the current loop.
    virtual void Apply(float /*eased*/) {}
    /// Applies a position in seconds within one loop (sequences override it).
    virtual void Goto(float position, bool forward);

private:
    friend class TweenManager;
    friend class Sequence;

    /// Advances by dt seconds; false once the tween has ended.
    bool Advance(float dt);
    void Finish();
    void EnsureStarted();
    float FullDuration() const;  // delay plus every loop; only for finite loops

    float _duration;
    float _delay = 0.f;
    float _delayLeft = 0.f;
    float _elapsed = 0.f;  // within the current loop
    int _loops = 1;
    int _loopsDone = 0;
    LoopType _loopType = LoopType::Restart;
    Ease _ease = DefaultEase;
    bool _realtime = false;
    bool _started = false;
    bool _killed = false;
    bool _completed = false;
    bool _inSequence = false;
    bool _linked = false;
    const void* _target = nullptr;
    std::weak_ptr<void> _owner;
    std::function<void()> _onComplete;
};

/// Animates a value between its current reading and an end value.
template <typename T>
class ValueTween final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    ValueTween(Getter get, Setter set, T end, float duration)
        : Tween(duration), _get(std::move(get)), _set(std::move(set)), _end(end) {}

    /// Starts from the given value instead and animates back to the current one; the value
    /// jumps to `from` at once.
    ValueTween& From(T from) {
        _fromMode = true;
        _start = from;
        _end = _get();
        _set(from);
        return *this;
    }
    /// Starts from `end` (the value given at creation) and animates to the current value.
    ValueTween& From() { return From(_end); }

protected:
    void OnStart() override {
        if (!_fromMode)
            _start = _get();
    }
    void Apply(float eased) override { _set(Lerp(_start, _end, eased)); }

private:
    static T Lerp(const T& a, const T& b, float t) {
        if constexpr (std::is_same_v<T, float>)
            return a + (b - a) * t;
        else if constexpr (std::is_same_v<T, Color>)
            return Color::Lerp(a, b, t);
        else
            return T::Lerp(a, b, t);
    }

    Getter _get;
    Setter _set;
    T _start{};
    T _end;
    bool _fromMode = false;
};

/// Tweens, intervals and callbacks placed on one timeline; loops as a whole.
class Sequence final : public Tween {
public:
    Sequence() : Tween(0.f) {}

    /// Places the tween after everything appended so far.
    Sequence& Append(Tween& tween);
    /// Places the tween at the start of the last appended one.
    Sequence& Join(Tween& tween);
    /// Places the tween at a time in seconds from the sequence's start.
    Sequence& Insert(float at, Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

protected:
    void Goto(float position, bool forward) override;

private:
    struct Item {
        float At = 0.f;
        std::shared_ptr<Tween> Child;  // null for a callback
        std::function<void()> Callback;
        bool ChildDone = false;
    };
    void Adopt(float at, Tween& tween);

    std::vector<Item> _items;
    float _lastAppendAt = 0.f;
    float _position = 0.f;
};

/// A weak handle on a tween.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : _tween(std::move(tween)) {}
    bool IsActive() const {
        auto t = _tween.lock();
        return t && t->IsActive();
    }
    void Kill(bool complete = false) {
        if (auto t = _tween.lock())
            t->Kill(complete);
    }

private:
    std::weak_ptr<Tween> _tween;
};

}  // namespace Platform
