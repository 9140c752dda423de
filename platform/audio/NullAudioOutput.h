#pragma once

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"

namespace Platform {

/// No device: the mix is taken at the pace of real time and dropped, so sounds still end when
/// they would have and a headless run does not pile up one-shots.
class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(AudioMixer& mixer) : _mixer(mixer) {}

    const char* Name() const override { return "null"; }
    void Advance(float seconds) override;

private:
    AudioMixer& _mixer;
    double _pending = 0.0;  // frames owed, with the fraction carried over
    std::vector<float> _scratch;
};

}  // namespace Platform
