/*
 * Drains SDL's event queue on a poll and turns the events it knows into InputEvents pushed to
 * Input, or into quit, focus and pause calls on the engine. Mouse and finger places go through the
 * letterbox on the way. Two maps live across polls: open controllers by instance id, and pointer
 * ids by finger. Later events are matched through them, so a finger keeps its pointer id until it
 * lifts and a controller stays open until it is removed or the source is destroyed.
 */
#include "platform/input/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace Platform {
namespace {

// SDL finds no window for an id it does not know; the size then stays 0 by 0 and the fallback
// below applies.
Vec2 WindowToScreen(Uint32 windowId, float x, float y) {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(window, &w, &h);
    // Without a usable size there is no letterbox to undo, so x passes through and only y is
    // turned from SDL's downward axis to the upward one: y = 0 becomes Screen::Height.
    if (w <= 0 || h <= 0)
        return {x, Screen::Height - y};
    return ScreenMapping::Fit(w, h).FromOutput({x, y});
}

// A signed 16-bit value reaches -32768 but only 32767, so each half has its own divisor and both
// ends land exactly on -1 and 1. For example, raw -16384 on LeftY gives -0.5, then 0.5 after the
// flip.
float AxisValue(GamepadAxis axis, Sint16 raw) {
    float v = raw < 0 ? raw / 32768.f : raw / 32767.f;
    // SDL's sticks point down for positive y; ours point up.
    if (axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY)
        v = -v;
    return v;
}

}  // namespace

SdlInputSource::SdlInputSource() {
    // SDL counts inits per subsystem, so _ready records whether this object holds a count that the
    // destructor must give back. A failure is only logged, and Poll runs regardless.
    _ready = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    if (!_ready)
        Log::Warning(std::string("SdlInputSource: no game controllers: ") + SDL_GetError());
}

SdlInputSource::~SdlInputSource() {
    // The controllers are closed while their subsystem is still up; quitting it first would leave
    // these handles stale.
    for (auto& [id, controller] : _controllers)
        SDL_GameControllerClose(controller);
    if (_ready)
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// A known finger keeps its id and a new one takes the lowest free id from 1, as 0 is the mouse.
// With fingers on 1 and 2, lifting the first frees 1: the next touch gets 1 while the other finger
// stays 2.
int SdlInputSource::FingerPointer(std::int64_t finger) {
    if (auto it = _fingers.find(finger); it != _fingers.end())
        return it->second;
    int id = 1;
    while (std::any_of(_fingers.begin(), _fingers.end(),
                       [id](const auto& entry) { return entry.second == id; }))
        ++id;
    _fingers[finger] = id;
    return id;
}

void SdlInputSource::Poll(Input& input, Engine& engine) {
    using Kind = InputEvent::Kind;
    SDL_Event e;
    // Runs until the queue is empty, so everything that has arrived since the last poll reaches
    // Input in this one.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.App().Quit(0);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // SDL repeats the down event of a held key; only the first one passes. The cast
                // needs no table because Key uses the scancode numbers, and codes from KeyCount up
                // are dropped.
                if (e.key.repeat == 0 && e.key.keysym.scancode < KeyCount)
                    input.Push(
                        InputEvent::Keyboard(e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp,
                                             static_cast<Key>(e.key.keysym.scancode)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events; SDL's copies of them as mouse events are
                // dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                input.Push(InputEvent::Pointer(
                    e.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp, 0,
                    WindowToScreen(e.button.windowID, static_cast<float>(e.button.x),
                                   static_cast<float>(e.button.y))));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID)
                    break;
                // With the left button held this is a drag of pointer 0; otherwise the id is -1, a
                // move with nothing pressed.
                input.Push(InputEvent::Pointer(
                    Kind::PointerMove, (e.motion.state & SDL_BUTTON_LMASK) ? 0 : -1,
                    WindowToScreen(e.motion.windowID, static_cast<float>(e.motion.x),
                                   static_cast<float>(e.motion.y))));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int w = 0, h = 0;
                SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID);
                // The event's window may not be found, so the one under the mouse stands in. That
                // can be null as well, and then w and h stay 0.
                if (!window)
                    window = SDL_GetMouseFocus();
                if (window)
                    SDL_GetWindowSize(window, &w, &h);
                // Finger places are fractions of the window, so they are scaled to window units
                // first: x = 0.25 in a window 1280 wide is 320. Fit gets at least 1 by 1, so a
                // missing window gives it no zero size.
                const Vec2 at = ScreenMapping::Fit(std::max(w, 1), std::max(h, 1))
                                    .FromOutput({e.tfinger.x * static_cast<float>(w),
                                                 e.tfinger.y * static_cast<float>(h)});
                const int pointer = FingerPointer(e.tfinger.fingerId);
                const Kind kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown
                                  : e.type == SDL_FINGERUP ? Kind::PointerUp
                                                           : Kind::PointerMove;
                input.Push(InputEvent::Pointer(kind, pointer, at));
                // The id is freed only after the lift has been pushed under it. Without the erase,
                // a later touch could not reuse the number and the map would grow with every new
                // finger id.
                if (e.type == SDL_FINGERUP)
                    _fingers.erase(e.tfinger.fingerId);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is a device index, while the removal, button and axis
                // events carry the instance id. The map is therefore keyed by the id read from the
                // opened pad.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    // SDL counts opens of the same controller, so closing here undoes only the
                    // extra open. The handle in the map keeps working and no second connect is
                    // pushed.
                    if (_controllers.count(id)) {
                        SDL_GameControllerClose(pad);
                        break;
                    }
                    _controllers[id] = pad;
                    // SDL can return null for the name, which must not reach a std::string.
                    const char* name = SDL_GameControllerName(pad);
                    InputEvent connected = InputEvent::Pad(Kind::GamepadConnected, id);
                    connected.GamepadName = name ? name : "gamepad";
                    input.Push(std::move(connected));
                    Log::Info(std::string("SdlInputSource: gamepad connected: ") +
                              (name ? name : "gamepad"));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // An id that is not in the map was not announced as connected, so its removal is
                // passed over without an event.
                if (auto it = _controllers.find(e.cdevice.which); it != _controllers.end()) {
                    SDL_GameControllerClose(it->second);
                    _controllers.erase(it);
                    input.Push(InputEvent::Pad(Kind::GamepadDisconnected, e.cdevice.which));
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // The button number is cast straight to GamepadButton, so that enum has to keep
                // SDL's order. Numbers from Count up are dropped; the axes below follow the same
                // rule.
                if (e.cbutton.button < static_cast<int>(GamepadButton::Count)) {
                    InputEvent button =
                        InputEvent::Pad(e.type == SDL_CONTROLLERBUTTONDOWN ? Kind::GamepadButtonDown
                                                                           : Kind::GamepadButtonUp,
                                        e.cbutton.which);
                    button.Button = static_cast<GamepadButton>(e.cbutton.button);
                    input.Push(std::move(button));
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis < static_cast<int>(GamepadAxis::Count)) {
                    const auto axis = static_cast<GamepadAxis>(e.caxis.axis);
                    InputEvent moved = InputEvent::Pad(Kind::GamepadAxisMoved, e.caxis.which);
                    moved.Axis = axis;
                    moved.Value = AxisValue(axis, e.caxis.value);
                    input.Push(std::move(moved));
                }
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // Another window took the keyboard (alt-tab, a click elsewhere).
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        engine.SetApplicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        engine.SetApplicationFocus(true);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // Going out, focus is lost before the pause starts; coming back, the pause
                        // ends before focus returns. SDL may report one change through several
                        // window events, so the engine can be told the same state twice in a row.
                        engine.SetApplicationFocus(false);
                        engine.SetApplicationPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        engine.SetApplicationPause(false);
                        engine.SetApplicationFocus(true);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace Platform
