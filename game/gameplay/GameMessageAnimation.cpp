/*
 * Runs a banner as a chain of tweens: AnimationIn starts the fade and the drop together with a
 * delayed call to AnimationOut, whose image fade clears _animation when it completes. That flag
 * spans the whole chain, so a request in between is dropped, not queued. Measured from the
 * request, leaving starts at 2.3 s and the flag clears at 2.3 + 0.1 + 0.3 = 2.7 s.
 */
#include "game/gameplay/GameMessageAnimation.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

namespace Game::Scripts {

void GameMessageAnimation::Construct() {
    _image = GetComponent<Platform::Image>();
    _rectTransform = GetComponent<Platform::RectTransform>();
    // Transparent until shown; its colour is its picture here, so the tint stays.
    if (_image)
        _image->Color = _image->Color.WithAlpha(0.f);
    if (Label)
        Label->Color = Label->Color.WithAlpha(0.f);
}

void GameMessageAnimation::OnDestroy() {
    Platform::TweenManager& tweens = GetEngine().Tweens();
    // The delayed call has this component as its target, so it needs a kill of its own besides
    // those below.
    tweens.Kill(this);
    if (_image)
        tweens.Kill(_image.Get());
    if (_rectTransform)
        tweens.Kill(_rectTransform.Get());
    if (Label)
        tweens.Kill(Label.Get());
}

void GameMessageAnimation::AnimationIn() {
    if (_animation || !_image || !_rectTransform)
        return;
    _animation = true;
    const Platform::Vec2 at = _rectTransform->AnchoredPosition();
    // The last exit left x at OutX, so it goes back to 0 before the banner drops; y is kept as the
    // resting place.
    _rectTransform->SetAnchoredPosition({0.f, at.y});
    Platform::UiTweens::Fade(*_image, 1.f, InTime);
    if (Label)
        Platform::UiTweens::Fade(*Label, 1.f, InTime);
    Platform::UiTweens::AnchorPosY(*_rectTransform, at.y, InTime)
        .From(DropFrom)
        .SetEase(Platform::Ease::OutBounce);
    GetEngine()
        .Tweens()
        .DelayedCall(ShowTime, [this] { AnimationOut(); })
        .SetTarget(this)
        .SetLink(*this);
}

void GameMessageAnimation::AnimationOut() {
    if (!_image || !_rectTransform)
        return;
    // The fade ends 0.4 s after this call, later than the 0.3 s slide, so its end is what frees
    // the banner.
    Platform::UiTweens::Fade(*_image, 0.f, OutTime).SetDelay(OutDelay).OnComplete([this] {
        _animation = false;
    });
    if (Label)
        Platform::UiTweens::Fade(*Label, 0.f, OutTime).SetDelay(OutDelay);
    Platform::UiTweens::AnchorPosX(*_rectTransform, OutX, OutTime).SetEase(Platform::Ease::InBack);
}

}  // namespace Game::Scripts
