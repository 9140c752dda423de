/*
 * Keeps a clip's samples and works out its length: 24000 samples at 48000 Hz last 0.5 seconds, and
 * a rate of 0 or less gives 0.
 */
#include "platform/audio/AudioClip.h"

namespace Platform {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _samples(std::move(samples)) {}

float AudioClip::Length() const {
    return _sampleRate > 0 ? static_cast<float>(_samples.size()) / static_cast<float>(_sampleRate)
                           : 0.f;
}

}  // namespace Platform
