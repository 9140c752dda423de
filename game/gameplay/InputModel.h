#pragma once

namespace Game::Scripts {

/// The one input state of the process: every input component writes it, the local car reads it.
/// Nobody arbitrates between writers: the last one in a frame wins. It outlives scenes.
struct InputModel {
    /// While set the pedals are ignored (the local car is wrecked); steering still works.
    static inline bool Block = false;
    /// Accelerate pedal, 0 released .. 1 fully pressed.
    static inline float Up = 0.f;
    /// Brake and reverse pedal, 0 .. 1.
    static inline float Down = 0.f;
    /// Steer left, 0 .. 1.
    static inline float Left = 0.f;
    /// Steer right, 0 .. 1.
    static inline float Right = 0.f;

    /// Everything back to rest (tests, and a process that starts over).
    static void Reset() {
        Block = false;
        Up = Down = Left = Right = 0.f;
    }
};

}  // namespace Game::Scripts
