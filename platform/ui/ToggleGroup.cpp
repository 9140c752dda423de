/*
 * Keeps refs to its member toggles and turns them off through SetIsOn, so that their listeners
 * run. Both switching loops walk a copy of the list, because a listener may make a toggle join or
 * leave meanwhile.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace Platform {

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(_toggles.begin(), _toggles.end(), &toggle) == _toggles.end())
        _toggles.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Also sweeps out refs that have gone empty, not just the leaving toggle.
    std::erase_if(_toggles, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& t : _toggles)
        if (t && t->IsOn())
            return t.Get();
    return nullptr;
}

void ToggleGroup::TurnOthersOff(Toggle& keep) {
    const auto toggles = _toggles;  // a listener may change the group
    for (const auto& t : toggles)
        if (Toggle* other = t.Get(); other && other != &keep)
            other->SetIsOn(false);
}

void ToggleGroup::SetAllTogglesOff() {
    const auto toggles = _toggles;
    for (const auto& t : toggles)
        if (Toggle* toggle = t.Get())
            toggle->SetIsOn(false);
}

}  // namespace Platform
