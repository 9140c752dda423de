/*
 * Handles the arrow keys first and the first controller after them, so when both change the same
 * field in one frame the controller's value stands. Controller changes are found by comparing this
 * frame's reading with _last, not with InputModel, which other components write too.
 */
#include "game/gameplay/ArrowsGamepadInput.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/InputModel.h"
#include "game/gameplay/StandaloneInput.h"
#include "platform/input/InputSystem.h"

namespace Game::Scripts {

void ArrowsGamepadInput::Update() {
    const Platform::Input* input = Platform::InputSystem::Of(GetEngine());
    if (!input)
        return;
    StandaloneInput::WriteKeyEdges(*input, Platform::Key::Up, Platform::Key::Down,
                                   Platform::Key::Left, Platform::Key::Right);

    // Stays at zero without a controller, so unplugging one while its trigger is held releases the
    // field once.
    Pedals now;
    if (const Platform::GamepadState* pad = input->FirstGamepad()) {
        // Past the dead zone the stick's range starts again at 0, so a light push steers lightly.
        auto stick = [this](float value) {
            const float magnitude = std::abs(value);
            // A DeadZone of 1 or more ends here, before the division by 1 - DeadZone. With 0.2, a
            // stick at 0.6 gives 0.4 / 0.8 = 0.5.
            if (magnitude <= DeadZone || DeadZone >= 1.f)
                return 0.f;
            return std::copysign(std::min(1.f, (magnitude - DeadZone) / (1.f - DeadZone)), value);
        };
        const float x = stick(pad->Axis(Platform::GamepadAxis::LeftX));
        const float y = stick(pad->Axis(Platform::GamepadAxis::LeftY));
        now.Up = std::clamp(std::max(pad->Axis(Platform::GamepadAxis::RightTrigger), y), 0.f, 1.f);
        now.Down =
            std::clamp(std::max(pad->Axis(Platform::GamepadAxis::LeftTrigger), -y), 0.f, 1.f);
        now.Left = std::max(0.f, -x);
        now.Right = std::max(0.f, x);
    }
    if (now == _last)
        return;
    // Only the fields that moved, so a trigger held still does not undo a key.
    if (now.Up != _last.Up)
        InputModel::Up = now.Up;
    if (now.Down != _last.Down)
        InputModel::Down = now.Down;
    if (now.Left != _last.Left)
        InputModel::Left = now.Left;
    if (now.Right != _last.Right)
        InputModel::Right = now.Right;
    _last = now;
}

}  // namespace Game::Scripts
