#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/SoundEffects.h"

namespace Platform {

struct AudioManagerDef {
    /// No window, no device: the null output, without trying SDL.
    bool Headless = false;
    int SampleRate = 48000;
    std::vector<std::string> Categories{"Music", "SFX"};
};

/// Options of one sound.
struct PlayDef {
    float Volume = 1.f;  ///< the sound's own factor, 0..1, under its category's
    bool Loop = false;
};

/// The game's sounds: clips by name, played in named categories whose volume factor (0..1)
/// scales every sound in them, those already playing included. Output goes to the default SDL
/// device, or to a null output when headless or when no device opens (one log line, no error).
/// Main thread only; the device's thread only mixes.
class AudioManager final : public EngineSystem, public SoundEffects {
public:
    explicit AudioManager(AudioManagerDef def = {});
    ~AudioManager() override;

    /// "sdl" or "null".
    const char* OutputName() const { return _output->Name(); }
    AudioMixer& Mixer() { return _mixer; }

    bool HasCategory(std::string_view category) const;
    /// Clamped to 0..1; an unknown category is logged and left alone.
    void SetVolume(std::string_view category, float volume);
    /// The category's factor; 0 for an unknown one.
    float Volume(std::string_view category) const;

    /// Adds or replaces a clip under its own name; one at another sample rate than the mixer's
    /// is logged and left out.
    void AddClip(AudioClipPtr clip);
    /// A clip by name; the built-in ones (BuiltInClips) are synthesised on first use. Null
    /// (and a log line) for an unknown name.
    AudioClipPtr Clip(const std::string& name);

    /// Starts a clip in a category; an empty handle (and a log line) for an unknown clip or
    /// category. One-shots end by themselves; loops run until stopped.
    SoundHandle Play(const std::string& clip, std::string_view category, PlayDef def = {});
    void PlayEffect(const std::string& clip, std::string_view category) override {
        Play(clip, category);
    }
    void Stop(SoundHandle sound) { _mixer.Stop(sound); }
    /// Stops every sound of a category.
    void StopCategory(std::string_view category);
    void SetSoundVolume(SoundHandle sound, float volume) { _mixer.SetVolume(sound, volume); }
    bool IsPlaying(SoundHandle sound) const { return _mixer.IsPlaying(sound); }

    void AfterUpdate(Engine& engine) override;

private:
    int CategoryIndex(std::string_view category) const;

    AudioManagerDef _def;
    AudioMixer _mixer;
    std::unique_ptr<AudioOutput> _output;  // after the mixer: it goes first and stops pulling
    std::vector<std::string> _categories;  // names by mixer index
    std::map<std::string, AudioClipPtr, std::less<>> _clips;
};

}  // namespace Platform
