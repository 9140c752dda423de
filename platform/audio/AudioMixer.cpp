/*
 * Keeps the playing voices and the category volumes, and adds the voices up into a buffer when Mix
 * is called. One mutex guards both, so control calls and Mix may come from different threads.
 * Handles are matched by id, and one whose voice has ended matches nothing, so using it is
 * harmless.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "base/Assert.h"
#include "platform/core/Math.h"

namespace Platform {

AudioMixer::AudioMixer(int sampleRate) : _sampleRate(sampleRate) {
    BUMPER_ASSERT(sampleRate > 0, "a mixer needs a positive sample rate");
}

int AudioMixer::AddCategory() {
    std::lock_guard lock(_mutex);
    _categories.push_back(1.f);
    return static_cast<int>(_categories.size()) - 1;
}

void AudioMixer::SetCategoryVolume(int category, float volume) {
    std::lock_guard lock(_mutex);
    if (!BUMPER_CHECK(category >= 0 && category < static_cast<int>(_categories.size()),
                      "unknown audio category"))
        return;
    _categories[category] = Clamp01(volume);
}

float AudioMixer::CategoryVolume(int category) const {
    std::lock_guard lock(_mutex);
    if (!BUMPER_CHECK(category >= 0 && category < static_cast<int>(_categories.size()),
                      "unknown audio category"))
        return 0.f;
    return _categories[category];
}

SoundHandle AudioMixer::Play(AudioClipPtr clip, int category, float volume, bool loop) {
    // A clip without samples must not become a voice: looped, it would make Mix go back to
    // position 0 and read a sample that is not there.
    if (!clip || clip->Samples().empty())
        return {};
    std::lock_guard lock(_mutex);
    if (!BUMPER_CHECK(category >= 0 && category < static_cast<int>(_categories.size()),
                      "unknown audio category"))
        return {};
    const std::uint32_t id = _nextId++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so a wrap does not hand out id
    // 0.
    if (_nextId == 0)
        _nextId = 1;
    _voices.push_back({id, std::move(clip), category, Clamp01(volume), loop});
    return {id};
}

void AudioMixer::Stop(SoundHandle sound) {
    std::lock_guard lock(_mutex);
    std::erase_if(_voices, [&](const Voice& v) { return v.Id == sound.Id; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(_mutex);
    _voices.clear();
}

void AudioMixer::StopCategory(int category) {
    std::lock_guard lock(_mutex);
    std::erase_if(_voices, [&](const Voice& v) { return v.Category == category; });
}

void AudioMixer::SetVolume(SoundHandle sound, float volume) {
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices)
        if (v.Id == sound.Id)
            v.Volume = Clamp01(volume);
}

bool AudioMixer::IsPlaying(SoundHandle sound) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_voices.begin(), _voices.end(),
                       [&](const Voice& v) { return v.Id == sound.Id; });
}

int AudioMixer::PlayingCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_voices.size());
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * Channels, 0.f);
    std::lock_guard lock(_mutex);
    for (Voice& voice : _voices) {
        const std::vector<float>& samples = voice.Clip->Samples();
        // Worked out anew on each call, so a category change reaches voices already playing: a
        // voice at 0.5 in a category at 0.4 gets 0.2.
        const float gain = voice.Volume * _categories[voice.Category];
        for (int i = 0; i < frames; ++i) {
            // Tested before each read, so a loop continues from its first sample within the same
            // buffer, without a gap, while a one-shot adds nothing more.
            if (voice.Position >= samples.size()) {
                if (!voice.Loop)
                    break;
                voice.Position = 0;
            }
            const float s = samples[voice.Position++] * gain;
            out[i * Channels] += s;
            out[i * Channels + 1] += s;
        }
    }
    // A one-shot that has just used its last sample goes now, so IsPlaying turns false without
    // another Mix.
    std::erase_if(_voices,
                  [](const Voice& v) { return !v.Loop && v.Position >= v.Clip->Samples().size(); });
    // Limited only after all voices are added: 0.7 + 0.7 - 0.6 gives 0.8, whereas limiting at each
    // step would give 0.4.
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * Channels; ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace Platform
