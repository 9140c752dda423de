// The mixer's work per device callback: what the audio thread must finish in ~11 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipSynth.h"

namespace {

void BM_MixBufferOfVoices(benchmark::State& state) {
    Platform::AudioMixer mixer(48000);
    const int music = mixer.AddCategory();
    const int sfx = mixer.AddCategory();
    mixer.Play(Platform::ClipSynth::MusicLoop(48000), music, 0.5f, true);
    const auto engine = Platform::ClipSynth::EngineLoop(48000);
    // Starts at 1 because the music is the first voice: an argument of 8 gives one music loop and
    // seven engine loops.
    for (int i = 1; i < state.range(0); ++i)
        mixer.Play(engine, sfx, 0.3f, true);
    std::vector<float> out(512 * Platform::AudioMixer::Channels);
    for (auto _ : state) {
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are sample frames, not buffers; at 48000 Hz, 512 of them last about 10.7 ms, the time
    // one Mix call has.
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixBufferOfVoices)->Arg(8);

}  // namespace
