/*
 * Keeps tweens alive and advances them once per frame. The factory methods put new tweens in
 * _incoming; Update moves them to _active, advances them by scaled or real time and then erases
 * the ended ones. Callbacks run inside Update may create or kill tweens, so creation touches only
 * _incoming, and Kill and KillAll leave the list entries in place. A returned reference is for
 * chaining setters, not for keeping past the tween's end.
 */
#include "platform/tween/TweenManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace Platform {

TweenManager::TweenManager(Engine& engine) : _engine(engine) {}

TweenManager::~TweenManager() = default;

TweenManager& Engine::Tweens() {
    if (!_tweens) {
        auto made = std::make_shared<TweenManager>(*this);
        // Taken first, because the move below empties made.
        _tweens = made.get();
        AddSystem(std::move(made));
    }
    return static_cast<TweenManager&>(*_tweens);
}

void TweenManager::AfterUpdate(Engine& engine) {
    Update(engine.GetTime().DeltaTime, engine.GetTime().UnscaledDeltaTime);
}

void TweenManager::Add(std::shared_ptr<Tween> tween) {
    _incoming.push_back(std::move(tween));
}

Tween& TweenManager::DelayedCall(float delay, std::function<void()> callback, bool realtime) {
    // The delay is the duration of a tween that changes nothing, so the callback is its
    // completion. A delay of zero or less fires in the next pass.
    auto timer = std::make_shared<ValueTween<float>>([] { return 0.f; }, [](float) {}, 0.f, delay);
    timer->SetEase(Ease::Linear).OnComplete(std::move(callback)).SetRealtime(realtime);
    Tween& ref = *timer;
    Add(std::move(timer));
    return ref;
}

Sequence& TweenManager::CreateSequence() {
    auto sequence = std::make_shared<Sequence>();
    Sequence& ref = *sequence;
    Add(std::move(sequence));
    return ref;
}

ValueTween<Vec3>& TweenManager::MoveLocal(Transform& transform, Vec3 to, float duration) {
    Ref<Transform> target(transform);
    auto& tween = To<Vec3>([target] { return target ? target->LocalPosition() : Vec3{}; },
                           [target](Vec3 v) {
                               if (target)
                                   target->SetLocalPosition(v);
                           },
                           to, duration);
    // The address serves only as a tag. Scale and Rotate use the same one, so Kill with this
    // transform stops all three kinds.
    tween.SetTarget(&transform).SetLink(transform.GetGameObject());
    return tween;
}

ValueTween<Vec3>& TweenManager::Scale(Transform& transform, Vec3 to, float duration) {
    Ref<Transform> target(transform);
    auto& tween = To<Vec3>([target] { return target ? target->LocalScale() : Vec3::One(); },
                           [target](Vec3 v) {
                               if (target)
                                   target->SetLocalScale(v);
                           },
                           to, duration);
    tween.SetTarget(&transform).SetLink(transform.GetGameObject());
    return tween;
}

ValueTween<float>& TweenManager::Rotate(Transform& transform, float to, float duration) {
    Ref<Transform> target(transform);
    // Interpolated as a plain number, with no shortest way round: from 350 to 10 it passes 180
    // halfway.
    auto& tween = To<float>([target] { return target ? target->LocalRotation() : 0.f; },
                            [target](float v) {
                                if (target)
                                    target->SetLocalRotation(v);
                            },
                            to, duration);
    tween.SetTarget(&transform).SetLink(transform.GetGameObject());
    return tween;
}

// Tweens inside a sequence are skipped. A null target matches tweens that had none set, such as
// delayed calls.
int TweenManager::Kill(const void* target, bool complete) {
    int killed = 0;
    auto sweep = [&](std::vector<std::shared_ptr<Tween>>& list) {
        const auto snapshot = list;  // a completion may make or kill tweens
        for (const auto& tween : snapshot) {
            if (tween->_inSequence || !tween->IsActive() || tween->Target() != target)
                continue;
            tween->Kill(complete);
            ++killed;
        }
    };
    sweep(_active);
    // Swept second, so tweens that completions in the first sweep made for this target are killed
    // too.
    sweep(_incoming);
    return killed;
}

void TweenManager::KillAll() {
    for (auto& tween : _active)
        tween->_killed = true;
    for (auto& tween : _incoming)
        tween->_killed = true;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    // A tween adopted by a sequence is dropped here; the sequence's item keeps it alive.
    for (auto& tween : _incoming)
        if (tween->IsActive() && !tween->_inSequence)
            _active.push_back(std::move(tween));
    _incoming.clear();
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> tween = _active[i];  // keep it alive through its callbacks
        if (tween->_inSequence)
            continue;
        tween->Advance(tween->_realtime ? unscaledDelta : scaledDelta);
    }
    // Done after the loop, as erasing during it would shift the indices.
    std::erase_if(_active, [](const auto& t) { return !t->IsActive() || t->_inSequence; });
}

}  // namespace Platform
