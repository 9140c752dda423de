/*
 * Checks the audio manager from playing a named clip in a category to the mixed samples, and how
 * it picks an output. The fixture adds a headless manager to the engine, so stepping frames moves
 * sound along, while Peak pulls samples straight from the mixer. The last two tests build a
 * manager without an engine and steer SDL through an environment variable.
 */
#include "platform/audio/AudioManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/ClipSynth.h"
#include "support/EngineTest.h"

using namespace Platform;

namespace {

class AudioManagerTest : public TestSupport::EngineTest {
protected:
    AudioManagerTest() : audio(std::make_shared<AudioManager>(AudioManagerDef{.Headless = true})) {
        Engine.AddSystem(audio);
    }

    // Returns the largest absolute sample over all channels, so 0 means silence. Mixing also moves
    // the playing sounds forward by that many frames.
    float Peak(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * AudioMixer::Channels);
        audio->Mixer().Mix(out.data(), frames);
        float peak = 0.f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }

    std::shared_ptr<AudioManager> audio;
};

TEST_F(AudioManagerTest, MutingMusicLeavesEffectsAlone) {
    EXPECT_STREQ(audio->OutputName(), "null");
    audio->Play(BuiltInClips::MusicLoop, "Music", {.Loop = true});
    const float music = Peak(4800);
    EXPECT_GT(music, 0.f);
    audio->SetVolume("Music", 0.f);
    // The loop has not ended, so the silence comes from the volume alone.
    EXPECT_EQ(Peak(4800), 0.f);

    audio->Play(BuiltInClips::EngineLoop, "SFX", {.Loop = true});
    // Music is still at volume 0, so whatever is heard here comes from SFX.
    EXPECT_GT(Peak(4800), 0.f);
    EXPECT_FLOAT_EQ(audio->Volume("SFX"), 1.f);
    EXPECT_FLOAT_EQ(audio->Volume("Music"), 0.f);
}

TEST_F(AudioManagerTest, NullOutputPlaysInRealTimeSoOneShotsEnd) {
    const SoundHandle pickup = audio->Play(BuiltInClips::Pickup, "SFX");
    const SoundHandle music = audio->Play(BuiltInClips::MusicLoop, "Music", {.Loop = true});
    Engine.SetTimeScale(0.f);  // paused game time does not hold sound back
    Engine.Step(0.2f);
    EXPECT_TRUE(audio->IsPlaying(pickup));  // 0.25 s long
    // 0.2 + 0.1 = 0.3 s is past the clip's 0.25 s.
    Engine.Step(0.1f);
    EXPECT_FALSE(audio->IsPlaying(pickup));
    StepFor(10.f, 0.5f);
    EXPECT_TRUE(audio->IsPlaying(music));
    audio->StopCategory("Music");
    EXPECT_FALSE(audio->IsPlaying(music));
}

TEST_F(AudioManagerTest, UnknownNamesAreLoggedAndPlayNothing) {
    LogCapture log;
    EXPECT_FALSE(audio->Play("NoSuchClip", "SFX"));
    EXPECT_FALSE(audio->Play(BuiltInClips::Crash, "Voices"));
    audio->SetVolume("Voices", 0.5f);
    // One warning for the unknown clip and one for each use of the unknown category, in Play and
    // in SetVolume.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains("NoSuchClip"));
    EXPECT_EQ(audio->Mixer().PlayingCount(), 0);

    // A clip at another rate would play at the wrong pitch.
    audio->AddClip(std::make_shared<const AudioClip>("odd", 22050, std::vector<float>(10, 0.1f)));
    EXPECT_EQ(audio->Clip("odd"), nullptr);
}

TEST(AudioManagerOutput, FallsBackToTheNullOutputWhenNoDeviceOpens) {
    Log::SetStderr(false);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    {
        // SDL reads the variable when its audio starts, so it must be set before this constructor
        // runs.
        AudioManager audio;
        EXPECT_STREQ(audio.OutputName(), "null");
        EXPECT_TRUE(audio.Play(BuiltInClips::ButtonClick, "SFX"));
    }
    ::unsetenv("SDL_AUDIODRIVER");
    Log::SetStderr(true);
    // The fallback is logged once; playing and shutting down add nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("AudioManager: "));
}

TEST(AudioManagerOutput, OpensAnSdlDeviceAndClosesItCleanly) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's device that plays to nowhere
    {
        AudioManager audio;
        EXPECT_STREQ(audio.OutputName(), "sdl");
        // The scope ends right after this, so the device closes with the clip barely started.
        audio.Play(BuiltInClips::Win, "SFX");
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
