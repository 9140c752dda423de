// Physics of a busy arena: cars driving into each other and the walls, headless.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace {

using namespace Platform;

// Drives like a car's force step: a forward force and a turning torque every physics step.
struct Driver final : Component {
    // BuildArena adds Driver without setting these, so the cars share the same push and the same
    // starting turn; what sets them apart is their place and random heading.
    float Power = 8.f;
    float Steer = 0.5f;
    int Steps = 0;
    void FixedUpdate() override {
        // The result is used without a null check, so the object needs a Rigidbody2D before its
        // first physics step; BuildArena adds one just ahead of Driver.
        auto* body = GetComponent<Rigidbody2D>();
        // The turn flips on steps 150, 300 and so on, which is every 3 s at 0.02 s a step. The
        // flip comes before AddTorque, so step 150 itself already turns the other way. The cars
        // weave instead of circling on one spot.
        if (++Steps % 150 == 0)
            Steer = -Steer;
        body->AddTorque(Steer);
        body->AddRelativeForce({0.f, Power});
    }
};

// The other party is not looked at, so a bump into a wall counts the same as one into a car.
struct Bumps final : Component {
    int Count = 0;
    void OnCollisionEnter2D(const Collision2D&) override { ++Count; }
};

EngineDef ManualDef() {
    EngineDef def;
    def.ManualClock = true;
    return def;
}

// Fills the active scene, which has to exist already: callers register an empty scene, start the
// engine and then call this with the car count from the benchmark's argument.
void BuildArena(Engine& engine, int cars) {
    Scene& scene = *engine.Scenes().ActiveScene();
    PhysicsSystem::Of(engine).WorldOf(scene).SetGravity({0.f, 0.f});
    const float half = 20.f;
    // Pairs of centre and size. The top wall sits at y = 20 and is 1 thick, so its inner face is
    // at 19.5 and the free space measures 39 by 39.
    const Vec2 walls[4][2] = {{{0.f, half}, {2 * half, 1.f}},
                              {{0.f, -half}, {2 * half, 1.f}},
                              {{half, 0.f}, {1.f, 2 * half}},
                              {{-half, 0.f}, {1.f, 2 * half}}};
    for (const auto& wall : walls) {
        GameObject& o = scene.CreateObject("wall");
        o.GetTransform().SetPosition(wall[0]);
        o.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = wall[1]});
    }
    Random& random = engine.GetRandom();
    for (int i = 0; i < cars; ++i) {
        GameObject& o = scene.CreateObject("car");
        // Eight cars to a row, 4 apart, with rows 6 apart. Car 39 lands at x = 7 * 4 - 14 = 14 and
        // y = 4 * 6 - 14 = 10. A count above 48 would start a seventh row at y = 22, beyond the
        // wall.
        o.GetTransform().SetPosition({(i % 8) * 4.f - 14.f, (i / 8) * 6.f - 14.f});
        o.GetTransform().SetRotation(random.Range(0.f, 360.f));
        o.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {1.f, 2.f}, .Bounciness = 0.3f});
        o.AddComponent<Rigidbody2D>(Rigidbody2DDef{
            .Mass = 1.f, .LinearDrag = 0.5f, .AngularDrag = 2.f, .GravityScale = 0.f});
        o.AddComponent<Driver>();
        o.AddComponent<Bumps>();
    }
    // A pickup field the cars drive through.
    for (int i = 0; i < 20; ++i) {
        GameObject& o = scene.CreateObject("pickup");
        // With a radius of 0.4 a pickup reaches 18.4 at most, clear of the walls' inner faces at
        // 19.5. Pickups get no Rigidbody2D, so the searches for that type below find just the
        // cars.
        o.GetTransform().SetPosition({random.Range(-18.f, 18.f), random.Range(-18.f, 18.f)});
        o.AddComponent<CircleCollider2D>(CircleCollider2DDef{.Radius = 0.4f, .IsTrigger = true});
    }
}

// One frame of 0.02 s: exactly one physics step with its FixedUpdates and contact delivery.
void BM_PhysicsStepOfCars(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine(ManualDef());
    engine.Scenes().Register("Arena", [](Scene&) {});
    engine.Start();
    BuildArena(engine, static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i)  // let them get going and bump
        engine.Step(0.02f);
    for (auto _ : state)
        engine.Step(0.02f);
    // Count is not reset after the warm-up, so the total includes those 100 steps and grows with
    // the number of iterations. It shows that the cars really collide and is not a rate.
    int bumps = 0;
    for (auto* b : engine.FindObjectsOfType<Bumps>())
        bumps += b->Count;
    state.counters["bumps"] = bumps;
    // One item is one car moved by one step, so 40 cars give 40 items an iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStepOfCars)->Arg(40)->Unit(benchmark::kMicrosecond);

// A bot's three feelers (ahead, 30 degrees left and right, 6 units long) for every car.
void BM_RaycastFeelersOfCars(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine(ManualDef());
    engine.Scenes().Register("Arena", [](Scene&) {});
    engine.Start();
    BuildArena(engine, static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i)
        engine.Step(0.02f);
    PhysicsWorld& world = PhysicsWorld::Of(*engine.Scenes().ActiveScene());
    // Gathered once, as nothing steps the engine during the timed loop: the cars stand still and
    // the same rays are cast in each iteration.
    const auto cars = engine.FindObjectsOfType<Rigidbody2D>();
    int hits = 0;
    for (auto _ : state) {
        for (Rigidbody2D* car : cars) {
            const Vec2 from = car->Position();
            const Vec2 ahead = car->GetTransform().Up() * 6.f;
            // A ray starts at the car's own position, inside its box, so without IgnoreBody the
            // car itself could be reported as the hit.
            for (float turn : {0.f, 30.f, -30.f})
                hits +=
                    world.Raycast(from, from + ahead.Rotated(turn), {.IgnoreBody = car}) ? 1 : 0;
        }
    }
    // Three rays for each of 40 cars make 120 an iteration; 30 hits among them would give a share
    // of 0.25, however many iterations run.
    state.counters["hit_share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * cars.size() * 3);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cars.size()) * 3);
}
BENCHMARK(BM_RaycastFeelersOfCars)->Arg(40)->Unit(benchmark::kMicrosecond);

// Where the renderer draws every part of every car (the car and four children each): the pose
// between the last two physics steps, at a frame that falls between steps.
void BM_DrawnPoseOfCarParts(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine(ManualDef());
    engine.Scenes().Register("Arena", [](Scene&) {});
    engine.Start();
    BuildArena(engine, static_cast<int>(state.range(0)));
    std::vector<Transform*> parts;
    for (Rigidbody2D* car : engine.FindObjectsOfType<Rigidbody2D>()) {
        parts.push_back(&car->GetTransform());
        for (const char* name : {"skin", "wheels1", "wheels2", "plate"}) {
            GameObject& child = car->GetGameObject().CreateChild(name);
            // The offset is local, so where a child is drawn depends on the car's position and
            // rotation as well as its own.
            child.GetTransform().SetLocalPosition({0.3f, 0.5f, 0.f});
            parts.push_back(&child.GetTransform());
        }
    }
    // 100 frames of 1/60 s are 1.667 s, or 83 steps of 0.02 s and a third of one more. The poses
    // read below therefore lie between two steps.
    for (int i = 0; i < 100; ++i)
        engine.Step(1.f / 60.f);
    float sum = 0.f;
    for (auto _ : state) {
        for (const Transform* part : parts) {
            Vec3 position;
            float rotation = 0.f;
            part->DrawnPose(position, rotation);
            sum += position.x + rotation;
        }
        // Keeps the sum in use, so the compiler cannot drop the DrawnPose calls whose results feed
        // it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parts.size()));
}
BENCHMARK(BM_DrawnPoseOfCarParts)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
