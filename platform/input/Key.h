#pragma once

#include <cstdint>

namespace Platform {

/// Keyboard keys by their place on the keyboard (USB usage codes, which SDL scancodes share), so
/// W is where W is on a US layout whatever the layout prints on it.
enum class Key : std::uint16_t {
    Unknown = 0,
    A = 4,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num1 = 30,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Num0,
    Return = 40,
    Escape,
    Backspace,
    Tab,
    Space,
    F1 = 58,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Right = 79,
    Left,
    Down,
    Up,
    LeftCtrl = 224,
    LeftShift,
    LeftAlt,
    LeftGui,
    RightCtrl,
    RightShift,
    RightAlt,
    RightGui,
    /// The phone's back key (SDL's AC Back).
    AcBack = 270,
};

/// One past the highest key code.
constexpr int KeyCount = 512;

}  // namespace Platform
