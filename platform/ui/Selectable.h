#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiNavigation.h"

namespace Platform {

/// The base of widgets that react to the pointer (Button, Slider, Toggle): whether it reacts, and
/// the tints its target graphic takes while pressed and while disabled.
class CanvasGroup;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool Interactable = true;
    /// Takes the state tints; by default the first Graphic on the widget's own object.
    Ref<Graphic> TargetGraphic;
    Platform::Color NormalColor = Platform::Color::White();
    Platform::Color PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    /// Under the mouse, or holding the keyboard's focus: a little brighter.
    Platform::Color HighlightedColor{1.25f, 1.25f, 1.25f, 1.f};
    /// Whether arrows, Tab and a pad's d-pad may put the focus on it.
    bool Navigable = true;
    Platform::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Interactable, and not switched off by a CanvasGroup above.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    /// Under the mouse (set by the UiSystem each frame the mouse moves).
    bool IsHovered() const { return _hovered; }
    void SetHovered(bool hovered) { _hovered = hovered; }
    /// Holds the keyboard's visible focus (set by the UiNavigation).
    bool IsFocused() const { return _focused; }
    void SetFocused(bool focused) { _focused = focused; }

    /// Enter, Space or a pad's A while it has the focus.
    virtual void OnSubmit() {}
    /// A direction while it has the focus; true when it used it (a slider takes left and
    /// right), so that the focus stays.
    virtual bool OnNavigate(NavigationDirection) { return false; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

protected:
    /// Whether the last press began while the widget was interactable.
    bool PressAccepted() const { return _pressAccepted; }

private:
    // The enabled canvas groups of the object and its ancestors, nearest first, found again
    // only when the trees change: asked every frame for the tint.
    mutable std::vector<const CanvasGroup*> _groups;
    mutable std::uint64_t _groupsRevision = 0;
    mutable bool _groupsFound = false;
    bool _pressed = false;
    bool _hovered = false;
    bool _focused = false;
    bool _pressAccepted = false;
};

}  // namespace Platform
