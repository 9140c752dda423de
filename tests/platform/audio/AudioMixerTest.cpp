/*
 * Checks the mixer's arithmetic on single samples: volumes, clamping, clip ends, loops and stops.
 * Clips and mixer both run at 1000 Hz, so one clip sample becomes one output frame and the
 * expected values can be worked out by hand. Each mix moves the playing sounds forward, so the
 * order of the calls matters.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

AudioClipPtr Constant(float value, std::size_t samples = 64) {
    return std::make_shared<const AudioClip>("dc", 1000, std::vector<float>(samples, value));
}

// The left channel of a mix; the right one must match it.
std::vector<float> MixLeft(AudioMixer& mixer, int frames) {
    // Filled with 9 so that frames the mixer leaves unwritten, or adds to instead of overwriting,
    // show up.
    std::vector<float> out(static_cast<std::size_t>(frames) * AudioMixer::Channels, 9.f);
    mixer.Mix(out.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(out[i * 2], out[i * 2 + 1]);
        left.push_back(out[i * 2]);
    }
    return left;
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixer mixer{1000};
    // Members are initialised in order of declaration, so the mixer must stay above its
    // categories.
    int music = mixer.AddCategory();
    int sfx = mixer.AddCategory();
};

TEST_F(AudioMixerTest, CategoryVolumeScalesItsSoundsAlsoWhilePlaying) {
    mixer.Play(Constant(0.2f), music, 1.f, true);
    mixer.Play(Constant(0.4f), sfx, 1.f, true);
    mixer.Play(Constant(0.4f), sfx, 0.5f, true);  // a sound's own factor stacks on its category's
    // 0.2 + 0.4 + 0.4 * 0.5 = 0.8.
    EXPECT_FLOAT_EQ(MixLeft(mixer, 4)[3], 0.8f);

    mixer.SetCategoryVolume(sfx, 0.5f);
    // The effects now give (0.4 + 0.2) * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(MixLeft(mixer, 4)[0], 0.2f + 0.3f);
    mixer.SetCategoryVolume(music, 0.f);
    EXPECT_FLOAT_EQ(MixLeft(mixer, 4)[0], 0.3f);
    EXPECT_FLOAT_EQ(mixer.CategoryVolume(sfx), 0.5f);

    // Volumes are held within 0 to 1, so 7 becomes 1 and -1 becomes 0.
    mixer.SetCategoryVolume(sfx, 7.f);
    EXPECT_FLOAT_EQ(mixer.CategoryVolume(sfx), 1.f);
    mixer.SetCategoryVolume(music, -1.f);
    EXPECT_FLOAT_EQ(mixer.CategoryVolume(music), 0.f);
}

TEST_F(AudioMixerTest, SumIsClampedToFullScale) {
    for (int i = 0; i < 3; ++i)
        mixer.Play(Constant(0.5f), sfx);
    // Three times 0.5 is 1.5, which is cut to 1.
    EXPECT_FLOAT_EQ(MixLeft(mixer, 2)[0], 1.f);
    mixer.StopAll();
    for (int i = 0; i < 3; ++i)
        mixer.Play(Constant(-0.5f), sfx);
    EXPECT_FLOAT_EQ(MixLeft(mixer, 2)[0], -1.f);
}

TEST_F(AudioMixerTest, OneShotEndsLoopWrapsStopSilences) {
    auto ramp =
        std::make_shared<const AudioClip>("ramp", 1000, std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
    const SoundHandle once = mixer.Play(ramp, sfx);
    // The ramp has four samples, so the last two of six frames are silent and the sound is over.
    EXPECT_EQ(MixLeft(mixer, 6), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.f, 0.f}));
    EXPECT_FALSE(mixer.IsPlaying(once));

    const SoundHandle loop = mixer.Play(ramp, music, 1.f, true);
    // The loop wraps inside a single mix: frames five and six repeat the first two samples.
    EXPECT_EQ(MixLeft(mixer, 6), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f}));
    EXPECT_TRUE(mixer.IsPlaying(loop));
    mixer.StopCategory(sfx);
    EXPECT_TRUE(mixer.IsPlaying(loop));
    mixer.Stop(loop);
    EXPECT_EQ(MixLeft(mixer, 2), (std::vector<float>{0.f, 0.f}));
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

}  // namespace
