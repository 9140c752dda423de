#pragma once

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class GameObject;
}  // namespace Platform

namespace CoreEngine::Scripts::DebugCore {

/// A button that shows `View` when it is hidden and hides it when it is shown.
class DebugOnOffButtonController final : public Platform::Component {
public:
    Platform::Ref<Platform::Button> Button;
    Platform::Ref<Platform::GameObject> View;

    void Construct() override;
    void OnDestroy() override;

    void OnClick();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::DebugCore
