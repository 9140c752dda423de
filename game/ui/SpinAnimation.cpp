/*
 * Starts one endless linear rotation tween at construction and leaves the turning to the tween
 * manager.
 */
#include "game/ui/SpinAnimation.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenManager.h"

namespace CoreEngine::Scripts::Utils::Animation {

void SpinAnimation::Construct() {
    Platform::Transform& transform = GetTransform();
    const float start = transform.LocalRotation();
    // From 30 degrees clockwise the end is -330, the same pose, so a restart shows no jump.
    GetEngine()
        .Tweens()
        .Rotate(transform, start + (Clockwise ? -360.f : 360.f), TurnDuration)
        .SetEase(Platform::Ease::Linear)
        .SetLoops(-1)
        .SetLink(GetGameObject());
}

}  // namespace CoreEngine::Scripts::Utils::Animation
