#include "platform/audio/NullAudioOutput.h"

#include <algorithm>

namespace Platform {
namespace {

constexpr int ChunkFrames = 1024;
// A long stall (a debugger, a slow load) is not worth mixing through in one frame.
constexpr float MaxAdvance = 1.f;

}  // namespace

void NullAudioOutput::Advance(float seconds) {
    _pending += std::clamp(seconds, 0.f, MaxAdvance) * _mixer.SampleRate();
    _scratch.resize(static_cast<std::size_t>(ChunkFrames) * AudioMixer::Channels);
    while (_pending >= 1.0) {
        const int frames = static_cast<int>(std::min<double>(_pending, ChunkFrames));
        _mixer.Mix(_scratch.data(), frames);
        _pending -= frames;
    }
}

}  // namespace Platform
