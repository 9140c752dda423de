#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Platform {

/// A sound started on the mixer; empty when nothing was started.
struct SoundHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const SoundHandle&) const = default;
};

/// Sums the playing sounds into stereo frames. Each sound belongs to a category whose volume
/// factor is applied as it is mixed, so a change reaches sounds already playing. Calls are safe
/// from the main thread and the output's thread at once (a short lock, no allocation in Mix).
class AudioMixer {
public:
    static constexpr int Channels = 2;

    explicit AudioMixer(int sampleRate);

    /// Samples per second of the output and of the clips it plays.
    int SampleRate() const { return _sampleRate; }

    /// A new category with volume factor 1; its index.
    int AddCategory();
    /// Clamped to 0..1.
    void SetCategoryVolume(int category, float volume);
    float CategoryVolume(int category) const;

    /// Starts a clip in a category at a volume factor (0..1); looped clips play until stopped.
    SoundHandle Play(AudioClipPtr clip, int category, float volume = 1.f, bool loop = false);
    /// Ends a sound; nothing for one that already ended.
    void Stop(SoundHandle sound);
    void StopAll();
    void StopCategory(int category);
    /// Changes a playing sound's own volume factor (clamped to 0..1).
    void SetVolume(SoundHandle sound, float volume);
    bool IsPlaying(SoundHandle sound) const;
    int PlayingCount() const;

    /// Overwrites `frames` interleaved stereo frames of `out` with the mix, clamped to [-1, 1],
    /// and moves every sound on by as many samples.
    void Mix(float* out, int frames);

private:
    struct Voice {
        std::uint32_t Id;
        AudioClipPtr Clip;
        int Category;
        float Volume;
        bool Loop;
        std::size_t Position = 0;  // next sample
    };

    mutable std::mutex _mutex;
    int _sampleRate;
    std::vector<float> _categories;
    std::vector<Voice> _voices;
    std::uint32_t _nextId = 1;
};

}  // namespace Platform
