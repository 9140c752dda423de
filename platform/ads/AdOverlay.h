#pragma once

#include <functional>

#include "base/Subscription.h"
#include "platform/ads/ShowResult.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Text;
}  // namespace Platform

namespace Platform::Ads {

/// The sandbox ad on screen: counts down in real time and reports Finished at zero, Skipped
/// from its skip button, Failed when it is destroyed before either. Made by AdService.
class AdOverlay final : public Component {
public:
    static constexpr const char* ObjectName = "AdOverlay";

    /// Builds the overlay on a new object that survives scene loads.
    static AdOverlay& Create(Engine& engine, float seconds, std::function<void(ShowResult)> onEnd);

    /// Seconds left on the countdown.
    float Remaining() const { return _remaining; }
    /// Ends the ad as if the skip button was pressed.
    void Skip() { End(ShowResult::Skipped); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    Ref<Text> Countdown;  // set by Create
    Ref<Button> SkipButton;

private:
    void End(ShowResult result);
    void ShowRemaining();

    float _remaining = 0.f;
    std::function<void(ShowResult)> _onEnd;  // emptied once it has run
    Subscription _onSkip;
};

}  // namespace Platform::Ads
