#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {

class Toggle;

/// Keeps at most one of its toggles on.
class ToggleGroup final : public Component {
public:
    /// Whether the toggle that is on may be clicked off, leaving none on.
    bool AllowSwitchOff = false;

    /// The first toggle of the group that is on, or nullptr.
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    /// Turns every toggle off, each notifying.
    void SetAllTogglesOff();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void TurnOthersOff(Toggle& keep);

    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace Platform
