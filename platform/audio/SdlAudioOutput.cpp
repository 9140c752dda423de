#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <string>

namespace Platform {
namespace {

// About 21 ms at 48 kHz: half the wake-ups of 512 frames (the audio thread was a third of an
// idle client's CPU), and still well under the delay a player notices on a crash sound.
constexpr int BufferFrames = 1024;

}  // namespace

Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open(AudioMixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Error{std::string("no audio driver: ") + SDL_GetError()};
    SDL_AudioSpec want{};
    want.freq = mixer.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::Channels;
    want.samples = BufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::string error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{std::move(error)};
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(device));
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for a running callback, so the mixer is not touched after this.
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* mixer, std::uint8_t* stream, int bytes) {
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::Channels);
    static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace Platform
