#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Joystick;
}

namespace Game::Scripts {

/// The two on-screen joysticks drive InputModel every frame: the first one's horizontal axis
/// steers (scaled by 0.1), the second one's vertical axis is the pedal. Put it on the joysticks'
/// panel: it runs only while the panel is shown, so the keys drive while it is hidden.
class InputButtonController2 final : public Platform::Component {
public:
    Platform::Ref<Platform::Joystick> _joystickX;
    Platform::Ref<Platform::Joystick> _joystickY;

    void Update() override;
    /// Hidden, it lets go of what it last wrote (unless another component wrote since).
    void OnDisable() override;

private:
    float _up = 0.f, _down = 0.f, _left = 0.f, _right = 0.f;
};

}  // namespace Game::Scripts
