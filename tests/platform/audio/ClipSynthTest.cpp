/*
 * Synthesises six built-in clips at 48000 Hz and holds each to a table of limits for length and
 * peak. It also checks that the last sample lies close to the first and that a second synthesis
 * gives the same samples.
 */
#include "platform/audio/ClipSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Platform;

namespace {

TEST(ClipSynth, BuiltInClipsAreAudibleWithinFullScaleAndMusicIsQuiet) {
    struct Case {
        const char* Name;
        float MinSeconds;
        float MaxSeconds;
        float MaxPeak;
    };
    const Case cases[] = {
        {BuiltInClips::EngineLoop, 0.2f, 2.f, 1.f},    {BuiltInClips::Crash, 0.2f, 1.f, 1.f},
        {BuiltInClips::Pickup, 0.1f, 0.5f, 1.f},       {BuiltInClips::Win, 0.5f, 2.f, 1.f},
        {BuiltInClips::ButtonClick, 0.01f, 0.1f, 1.f}, {BuiltInClips::MusicLoop, 4.f, 30.f, 0.3f},
    };
    for (const Case& c : cases) {
        // Adds the clip's name to failure messages, which would otherwise not tell the rounds
        // apart.
        SCOPED_TRACE(c.Name);
        const AudioClipPtr clip = ClipSynth::ByName(c.Name, 48000);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->Length(), c.MinSeconds);
        EXPECT_LE(clip->Length(), c.MaxSeconds);
        float peak = 0.f;
        for (float v : clip->Samples())
            peak = std::max(peak, std::fabs(v));
        // A silent clip would pass the upper limit, so a lower one is needed too.
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, c.MaxPeak);
        // Ends and, for the loops, the seam are free of clicks.
        const auto& s = clip->Samples();
        EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f);
        EXPECT_EQ(ClipSynth::ByName(c.Name, 48000)->Samples(), s);  // the same every time
    }
}

}  // namespace
