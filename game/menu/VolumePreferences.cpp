/*
 * Converts volumes between the 0..1 floats of the audio manager and whole thousandths in the
 * preferences, clamping in both directions.
 */
#include "game/menu/VolumePreferences.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioManager.h"
#include "platform/prefs/Preferences.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

namespace {
constexpr float Scale = 1000.f;
}

float VolumePreferences::Load(const Platform::Preferences& preferences, std::string_view key,
                              float fallback) {
    if (!preferences.HasKey(key))
        return fallback;
    // Clamped on reading too, so a stored 1500 gives 1 and a negative number gives 0.
    return std::clamp(static_cast<float>(preferences.GetInt(key)) / Scale, 0.f, 1.f);
}

void VolumePreferences::Store(Platform::Preferences& preferences, std::string_view key,
                              float volume) {
    // Rounded, not cut off: 0.4567 is stored as 457 and read back as 0.457.
    const int stored = static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * Scale));
    if (preferences.HasKey(key) && preferences.GetInt(key) == stored)
        return;
    preferences.SetInt(key, stored);
}

void VolumePreferences::Restore(Platform::AudioManager& audio,
                                const Platform::Preferences& preferences) {
    // The manager's current volume is the fallback, so a category with no stored value keeps what
    // it has.
    audio.SetVolume("Music", Load(preferences, MusicKey, audio.Volume("Music")));
    audio.SetVolume("SFX", Load(preferences, SfxKey, audio.Volume("SFX")));
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
