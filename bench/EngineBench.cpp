// One frame of a busy scene: many updating components and running tweens.
#include <benchmark/benchmark.h>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenManager.h"

namespace {

struct Spinner final : Platform::Component {
    float Angle = 0.f;
    // With a delta of 1/60 s the angle grows by 1.5 a frame; the work is kept tiny so that the
    // engine's own cost per component dominates.
    void Update() override { Angle += 90.f * GetEngine().GetTime().DeltaTime; }
};

Platform::EngineDef ManualDef() {
    Platform::EngineDef def;
    def.ManualClock = true;
    return def;
}

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    Platform::Log::SetStderr(false);
    Platform::Engine engine(ManualDef());
    engine.Scenes().Register("Bench", [](Platform::Scene&) {});
    engine.Start();
    // Dereferenced unchecked, so the registered scene must be active as soon as Start returns.
    Platform::Scene& scene = *engine.Scenes().ActiveScene();
    for (int i = 0; i < state.range(0); ++i)
        scene.CreateObject("o").AddComponent<Spinner>();
    for (auto _ : state)
        engine.Step(1.f / 60.f);
    // Counts component updates: 10000 for each step at the argument used here.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000);

void BM_FrameWithRunningTweens(benchmark::State& state) {
    Platform::Log::SetStderr(false);
    Platform::Engine engine(ManualDef());
    engine.Scenes().Register("Bench", [](Platform::Scene&) {});
    engine.Start();
    // Sized once and not grown afterwards: the getters and setters below hold references to the
    // elements, which a reallocation would leave dangling.
    std::vector<float> values(state.range(0));
    for (auto& v : values) {
        engine.Tweens()
            .To<float>([&v] { return v; }, [&v](float x) { v = x; }, 1.f, 1.f)
            .SetEase(Platform::Ease::InOutSine)
            .SetLoops(-1, Platform::LoopType::Yoyo);
    }
    // The tweens loop because a one-second tween would end after 60 of these steps, leaving later
    // iterations with nothing to run.
    for (auto _ : state)
        engine.Step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(1000);

}  // namespace
