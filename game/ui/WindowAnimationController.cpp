/*
 * Fades a window through the alpha of its canvas group. Construct hides it and starts the fade-in;
 * AnimationOut fades it and destroys the object when the tween completes.
 */
#include "game/ui/WindowAnimationController.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTweens.h"

namespace CoreEngine::Scripts::Views::Popups {

Platform::CanvasGroup& WindowAnimationController::Group() {
    if (!View)
        View = GetGameObject().GetOrAddComponent<Platform::CanvasGroup>();
    return *View;
}

void WindowAnimationController::Construct() {
    Group().Alpha = 0.f;
    AnimationIn(OpenDuration);
}

Platform::Tween& WindowAnimationController::AnimationIn(float duration) {
    return Platform::UiTweens::Fade(Group(), 1.f, duration).SetDelay(InDelay);
}

Platform::Tween& WindowAnimationController::AnimationOut(float duration) {
    // The callback tests a handle, since the object may be gone before the fade completes.
    Platform::Ref<Platform::GameObject> self(GetGameObject());
    return Platform::UiTweens::Fade(Group(), 0.f, duration).OnComplete([self] {
        if (self)
            self->GetEngine().Destroy(*self);
    });
}

// The fades work on View, so they stop with it. Reading View directly avoids Group(), which could
// add a component during destruction.
void WindowAnimationController::OnDestroy() {
    if (View)
        GetEngine().Tweens().Kill(View.Get());
}

}  // namespace CoreEngine::Scripts::Views::Popups
