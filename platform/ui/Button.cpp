#include "platform/ui/Button.h"

namespace Platform {

void Button::OnPointerClick(const PointerEventData&) {
    if (PressAccepted())
        Press();
}

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable())
        OnClick.Invoke();
}

}  // namespace Platform
