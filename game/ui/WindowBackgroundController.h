#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace Platform {
class CanvasGroup;
class Image;
class SignalBus;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::Popups {

class WindowManager;

/// The dimmed background under the windows, at the root of "Popups/BackgroundWindow": fades in
/// when a window is shown with dimming, out when the last window is hidden, and swallows
/// touches while it is shown. Made once at start-up; survives scene loads.
class WindowBackgroundController final : public Platform::Component {
public:
    /// Seconds of the fade either way.
    static constexpr float FadeDuration = 0.3f;

    void Inject(Platform::DiContainer& container) override;  // _windowManager, _signalBus
    void Construct() override;
    void Awake() override;
    void OnDestroy() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void OnShowWindow(bool skipDim);
    void OnHideWindow();
    void FindParts();

    std::shared_ptr<WindowManager> _windowManager;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Ref<Platform::CanvasGroup> _view;
    Platform::Ref<Platform::Image> _back;
    Platform::Subscription _onShow;
    Platform::Subscription _onHide;
};

}  // namespace CoreEngine::Scripts::Views::Popups
