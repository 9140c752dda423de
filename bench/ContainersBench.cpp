// Hot paths of the wiring: firing a signal, resolving a single, building a template with
// injection.
#include <benchmark/benchmark.h>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"

namespace {

struct AddXp {
    float Value = 0.f;
};

struct Model {
    int Value = 1;
};

struct WindowManager {
    int Shown = 0;
};

Platform::EngineDef ManualDef() {
    Platform::EngineDef def;
    def.ManualClock = true;
    return def;
}

void BM_SignalFire(benchmark::State& state) {
    auto root = Platform::DiContainer::CreateRoot();
    Platform::SignalBus& bus = Platform::SignalBusInstaller::Install(*root);
    bus.DeclareSignal<AddXp>();
    float total = 0.f;
    std::vector<Platform::Subscription> subscriptions;
    for (int i = 0; i < state.range(0); ++i)
        subscriptions.push_back(bus.Subscribe<AddXp>([&](const AddXp& xp) { total += xp.Value; }));
    for (auto _ : state) {
        bus.Fire(AddXp{1.f});
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SignalFire)->Arg(1)->Arg(10);

// A fire from a scene's bus of a signal declared at the root, delivered to its command.
void BM_SignalFireToCommandFromSceneBus(benchmark::State& state) {
    struct AddXpCommand {
        float Total = 0.f;
        void Execute(const AddXp& xp) { Total += xp.Value; }
    };
    auto root = Platform::DiContainer::CreateRoot();
    Platform::SignalBusInstaller::Install(*root).DeclareSignal<AddXp>();
    root->Resolve<Platform::SignalBus>()->BindCommand<AddXp, AddXpCommand>();
    auto scene = root->CreateChild();
    auto bus = scene->Resolve<Platform::SignalBus>();
    for (auto _ : state)
        bus->Fire(AddXp{1.f});
    benchmark::DoNotOptimize(root->Resolve<AddXpCommand>()->Total);
}
BENCHMARK(BM_SignalFireToCommandFromSceneBus);

void BM_ResolveSingle(benchmark::State& state) {
    auto root = Platform::DiContainer::CreateRoot();
    root->Bind<Model>().AsSingle();
    root->Bind<WindowManager>().AsSingle();
    root->Resolve<WindowManager>();  // made once, as in the running game
    for (auto _ : state)
        benchmark::DoNotOptimize(root->Resolve<WindowManager>());
}
BENCHMARK(BM_ResolveSingle);

// The usual case in a scene: the single is bound at the root, asked for from the scene.
void BM_ResolveSingleFromChild(benchmark::State& state) {
    auto root = Platform::DiContainer::CreateRoot();
    root->Bind<WindowManager>().AsSingle();
    auto scene = root->CreateChild();
    scene->Bind<Model>().AsSingle();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->Resolve<WindowManager>());
}
BENCHMARK(BM_ResolveSingleFromChild);

class Injected final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override {
        _model = container.Resolve<Model>();
        _windows = container.Resolve<WindowManager>();
    }
    void Awake() override { _windows->Shown += _model->Value; }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Model> _model;
    std::shared_ptr<WindowManager> _windows;
};

// A popup-sized template: 20 components on a root and 19 children, each injected with two
// services. Timed: build, inject, construct and wake; destroying happens untimed in batches.
void BM_InstantiateTemplateWithInjection(benchmark::State& state) {
    Platform::Log::SetStderr(false);
    Platform::Engine engine(ManualDef());
    engine.Scenes().Register("Bench", [](Platform::Scene&) {});
    engine.Start();
    auto root = Platform::DiContainer::CreateRoot(&engine);
    root->Bind<Model>().AsSingle();
    root->Bind<WindowManager>().AsSingle();
    const int components = static_cast<int>(state.range(0));
    Platform::TemplateBuilder popup = [components](Platform::GameObject& object) {
        object.AddComponent<Injected>();
        for (int i = 1; i < components; ++i)
            object.CreateChild("Child").AddComponent<Injected>();
    };
    std::vector<Platform::GameObject*> made;
    for (auto _ : state) {
        made.push_back(&root->Instantiate(popup, "Popup"));
        if (made.size() == 256) {
            state.PauseTiming();
            for (auto* object : made)
                engine.Destroy(*object);
            engine.Step(1.f / 60.f);
            made.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * components);
}
BENCHMARK(BM_InstantiateTemplateWithInjection)->Arg(20);

}  // namespace
