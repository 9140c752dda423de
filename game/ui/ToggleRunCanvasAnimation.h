#pragma once

#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace CoreEngine::Scripts::Utils::Animation {

class AnimationCanvasGroup;

/// On a toggle (a tab): turning it on fades ObjectToOff out and ObjectToOn in, both at once
/// over 0.3 s. Turning it off does nothing.
class ToggleRunCanvasAnimation final : public Platform::Component {
public:
    static constexpr float FadeDuration = 0.3f;

    // Set in the scene.
    std::vector<Platform::Ref<AnimationCanvasGroup>> ObjectToOn;
    std::vector<Platform::Ref<AnimationCanvasGroup>> ObjectToOff;

    void Construct() override;
    /// The toggle's value-changed handler.
    void OnValueChanged(bool isOn);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onValueChanged;
};

}  // namespace CoreEngine::Scripts::Utils::Animation
