#pragma once

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Toggle;
}

namespace CoreEngine::Scripts::DebugCore {

/// The god-mode switch: while it is on, the local car takes no damage.
class DebugGodModeController final : public Platform::Component {
public:
    /// One value for the whole program; false at start.
    static inline bool IsGodMode = false;

    Platform::Ref<Platform::Toggle> _toggle;

    void Construct() override;
    void OnEnable() override;
    void OnDestroy() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onValueChanged;
};

}  // namespace CoreEngine::Scripts::DebugCore
