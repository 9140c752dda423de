#include "platform/ui/Button.h"

#include "platform/core/Engine.h"

namespace Platform {

void Button::OnPointerClick(const PointerEventData&) {
    if (PressAccepted())
        Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    // Before the listeners: one of them may destroy the button.
    if (!ClickSound.empty())
        if (auto* effects = GetEngine().GetSystem<SoundEffects>())
            effects->PlayEffect(ClickSound, "SFX");
    OnClick.Invoke();
}

}  // namespace Platform
