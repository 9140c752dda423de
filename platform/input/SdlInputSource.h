#pragma once

#include <cstdint>
#include <map>

#include "platform/input/IInputSource.h"

struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace Platform {

/// Reads SDL's event queue: keyboard, mouse (pointer 0), fingers (pointers 1 and up), game
/// controllers plugged and unplugged at any time, the window losing and gaining the keyboard
/// (focus), minimise and restore (pause and focus) and the window's close button (quit). Mouse and
/// finger places are mapped from the window to screen units through the letterbox.
class SdlInputSource final : public IInputSource {
public:
    SdlInputSource();
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    void Poll(Input& input, Engine& engine) override;

private:
    int FingerPointer(std::int64_t finger);

    std::map<int, SDL_GameController*> _controllers;  // by joystick instance id; owned
    std::map<std::int64_t, int> _fingers;             // SDL finger id -> pointer id
    bool _ready = false;
};

}  // namespace Platform
