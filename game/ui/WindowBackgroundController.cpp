/*
 * Drives the dimming veil from the window stack's signals. Construct looks up the parts and
 * subscribes, so Inject has to come first. A show signal can fade the veil in, and a hide signal
 * fades it out once the stack is empty. Both handlers stop the running fade before they start
 * another and switch input together with it.
 */
#include "game/ui/WindowBackgroundController.h"

#include "game/app/signals/CoreSignal.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

namespace CoreEngine::Scripts::Views::Popups {

using Signals::CoreSignal;

void WindowBackgroundController::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<WindowManager>();
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void WindowBackgroundController::Construct() {
    FindParts();
    if (!_signalBus)
        return;
    _onShow = _signalBus->Subscribe<CoreSignal::ShowWindowSignal>(
        [this](const CoreSignal::ShowWindowSignal& signal) { OnShowWindow(signal.SkipDim); });
    _onHide = _signalBus->Subscribe<CoreSignal::HideWindowSignal>([this] { OnHideWindow(); });
}

void WindowBackgroundController::Awake() {
    GetGameObject().DontDestroyOnLoad();
}

// Either part may be missing: without the group both handlers do nothing, and without the image
// only the press blocking is left out.
void WindowBackgroundController::FindParts() {
    _view = GetComponent<Platform::CanvasGroup>();
    _back = GetGameObject().GetComponentInChildren<Platform::Image>(true);
}

void WindowBackgroundController::OnShowWindow(bool skipDim) {
    if (skipDim || !_view)
        return;
    // Without this a fade-out still running would pull the same alpha the other way.
    GetEngine().Tweens().Kill(_view.Get());
    Platform::UiTweens::Fade(*_view, 1.f, FadeDuration);
    _view->Interactable = true;
    if (_back)
        _back->RaycastTarget = true;
}

void WindowBackgroundController::OnHideWindow() {
    // Hide removes its window before it fires, so an empty stack means the last one went.
    if (!_view || !_windowManager || _windowManager->Count() > 0)
        return;
    GetEngine().Tweens().Kill(_view.Get());
    Platform::UiTweens::Fade(*_view, 0.f, FadeDuration);
    // Input is released as the fade starts, so presses are not held up for its 0.3 s.
    _view->Interactable = false;
    if (_back)
        _back->RaycastTarget = false;
}

void WindowBackgroundController::OnDestroy() {
    if (_view)
        GetEngine().Tweens().Kill(_view.Get());
}

}  // namespace CoreEngine::Scripts::Views::Popups
