#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"

namespace Platform {

/// One thing that happened to an input device, from SDL or simulated.
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        GamepadConnected,
        GamepadDisconnected,
        GamepadButtonDown,
        GamepadButtonUp,
        GamepadAxisMoved
    };
    Kind What = Kind::KeyDown;
    Platform::Key Key = Platform::Key::Unknown;
    /// 0 is the mouse's left button; fingers count from 1.
    int PointerId = 0;
    /// Screen units, y up from the bottom-left.
    Vec2 Position;
    int GamepadId = 0;
    std::string GamepadName;
    GamepadButton Button = GamepadButton::A;
    GamepadAxis Axis = GamepadAxis::LeftX;
    float Value = 0.f;

    static InputEvent Keyboard(Kind what, Platform::Key key) {
        InputEvent e;
        e.What = what;
        e.Key = key;
        return e;
    }
    static InputEvent Pointer(Kind what, int pointerId, Vec2 position) {
        InputEvent e;
        e.What = what;
        e.PointerId = pointerId;
        e.Position = position;
        return e;
    }
    static InputEvent Pad(Kind what, int gamepadId) {
        InputEvent e;
        e.What = what;
        e.GamepadId = gamepadId;
        return e;
    }
};

/// A pointer event of the current frame, as the UI receives them, in order.
struct PointerEvent {
    enum class Phase { Down, Move, Up };
    Phase What = Phase::Down;
    int PointerId = 0;
    Vec2 Position;
};

}  // namespace Platform
