#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/SoundEffects.h"

namespace Platform {

/// The game's short sounds and its music, synthesised rather than shipped as files. Loops end
/// where they begin, so they repeat without a click. Same rate, same samples, every time.
class ClipSynth {
public:
    /// 0.5 s of a low four-stroke hum.
    static AudioClipPtr EngineLoop(int sampleRate);
    /// 0.6 s: a thump under a burst of noise.
    static AudioClipPtr Crash(int sampleRate);
    /// 0.25 s: two rising chimes.
    static AudioClipPtr Pickup(int sampleRate);
    /// About 0.9 s: a rising major arpeggio.
    static AudioClipPtr Win(int sampleRate);
    /// 40 ms tick.
    static AudioClipPtr ButtonClick(int sampleRate);
    /// 8 s of soft chords over a bass pulse, quiet enough to sit under the effects.
    static AudioClipPtr MusicLoop(int sampleRate);
    /// One of the above by its BuiltInClips name; null for another name.
    static AudioClipPtr ByName(const std::string& name, int sampleRate);
};

}  // namespace Platform
