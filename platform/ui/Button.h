#pragma once

#include <string>

#include "platform/core/CallbackList.h"
#include "platform/core/SoundEffects.h"
#include "platform/ui/Selectable.h"

namespace Platform {

/// Calls its click listeners when a press begins and ends on it while it is interactable.
class Button final : public Selectable, public IPointerClickHandler {
public:
    /// Add with OnClick.Add(handler); keep the Subscription for as long as you listen.
    CallbackList<> OnClick;
    /// Clip played in the "SFX" category on each click, when the engine has a system that plays
    /// SoundEffects (the AudioManager); empty for a silent button.
    std::string ClickSound = BuiltInClips::ButtonClick;
    /// Pressed by the back action (Escape, a pad's B) while its window is the top one: a
    /// window's close, No or OK button.
    bool IsCancel = false;

    void OnPointerClick(const PointerEventData& event) override;
    /// Clicks it from code, as a press would (nothing when not interactable).
    void Press();
    void OnSubmit() override { Press(); }
};

}  // namespace Platform
