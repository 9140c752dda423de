/*
 * Turns queued device events into the input state of one frame. The press, release, pointer and
 * hover methods only queue, so nothing shows until BeginFrame clears the last frame's edges and
 * hands each queued event to Apply in order. Repeated key and button downs change nothing there,
 * so a down or up flag marks a real change of the held state.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace Platform {

// The result points into the vector, so the next BeginFrame may invalidate it. Null means the
// pointer isn't pressed.
const Input::Pointer* Input::FindPointer(int id) const {
    for (const auto& p : _pointers)
        if (p.Id == id)
            return &p;
    return nullptr;
}

GamepadState* Input::FindGamepad(int id) {
    for (auto& pad : _gamepads)
        if (pad.Id == id)
            return &pad;
    return nullptr;
}

void Input::PressKey(Key key) {
    Push(InputEvent::Keyboard(InputEvent::Kind::KeyDown, key));
}

void Input::ReleaseKey(Key key) {
    Push(InputEvent::Keyboard(InputEvent::Kind::KeyUp, key));
}

void Input::PointerDown(int id, Vec2 position) {
    Push(InputEvent::Pointer(InputEvent::Kind::PointerDown, id, position));
}

void Input::PointerMove(int id, Vec2 position) {
    Push(InputEvent::Pointer(InputEvent::Kind::PointerMove, id, position));
}

void Input::PointerUp(int id, Vec2 position) {
    Push(InputEvent::Pointer(InputEvent::Kind::PointerUp, id, position));
}

// Apply takes ID -1 as mouse movement; with no pressed pointer of that ID, it records no Move
// event.
void Input::Hover(Vec2 position) {
    Push(InputEvent::Pointer(InputEvent::Kind::PointerMove, -1, position));
}

void Input::BeginFrame() {
    _down.reset();
    _up.reset();
    _pointerEvents.clear();
    for (auto& pad : _gamepads) {
        pad.Down.fill(false);
        pad.Up.fill(false);
    }
    auto queued = std::move(_queued);  // applying may not queue, but keep the swap habit
    // A moved-from vector has an unspecified content, so it is cleared explicitly.
    _queued.clear();
    for (const auto& event : queued)
        Apply(event);
}

void Input::Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.What) {
        case Kind::KeyDown:
            // Index gives -1 for keys out of range, which must not reach the bitsets. The held
            // test drops key repeats.
            if (const int i = Index(e.Key); i >= 0 && !_held[i]) {
                _held[i] = true;
                _down[i] = true;
            }
            break;
        case Kind::KeyUp:
            if (const int i = Index(e.Key); i >= 0 && _held[i]) {
                _held[i] = false;
                _up[i] = true;
            }
            break;
        case Kind::PointerDown:
            if (e.PointerId == 0)
                _mouse = e.Position;
            if (FindPointer(e.PointerId))
                break;  // already down: a lost up; keep the press going
            _pointers.push_back({e.PointerId, e.Position});
            _pointerEvents.push_back({PointerEvent::Phase::Down, e.PointerId, e.Position});
            break;
        case Kind::PointerMove:
            // Both the pressed mouse (0) and hovering (-1) move the mouse position; fingers, from
            // 1 up, leave it alone.
            if (e.PointerId <= 0)
                _mouse = e.Position;
            for (auto& p : _pointers)
                if (p.Id == e.PointerId && p.Position != e.Position) {
                    p.Position = e.Position;
                    _pointerEvents.push_back({PointerEvent::Phase::Move, e.PointerId, e.Position});
                }
            break;
        case Kind::PointerUp:
            if (e.PointerId == 0)
                _mouse = e.Position;
            // An up without a matching down is dropped, so an Up event closes a recorded press.
            if (!FindPointer(e.PointerId))
                break;
            std::erase_if(_pointers, [&](const Pointer& p) { return p.Id == e.PointerId; });
            _pointerEvents.push_back({PointerEvent::Phase::Up, e.PointerId, e.Position});
            break;
        case Kind::GamepadConnected:
            // A repeated connect keeps the existing pad with its held buttons and axes.
            if (!FindGamepad(e.GamepadId)) {
                GamepadState pad;
                pad.Id = e.GamepadId;
                pad.Name = e.GamepadName;
                _gamepads.push_back(std::move(pad));
            }
            break;
        case Kind::GamepadDisconnected:
            // Held buttons vanish with the pad; no Up flag is left to read for them.
            std::erase_if(_gamepads, [&](const GamepadState& p) { return p.Id == e.GamepadId; });
            break;
        case Kind::GamepadButtonDown:
        case Kind::GamepadButtonUp:
            if (GamepadState* pad = FindGamepad(e.GamepadId)) {
                const int b = static_cast<int>(e.Button);
                if (b < 0 || b >= static_cast<int>(GamepadButton::Count))
                    break;
                const bool down = e.What == Kind::GamepadButtonDown;
                if (pad->Held[b] == down)
                    break;
                pad->Held[b] = down;
                (down ? pad->Down : pad->Up)[b] = true;
            }
            break;
        case Kind::GamepadAxisMoved:
            if (GamepadState* pad = FindGamepad(e.GamepadId)) {
                const int a = static_cast<int>(e.Axis);
                // An index outside the array is ignored, and a value such as 1.5 is stored as 1.
                if (a >= 0 && a < static_cast<int>(GamepadAxis::Count))
                    pad->Axes[a] = std::clamp(e.Value, -1.f, 1.f);
            }
            break;
    }
}

}  // namespace Platform
