#pragma once

#include <array>
#include <string>

namespace Platform {

/// Sticks and triggers, in the order of SDL's game controller API.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// Buttons by position (A is the bottom face button), in the order of SDL's game controller API.
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// One connected gamepad.
struct GamepadState {
    /// Stays the same while the pad is connected; a re-plugged pad gets a new one.
    int Id = 0;
    std::string Name;
    /// Sticks in [-1, 1] with y up; triggers in [0, 1].
    std::array<float, static_cast<int>(GamepadAxis::Count)> Axes{};
    std::array<bool, static_cast<int>(GamepadButton::Count)> Held{};
    std::array<bool, static_cast<int>(GamepadButton::Count)> Down{};  ///< this frame
    std::array<bool, static_cast<int>(GamepadButton::Count)> Up{};    ///< this frame

    float Axis(GamepadAxis axis) const { return Axes[static_cast<int>(axis)]; }
    bool GetButton(GamepadButton b) const { return Held[static_cast<int>(b)]; }
    bool GetButtonDown(GamepadButton b) const { return Down[static_cast<int>(b)]; }
    bool GetButtonUp(GamepadButton b) const { return Up[static_cast<int>(b)]; }
};

}  // namespace Platform
