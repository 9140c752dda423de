#pragma once

#include <cstdint>
#include <memory>

#include "base/Result.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"

namespace Platform {

/// The default sound device through SDL: SDL's audio thread pulls the mix through a callback.
class SdlAudioOutput final : public AudioOutput {
public:
    /// Opens the default device in stereo at the mixer's sample rate (SDL converts when the
    /// device differs); the error names why none opened.
    static Result<std::unique_ptr<SdlAudioOutput>> Open(AudioMixer& mixer);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    const char* Name() const override { return "sdl"; }

private:
    explicit SdlAudioOutput(std::uint32_t device) : _device(device) {}
    static void Callback(void* mixer, std::uint8_t* stream, int bytes);

    std::uint32_t _device;
};

}  // namespace Platform
