#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace Platform {

/// The base of widgets that react to the pointer (Button, Slider, Toggle): whether it reacts, and
/// the tints its target graphic takes while pressed and while disabled.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool Interactable = true;
    /// Takes the state tints; by default the first Graphic on the widget's own object.
    Ref<Graphic> TargetGraphic;
    Platform::Color NormalColor = Platform::Color::White();
    Platform::Color PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Platform::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Interactable, and not switched off by a CanvasGroup above.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

protected:
    /// Whether the last press began while the widget was interactable.
    bool PressAccepted() const { return _pressAccepted; }

private:
    bool _pressed = false;
    bool _pressAccepted = false;
};

}  // namespace Platform
