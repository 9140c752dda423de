/*
 * Fades a CanvasGroup in or out and switches its input handling in the same call. AnimationIn and
 * AnimationOut both go through FadeTo, which gets the component from Group.
 */
#include "game/ui/AnimationCanvasGroup.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTweens.h"

namespace CoreEngine::Scripts::Utils::Animation {

// Finds or adds the component on first use, so a fade also works before Construct has run.
Platform::CanvasGroup& AnimationCanvasGroup::Group() {
    if (!View)
        View = GetGameObject().GetOrAddComponent<Platform::CanvasGroup>();
    return *View;
}

void AnimationCanvasGroup::Construct() {
    Group();
}

Platform::Tween& AnimationCanvasGroup::FadeTo(float alpha, bool shown, float duration) {
    Platform::CanvasGroup& group = Group();
    group.Interactable = shown;
    group.BlocksRaycasts = shown;
    // Must come before the new fade is made: it stops every tween on this group, and two running
    // fades would both write its alpha.
    GetEngine().Tweens().Kill(&group);
    return Platform::UiTweens::Fade(group, alpha, duration);
}

Platform::Tween& AnimationCanvasGroup::AnimationIn(float duration) {
    return FadeTo(1.f, true, duration);
}

Platform::Tween& AnimationCanvasGroup::AnimationOut(float duration) {
    return FadeTo(0.f, false, duration);
}

void AnimationCanvasGroup::OnDestroy() {
    if (View)
        GetEngine().Tweens().Kill(View.Get());
}

}  // namespace CoreEngine::Scripts::Utils::Animation
