#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Platform {

class ToggleGroup;

/// An on/off switch flipped by a click. In a group, turning one on turns the others off, and
/// (unless the group allows it) the one that is on cannot be clicked off.
class Toggle final : public Selectable, public IPointerClickHandler {
public:
    /// Called with the new state once per real change.
    CallbackList<bool> OnValueChanged;
    /// Shown while on, hidden while off.
    Ref<GameObject> Checkmark;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    /// Joins a group (nullptr: leaves it). Joining while on turns the group's others off.
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return _group.Get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(const PointerEventData& event) override;
    /// Flips it as a click would.
    void OnSubmit() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateVisuals();
    void Flip();

    bool _isOn = false;
    Ref<ToggleGroup> _group;
};

}  // namespace Platform
