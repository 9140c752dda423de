#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Platform {

/// A sound held in memory: mono samples in [-1, 1] at a sample rate. Immutable once made, so the
/// mixer's thread may read it while the main thread holds it too.
class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& Name() const { return _name; }
    /// Samples per second.
    int SampleRate() const { return _sampleRate; }
    const std::vector<float>& Samples() const { return _samples; }
    /// Seconds.
    float Length() const;

private:
    std::string _name;
    int _sampleRate;
    std::vector<float> _samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Platform
