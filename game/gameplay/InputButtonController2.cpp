/*
 * Each Update clears the four InputModel fields, writes the stick values and keeps a copy, which
 * OnDisable compares with the fields to release its own values only.
 */
#include "game/gameplay/InputButtonController2.h"

#include "game/gameplay/InputModel.h"
#include "platform/ui/Joystick.h"

namespace Game::Scripts {

void InputButtonController2::Update() {
    InputModel::Right = 0.f;
    InputModel::Left = 0.f;
    InputModel::Up = 0.f;
    InputModel::Down = 0.f;
    // A steering stick at -0.5 gives x = -0.05, stored as Left = 0.05 with Right at 0.
    const float x = _joystickX ? _joystickX->Horizontal() * 0.1f : 0.f;
    if (x > 0.f)
        InputModel::Right = x;
    if (x < 0.f)
        InputModel::Left = -x;
    const float y = _joystickY ? _joystickY->Vertical() : 0.f;
    if (y > 0.f)
        InputModel::Up = y;
    if (y < 0.f)
        InputModel::Down = -y;
    _up = InputModel::Up;
    _down = InputModel::Down;
    _left = InputModel::Left;
    _right = InputModel::Right;
}

void InputButtonController2::OnDisable() {
    const struct {
        float* Field;
        float* Written;
    } fields[] = {{&InputModel::Up, &_up},
                  {&InputModel::Down, &_down},
                  {&InputModel::Left, &_left},
                  {&InputModel::Right, &_right}};
    for (const auto& [field, written] : fields) {
        // An exact compare works here because the copy was taken from the field itself.
        if (*written != 0.f && *field == *written)
            *field = 0.f;
        *written = 0.f;
    }
}

}  // namespace Game::Scripts
