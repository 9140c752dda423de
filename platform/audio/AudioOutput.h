#pragma once

namespace Platform {

/// Where the mix goes: a sound device, or nowhere.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// "sdl" or "null".
    virtual const char* Name() const = 0;
    /// Once per frame on the main thread with the frame's real time (seconds).
    virtual void Advance(float /*seconds*/) {}
};

}  // namespace Platform
