#pragma once

#include <string_view>

namespace Platform {
class AudioManager;
class Preferences;
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::MainMenu {

/// The player's volume of each audio category, kept in the protected preferences from one run
/// to the next: "music_volume" and "sfx_volume", in thousandths. Absent: full volume.
class VolumePreferences {
public:
    static constexpr const char* MusicKey = "music_volume";
    static constexpr const char* SfxKey = "sfx_volume";

    /// Gives the audio manager the stored volume of "Music" and "SFX" (the composition root
    /// calls this once).
    static void Restore(Platform::AudioManager& audio, const Platform::Preferences& preferences);
    /// The stored volume under `key`, 0..1; `fallback` when none is stored.
    static float Load(const Platform::Preferences& preferences, std::string_view key,
                      float fallback);
    /// Stores a volume (clamped to 0..1) under `key`; writes only on a change.
    static void Store(Platform::Preferences& preferences, std::string_view key, float volume);
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
