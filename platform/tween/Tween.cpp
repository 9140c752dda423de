/*
 * Runs tweens through time and lets a Sequence drive others as its children. Advance uses up the
 * delay, calls EnsureStarted, then turns elapsed time into a position within the current loop for
 * Goto; the base Goto eases it and calls Apply, while Sequence's passes it on to its items without
 * easing. A sequence does not call Advance on a child: it works out the child's delay, loops and
 * completion itself and calls the child's Goto. Set up a child fully before adding it, because its
 * length is measured then.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "base/Assert.h"

namespace Platform {

Tween& Tween::SetEase(Ease ease) {
    _ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Advance counts _delayLeft down; _delay stays whole for FullDuration and for a sequence
    // placing the tween.
    _delay = _delayLeft = std::max(0.f, seconds);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    _onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetRealtime(bool realtime) {
    _realtime = realtime;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    _loops = loops == 0 ? 1 : loops;
    _loopType = type;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    _target = target;
    return *this;
}

Tween& Tween::SetLink(const Object& owner) {
    _owner = owner.LifeToken();
    // An empty weak_ptr also reports expired, so this flag keeps Advance from killing tweens that
    // were never linked.
    _linked = true;
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive())
        return;
    if (complete && _loops > 0) {
        EnsureStarted();
        Goto(_duration, true);
        Finish();
        return;
    }
    _killed = true;
}

void Tween::EnsureStarted() {
    if (_started)
        return;
    _started = true;
    OnStart();
}

void Tween::Goto(float position, bool /*forward*/) {
    const float t = _duration > 0.f ? position / _duration : 1.f;
    Apply(Evaluate(_ease, t));
}

float Tween::FullDuration() const {
    return _delay + _duration * static_cast<float>(std::max(1, _loops));
}

void Tween::Finish() {
    // Set before the callback, so a Kill from inside it finds the tween inactive and cannot finish
    // it twice.
    _completed = true;
    if (auto callback = std::move(_onComplete))
        callback();
}

bool Tween::Advance(float dt) {
    if (!IsActive())
        return false;
    if (_linked && _owner.expired()) {
        _killed = true;
        return false;
    }
    if (_delayLeft > 0.f) {
        _delayLeft -= dt;
        if (_delayLeft > 0.f)
            return true;
        // Time beyond the delay goes into the first loop: with 0.1 s left, a step of 0.25 s starts
        // it at 0.15 s.
        dt = -_delayLeft;
        _delayLeft = 0.f;
    }
    EnsureStarted();
    _elapsed += dt;
    // Whole loops passed in this step.
    while (_elapsed + 1e-6f >= _duration) {
        // Odd loops of a yoyo run backwards. With a duration of 1, a step to 2.3 visits 1, then 0,
        // and ends at 0.3 going forward, so a long frame skips no loop end.
        const bool yoyoBack = _loopType == LoopType::Yoyo && (_loopsDone % 2 == 1);
        Goto(yoyoBack ? 0.f : _duration, !yoyoBack);
        ++_loopsDone;
        if (_loops > 0 && _loopsDone >= _loops) {
            Finish();
            return false;
        }
        if (_duration <= 0.f) {
            // An endless zero-length loop would spin; treat it as done with this frame.
            _elapsed = 0.f;
            return true;
        }
        _elapsed -= _duration;
        if (_loopType == LoopType::Restart)
            Goto(0.f, false);
    }
    const bool backwards = _loopType == LoopType::Yoyo && (_loopsDone % 2 == 1);
    Goto(backwards ? _duration - _elapsed : _elapsed, !backwards);
    return true;
}

void Sequence::Adopt(float at, Tween& tween) {
    if (!BUMPER_CHECK(!tween._inSequence, "a tween can be in one sequence only") ||
        !BUMPER_CHECK(tween._loops > 0, "an endless tween cannot be part of a sequence"))
        return;
    tween._inSequence = true;
    Item item;
    item.At = at;
    item.Child = tween.shared_from_this();
    _items.push_back(std::move(item));
    _duration = std::max(_duration, at + tween.FullDuration());
}

Sequence& Sequence::Append(Tween& tween) {
    // Noted before Adopt lengthens the sequence, so that Join starts together with this tween and
    // not after it.
    _lastAppendAt = _duration;
    Adopt(_duration, tween);
    return *this;
}

Sequence& Sequence::Join(Tween& tween) {
    Adopt(_lastAppendAt, tween);
    return *this;
}

Sequence& Sequence::Insert(float at, Tween& tween) {
    Adopt(std::max(0.f, at), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    _duration += std::max(0.f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    Item item;
    item.At = _duration;
    item.Callback = std::move(callback);
    _items.push_back(std::move(item));
    return *this;
}

void Sequence::Goto(float position, bool forward) {
    // A nested looping sequence arrives here, since its parent passes only the time within the
    // loop: with a 2 s loop, 1.9 can be followed by 0.1.
    if (forward && position < _position) {
        // A restarted loop: rewind the children to their start, last placed first.
        for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
            if (!it->Child || !it->Child->_started)
                continue;
            it->Child->Goto(0.f, false);
            it->ChildDone = false;
        }
        _position = 0.f;
        for (auto& item : _items)
            if (item.Callback && item.At <= 0.f)
                item.Callback();
    }
    const float from = _position;
    _position = position;
    auto apply = [&](Item& item) {
        if (item.Callback) {
            // Open at the start and closed at the end, so two successive steps do not both run a
            // callback on their shared boundary.
            if (forward && from < item.At && item.At <= position)
                item.Callback();
            if (forward && from == 0.f && item.At == 0.f && position > 0.f && from == position)
                item.Callback();
            return;
        }
        Tween& child = *item.Child;
        const float local = position - item.At - child._delay;
        const float span = child._duration * static_cast<float>(child._loops);
        if (!forward && local < span)
            item.ChildDone = false;
        if (local < 0.f) {
            // Not reached: a child that played goes back to its start when the sequence goes
            // back before it, and is left alone going forward (it was rewound then).
            if (!forward && child._started)
                child.Goto(0.f, false);
            return;
        }
        // Start values are read only once the child is reached, so it continues from where earlier
        // children left the value.
        child.EnsureStarted();
        const float clamped = std::min(local, span);
        float inLoop = clamped;
        int loop = 0;
        if (child._duration > 0.f && clamped >= child._duration) {
            // Capped so that the exact end stays in the last loop: 3 loops of 2 s at 6 s give loop
            // 2 and 2 s within it, not the start of a fourth.
            loop = std::min(child._loops - 1, static_cast<int>(clamped / child._duration));
            inLoop = clamped - child._duration * static_cast<float>(loop);
        }
        const bool back = child._loopType == LoopType::Yoyo && loop % 2 == 1;
        child.Goto(back ? child._duration - inLoop : inLoop, !back);
        if (forward && !item.ChildDone && local >= span) {
            item.ChildDone = true;
            // Copied, not moved as in Finish, because the child can complete again when the
            // sequence loops.
            if (auto callback = child._onComplete)
                callback();
        }
    };
    // Children sharing a value: going forward the later one wins, going back (a restarted
    // loop's return to 0 too) the earlier one, as if the timeline were played backwards.
    if (forward) {
        for (auto& item : _items)
            apply(item);
    } else {
        for (auto it = _items.rbegin(); it != _items.rend(); ++it)
            apply(*it);
    }
}

}  // namespace Platform
