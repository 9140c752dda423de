#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Preferences;
class Toggle;
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On the settings window's touch controls row: its two toggles, one group, start at the
/// setting (Game::Scripts::TouchControlsController::TouchControlsKey) and the player's choice
/// is kept at once; the next match shows those controls.
class TouchControlsSetting final : public Platform::Component {
public:
    Platform::Ref<Platform::Toggle> Buttons;    // set where the template is built
    Platform::Ref<Platform::Toggle> Joysticks;  // set where the template is built

    /// The preferences when the profile has them.
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::Preferences> _preferences;
    Platform::Subscription _onJoysticks;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
