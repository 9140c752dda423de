/*
 * Switches an on/off state, shows it by a checkmark and keeps it exclusive within a group. Clicks
 * and submits go through Flip, which applies the user's limits; code calls the setters, which skip
 * them.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace Platform {

void Toggle::Set(bool on, bool notify) {
    if (_isOn == on)
        return;
    // Set before the group acts, so handlers of the others already see this one on.
    _isOn = on;
    // Others go off (and say so) before this one says it is on.
    if (on)
        if (ToggleGroup* group = _group.Get())
            group->TurnOthersOff(*this);
    UpdateVisuals();
    if (notify)
        OnValueChanged.Invoke(_isOn);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get())
        old->Unregister(*this);
    _group = group;
    if (group) {
        group->Register(*this);
        // Joining while on turns the others off without a callback from this toggle.
        if (_isOn)
            group->TurnOthersOff(*this);
    }
}

void Toggle::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = _group.Get())
        group->Unregister(*this);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (PressAccepted())
        Flip();
}

void Toggle::OnSubmit() {
    Flip();
}

void Toggle::Flip() {
    // A submit comes without a press, and a click may follow a change since its press, so both are
    // checked here.
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    ToggleGroup* group = _group.Get();
    if (_isOn && group && !group->AllowSwitchOff)
        return;
    SetIsOn(!_isOn);
}

void Toggle::UpdateVisuals() {
    if (GameObject* mark = Checkmark.Get())
        mark->SetActive(_isOn);
}

}  // namespace Platform
