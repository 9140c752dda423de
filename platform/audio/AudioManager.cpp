/*
 * Turns category and clip names into mixer indexes and clips, and leaves the playing to the mixer.
 * The constructor adds each category to the mixer and to _categories in the same order, so a
 * name's position is its mixer index. When no device is wanted or none opens, a null output takes
 * its place, so there is one to advance each frame.
 */
#include "platform/audio/AudioManager.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/SdlAudioOutput.h"

namespace Platform {

AudioManager::AudioManager(AudioManagerDef def) : _def(std::move(def)), _mixer(_def.SampleRate) {
    for (const std::string& name : _def.Categories) {
        if (HasCategory(name))
            continue;
        _mixer.AddCategory();
        _categories.push_back(name);
    }
    if (!_def.Headless) {
        auto device = SdlAudioOutput::Open(_mixer);
        if (device)
            _output = std::move(device).Value();
        else
            Log::Info("AudioManager: " + device.ErrorText() + "; sound is off");
    }
    if (!_output)
        _output = std::make_unique<NullAudioOutput>(_mixer);
}

AudioManager::~AudioManager() {
    _output.reset();
}

int AudioManager::CategoryIndex(std::string_view category) const {
    // Names must match exactly, letter case included. By default "Music" gives 0, "SFX" 1 and
    // "sfx" -1, which callers must catch before they call the mixer.
    auto it = std::find(_categories.begin(), _categories.end(), category);
    return it == _categories.end() ? -1 : static_cast<int>(it - _categories.begin());
}

bool AudioManager::HasCategory(std::string_view category) const {
    return CategoryIndex(category) >= 0;
}

void AudioManager::SetVolume(std::string_view category, float volume) {
    const int index = CategoryIndex(category);
    if (index < 0) {
        Log::Warning("AudioManager: no category '" + std::string(category) + "'");
        return;
    }
    _mixer.SetCategoryVolume(index, volume);
}

float AudioManager::Volume(std::string_view category) const {
    const int index = CategoryIndex(category);
    return index < 0 ? 0.f : _mixer.CategoryVolume(index);
}

void AudioManager::AddClip(AudioClipPtr clip) {
    if (!clip)
        return;
    // The mixer takes one sample per frame and does not resample: a 24000 Hz clip would play at
    // double speed at 48000 Hz.
    if (clip->SampleRate() != _mixer.SampleRate()) {
        Log::Warning("AudioManager: clip '" + clip->Name() + "' is at " +
                     std::to_string(clip->SampleRate()) + " Hz, the mixer at " +
                     std::to_string(_mixer.SampleRate()) + " Hz; not added");
        return;
    }
    const std::string name = clip->Name();
    _clips[name] = std::move(clip);
}

AudioClipPtr AudioManager::Clip(const std::string& name) {
    if (auto it = _clips.find(name); it != _clips.end())
        return it->second;
    // Reached only when no clip is stored under the name, so an added clip takes precedence over a
    // built-in one. The new clip is made at the mixer's rate and needs no check.
    AudioClipPtr made = ClipSynth::ByName(name, _mixer.SampleRate());
    if (!made) {
        Log::Warning("AudioManager: no clip '" + name + "'");
        return nullptr;
    }
    _clips[name] = made;
    return made;
}

SoundHandle AudioManager::Play(const std::string& clip, std::string_view category, PlayDef def) {
    const int index = CategoryIndex(category);
    // Checked before the clip, so that an unknown category does not cause a clip to be
    // synthesised.
    if (index < 0) {
        Log::Warning("AudioManager: no category '" + std::string(category) + "' for '" + clip +
                     "'");
        return {};
    }
    AudioClipPtr found = Clip(clip);
    if (!found)
        return {};
    return _mixer.Play(std::move(found), index, def.Volume, def.Loop);
}

void AudioManager::StopCategory(std::string_view category) {
    if (const int index = CategoryIndex(category); index >= 0)
        _mixer.StopCategory(index);
}

void AudioManager::AfterUpdate(Engine& engine) {
    _output->Advance(engine.GetTime().UnscaledDeltaTime);
}

}  // namespace Platform
