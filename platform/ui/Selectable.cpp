#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Platform {

bool Selectable::IsInteractable() const {
    if (!Interactable)
        return false;
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
            if (!group->Enabled())
                continue;
            if (!group->Interactable)
                return false;
            if (group->IgnoreParentGroups)
                return true;
        }
    }
    return true;
}

void Selectable::Awake() {
    if (!TargetGraphic)
        TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    _pressed = _pressAccepted = _hovered = _focused = false;
}

void Selectable::LateUpdate() {
    if (Graphic* graphic = TargetGraphic.Get())
        graphic->SetStateTint(!IsInteractable()      ? DisabledColor
                              : _pressed             ? PressedColor
                              : _hovered || _focused ? HighlightedColor
                                                     : NormalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    _pressed = _pressAccepted = IsInteractable();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    _pressed = false;
}

}  // namespace Platform
