/*
 * Subscribes to the toggle on its own object and starts the fades of both lists whenever that
 * reports on; without a toggle nothing is hooked up.
 */
#include "game/ui/ToggleRunCanvasAnimation.h"

#include "game/ui/AnimationCanvasGroup.h"
#include "platform/ui/Toggle.h"

namespace CoreEngine::Scripts::Utils::Animation {

void ToggleRunCanvasAnimation::Construct() {
    if (auto* toggle = GetComponent<Platform::Toggle>())
        _onValueChanged = toggle->OnValueChanged.Add([this](bool on) { OnValueChanged(on); });
}

void ToggleRunCanvasAnimation::OnValueChanged(bool isOn) {
    if (!isOn)
        return;
    // Off first: a group in both lists ends faded in.
    for (const auto& group : ObjectToOff)
        if (group)
            group->AnimationOut(FadeDuration);
    // Empty references are skipped here as above, so a list may have gaps.
    for (const auto& group : ObjectToOn)
        if (group)
            group->AnimationIn(FadeDuration);
}

}  // namespace CoreEngine::Scripts::Utils::Animation
