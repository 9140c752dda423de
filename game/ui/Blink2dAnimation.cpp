/*
 * Builds one endless tween sequence in Construct: a pause, a fade out, a fade in. Without a
 * SpriteRenderer no sequence is made.
 */
#include "game/ui/Blink2dAnimation.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiTweens.h"

namespace CoreEngine::Scripts::Utils::Animation {

void Blink2dAnimation::Construct() {
    auto* renderer = GetComponent<Platform::SpriteRenderer>();
    if (!renderer)
        return;
    Platform::Sequence& sequence = GetEngine().Tweens().CreateSequence();
    sequence.AppendInterval(Pause)
        .Append(
            Platform::UiTweens::Fade(*renderer, 0.f, FadeDuration).SetEase(Platform::Ease::InSine))
        .Append(Platform::UiTweens::Fade(*renderer, 1.f, FadeDuration)
                    .SetEase(Platform::Ease::OutSine));
    // A loop count of -1 repeats without end; the link ties the sequence to this object's
    // lifetime.
    sequence.SetLoops(-1).SetLink(GetGameObject());
    // The handle is made from a weak pointer, so it does not keep the sequence alive.
    _sequence = Platform::TweenHandle(sequence.weak_from_this());
}

void Blink2dAnimation::OnDestroy() {
    _sequence.Kill();
}

}  // namespace CoreEngine::Scripts::Utils::Animation
