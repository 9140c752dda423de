#pragma once

#include <bitset>
#include <vector>

#include "platform/input/InputEvent.h"

namespace Platform {

/// The state of keys, pointers and gamepads for the current frame. Events (from SDL or pushed by
/// tests and bots) are applied together at the start of a frame, so "down this frame" means
/// "since the last frame began". A key pressed and released between two frames is down and up in
/// the same frame and not held.
class Input {
public:
    bool GetKey(Key key) const { return Index(key) >= 0 && _held[Index(key)]; }
    bool GetKeyDown(Key key) const { return Index(key) >= 0 && _down[Index(key)]; }
    bool GetKeyUp(Key key) const { return Index(key) >= 0 && _up[Index(key)]; }

    /// A pointer that is pressed now.
    struct Pointer {
        int Id = 0;
        Vec2 Position;
    };
    const std::vector<Pointer>& Pointers() const { return _pointers; }
    const Pointer* FindPointer(int id) const;
    /// Pointer events of this frame in the order they happened.
    const std::vector<PointerEvent>& PointerEvents() const { return _pointerEvents; }
    /// Last place of the mouse (pressed or not), screen units.
    Vec2 MousePosition() const { return _mouse; }

    /// Connected gamepads, in connection order.
    const std::vector<GamepadState>& Gamepads() const { return _gamepads; }
    /// The first gamepad, or nullptr.
    const GamepadState* FirstGamepad() const { return _gamepads.empty() ? nullptr : &_gamepads[0]; }

    /// Queues an event for the start of the next frame.
    void Push(InputEvent event) { _queued.push_back(std::move(event)); }
    void PressKey(Key key);
    void ReleaseKey(Key key);
    void PointerDown(int id, Vec2 position);
    void PointerMove(int id, Vec2 position);
    void PointerUp(int id, Vec2 position);
    /// Mouse movement with no button pressed.
    void Hover(Vec2 position);

    /// Starts a frame: forgets the last frame's down/up and pointer events, applies the queue.
    void BeginFrame();

private:
    static int Index(Key key) {
        const int i = static_cast<int>(key);
        return i > 0 && i < KeyCount ? i : -1;
    }
    void Apply(const InputEvent& event);
    GamepadState* FindGamepad(int id);

    std::bitset<KeyCount> _held, _down, _up;
    std::vector<Pointer> _pointers;
    std::vector<PointerEvent> _pointerEvents;
    std::vector<GamepadState> _gamepads;
    std::vector<InputEvent> _queued;
    Vec2 _mouse;
};

}  // namespace Platform
