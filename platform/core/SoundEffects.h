#pragma once

#include <string>
#include <string_view>

namespace Platform {

/// Names of the clips the audio system makes by itself.
namespace BuiltInClips {
inline constexpr const char* EngineLoop = "EngineLoop";
inline constexpr const char* Crash = "Crash";
inline constexpr const char* Pickup = "Pickup";
inline constexpr const char* Win = "Win";
inline constexpr const char* ButtonClick = "ButtonClick";
inline constexpr const char* MusicLoop = "MusicLoop";
}  // namespace BuiltInClips

/// Fire-and-forget effects by clip name. The audio system (AudioManager) is the one engine
/// system that plays them, so that a widget sounds without knowing the mixer.
class SoundEffects {
public:
    /// Plays the clip once in a volume category ("SFX"); an unknown name is logged, not played.
    virtual void PlayEffect(const std::string& clip, std::string_view category) = 0;

protected:
    ~SoundEffects() = default;
};

}  // namespace Platform
