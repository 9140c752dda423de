/*
 * Computes the built-in sounds sample by sample at the rate the caller asks for. Each maker sizes
 * a zeroed buffer, writes waves, noise or enveloped notes into it and hands it to Make, which
 * clamps it and wraps it in a shared clip. One-shots are faded at both ends first; loops skip that
 * and rely on their waves or envelopes meeting at the seam. No state is kept between calls, so
 * equal arguments give equal samples.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Math.h"

namespace Platform {
namespace {

constexpr float TwoPi = 2.f * Pi;

// Rounds to the nearest sample, so a float product a hair under a whole number does not lose one:
// 0.25 s at 48000 Hz gives 12000 zeros.
std::vector<float> Silence(int sampleRate, float seconds) {
    return std::vector<float>(static_cast<std::size_t>(std::lround(seconds * sampleRate)), 0.f);
}

float Seconds(std::size_t i, int sampleRate) {
    return static_cast<float>(i) / static_cast<float>(sampleRate);
}

// A few milliseconds of fade at both ends, so a one-shot never starts or stops with a click.
void Fade(std::vector<float>& s, int sampleRate, float seconds = 0.003f) {
    // Half the length is the limit, so the two ramps cannot overlap in a very short clip. With n
    // at 0 the loop is skipped and nothing is divided by it.
    const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < n; ++i) {
        // Runs from 0 up to (n - 1) / n, so the first and last samples become exactly 0.
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// Seeded, so a clip is the same on every run.
class Noise {
public:
    // A 32-bit xorshift step. A state of 0 would repeat for ever, so the seed must not be 0; no
    // other state leads there. Dividing by 2^31 and subtracting 1 maps the state to -1..1:
    // 3221225472 gives 0.5.
    float Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state) / 2147483648.f - 1.f;
    }

private:
    std::uint32_t _state = 0x9e3779b9u;
};

// A note that sounds from `start` for `length` seconds: quick attack, exponential fall.
void AddNote(std::vector<float>& s, int sampleRate, float start, float length, float frequency,
             float amplitude, float decay) {
    const auto first = static_cast<std::size_t>(start * sampleRate);
    const auto count = static_cast<std::size_t>(length * sampleRate);
    const float attack = 0.004f;
    // Samples are added to what is already there, so notes may overlap; a note running past the
    // buffer is cut by the second condition.
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i) {
        const float t = Seconds(i, sampleRate);
        // After `decay` seconds the exponential is down to about 37%; the other factor rises from
        // 0 over the first 4 ms.
        float envelope = std::exp(-t / decay) * std::min(1.f, t / attack);
        envelope *= std::min(1.f, (length - t) / attack);  // never cut off mid-swing
        const float phase = TwoPi * frequency * t;
        s[first + i] += amplitude * envelope * (std::sin(phase) + 0.12f * std::sin(3.f * phase));
    }
}

AudioClipPtr Make(const char* name, int sampleRate, std::vector<float> samples) {
    // Overlapping parts can sum past full scale, so the clamp comes once, after all of them are
    // in.
    for (float& v : samples)
        v = std::clamp(v, -1.f, 1.f);
    return std::make_shared<const AudioClip>(name, sampleRate, std::move(samples));
}

}  // namespace

AudioClipPtr ClipSynth::EngineLoop(int sampleRate) {
    // Whole numbers of cycles in the loop: 28 of the 56 Hz hum, 12 of the 24 Hz firing pulse.
    std::vector<float> s = Silence(sampleRate, 0.5f);
    // Length and frequencies belong together: each frequency times 0.5 s must stay whole, or the
    // seam clicks. The harmonics keep to this, as k times 28 is whole too.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i, sampleRate);
        float hum = 0.f;
        for (int k = 1; k <= 6; ++k)
            hum += std::sin(TwoPi * 56.f * k * t) / static_cast<float>(k);
        const float pulse = 0.7f + 0.3f * std::sin(TwoPi * 24.f * t);
        // The harmonic weights sum to 2.45 and the pulse lies in 0.4..1, so the peak stays under
        // 0.54.
        s[i] = 0.22f * hum * pulse;
    }
    return Make(BuiltInClips::EngineLoop, sampleRate, std::move(s));
}

AudioClipPtr ClipSynth::Crash(int sampleRate) {
    std::vector<float> s = Silence(sampleRate, 0.6f);
    Noise noise;
    float low = 0.f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i, sampleRate);
        // Moves a quarter of the way to each new noise value, which damps the fast changes.
        low += 0.25f * (noise.Next() - low);  // darker than white noise
        const float burst = 0.9f * low * std::exp(-t / 0.12f);
        const float thump = 0.6f * std::sin(TwoPi * 70.f * t) * std::exp(-t / 0.15f);
        s[i] = burst + thump;
    }
    // By 0.6 s the burst has fallen to e^-5 and the thump to e^-4, under 2%, so a short fade is
    // enough.
    Fade(s, sampleRate, 0.002f);
    return Make(BuiltInClips::Crash, sampleRate, std::move(s));
}

AudioClipPtr ClipSynth::Pickup(int sampleRate) {
    std::vector<float> s = Silence(sampleRate, 0.25f);
    AddNote(s, sampleRate, 0.f, 0.08f, 987.77f, 0.3f, 0.05f);    // B5
    // Starts 10 ms before the first note ends and finishes with the clip: 0.07 + 0.18 = 0.25 s.
    AddNote(s, sampleRate, 0.07f, 0.18f, 1318.5f, 0.3f, 0.07f);  // E6
    Fade(s, sampleRate);
    return Make(BuiltInClips::Pickup, sampleRate, std::move(s));
}

AudioClipPtr ClipSynth::Win(int sampleRate) {
    std::vector<float> s = Silence(sampleRate, 0.9f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        // Starts are 0, 0.13, 0.26 and 0.39 s. The first three notes ring 0.07 s into the next;
        // the last takes the 0.51 s left.
        const float start = 0.13f * i;
        const float length = i < 3 ? 0.2f : 0.9f - start;
        AddNote(s, sampleRate, start, length, notes[i], 0.28f, i < 3 ? 0.12f : 0.2f);
    }
    Fade(s, sampleRate);
    return Make(BuiltInClips::Win, sampleRate, std::move(s));
}

AudioClipPtr ClipSynth::ButtonClick(int sampleRate) {
    std::vector<float> s = Silence(sampleRate, 0.04f);
    Noise noise;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i, sampleRate);
        // Falls by a factor of e every 6 ms, leaving about 0.1% at the end.
        s[i] =
            (0.45f * std::sin(TwoPi * 1800.f * t) + 0.15f * noise.Next()) * std::exp(-t / 0.006f);
    }
    Fade(s, sampleRate, 0.001f);
    return Make(BuiltInClips::ButtonClick, sampleRate, std::move(s));
}

AudioClipPtr ClipSynth::MusicLoop(int sampleRate) {
    // Am, F, C, G: two seconds each, a pad that swells and fades inside its bar and a plucked
    // bass on every beat; both are silent at the bar's end, so the loop joins cleanly.
    constexpr float Bar = 2.f;
    const float chords[4][3] = {{220.f, 261.63f, 329.63f},
                                {174.61f, 220.f, 261.63f},
                                {196.f, 261.63f, 329.63f},
                                {196.f, 246.94f, 293.66f}};
    const float bass[4] = {110.f, 87.31f, 130.81f, 98.f};
    std::vector<float> s = Silence(sampleRate, 4 * Bar);
    const auto barSamples = static_cast<std::size_t>(Bar * sampleRate);
    for (int bar = 0; bar < 4; ++bar) {
        for (std::size_t i = 0; i < barSamples; ++i) {
            const float t = Seconds(i, sampleRate);
            const float swell = std::sin(Pi * t / Bar);  // 0 at both ends of the bar
            float pad = 0.f;
            for (float f : chords[bar])
                pad += std::sin(TwoPi * f * t) + 0.2f * std::sin(TwoPi * 2.f * f * t);
            // Assigns where AddNote adds, so a bar's pad must be written before its bass.
            s[bar * barSamples + i] = 0.035f * swell * swell * pad;
        }
        // The last beat runs from 1.5 s to 1.98 s of the bar, so the next bar's pad does not
        // overwrite its tail.
        for (int beat = 0; beat < 4; ++beat)
            AddNote(s, sampleRate, bar * Bar + beat * 0.5f, 0.48f, bass[bar], 0.08f, 0.15f);
    }
    return Make(BuiltInClips::MusicLoop, sampleRate, std::move(s));
}

AudioClipPtr ClipSynth::ByName(const std::string& name, int sampleRate) {
    using Maker = AudioClipPtr (*)(int);
    const std::pair<const char*, Maker> makers[] = {
        {BuiltInClips::EngineLoop, &ClipSynth::EngineLoop},
        {BuiltInClips::Crash, &ClipSynth::Crash},
        {BuiltInClips::Pickup, &ClipSynth::Pickup},
        {BuiltInClips::Win, &ClipSynth::Win},
        {BuiltInClips::ButtonClick, &ClipSynth::ButtonClick},
        {BuiltInClips::MusicLoop, &ClipSynth::MusicLoop},
    };
    // Each match computes a new clip, 8 s of samples for the music, so callers should keep the
    // result.
    for (const auto& [clipName, make] : makers)
        if (name == clipName)
            return make(sampleRate);
    return nullptr;
}

}  // namespace Platform
