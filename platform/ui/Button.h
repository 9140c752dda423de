#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/Selectable.h"

namespace Platform {

/// Calls its click listeners when a press begins and ends on it while it is interactable.
class Button final : public Selectable, public IPointerClickHandler {
public:
    /// Add with OnClick.Add(handler); keep the Subscription for as long as you listen.
    CallbackList<> OnClick;

    void OnPointerClick(const PointerEventData& event) override;
    /// Clicks it from code, as a press would (nothing when not interactable).
    void Press();
};

}  // namespace Platform
