// One headless frame of a busy match: world sprites through the camera, UI over them, drawn in
// software.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace Platform;

constexpr int SpriteCount = 300;
constexpr int UiRows = 50;  // three elements each: 150
constexpr int BodyCount = 40;

// Turns its object, so sprites take the rotated drawing path.
struct Turning final : Component {
    float Rate = 30.f;
    void Update() override {
        // Scaling by the frame time makes Rate a speed per second: at 30 and 60 frames a second
        // the object turns by 0.5 a frame.
        GetTransform().SetLocalRotation(GetTransform().LocalRotation() +
                                        Rate * GetEngine().GetTime().DeltaTime);
    }
};

// Registered as the builder of the "Match" scene, so it runs when the engine loads that scene and
// not at the call to Register.
void BuildMatch(Scene& scene) {
    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetPosition({0.f, 0.f, -12.f});
    cameraObject.AddComponent<Camera>().FieldOfView = 60.f;
    const Sprite looks[] = {Sprites::Car, Sprites::Circle, Sprites::Star, Sprites::RoundedRect,
                            Sprites::Explosion};
    for (int i = 0; i < SpriteCount; ++i) {
        GameObject& object = scene.CreateObject("Sprite");
        // Twenty sprites to a row and 15 rows: x runs from -11 to 10.85 and y from -6 to 5.2.
        // Steps of 1.15 and 0.8 against a size of 0.7 keep unturned neighbours from touching.
        object.GetTransform().SetPosition({-11.f + static_cast<float>(i % 20) * 1.15f,
                                           -6.f + static_cast<float>(i / 20) * 0.8f, 0.f});
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.Sprite = looks[i % 5];
        sprite.Color = Color{0.4f + 0.1f * static_cast<float>(i % 6), 0.6f, 0.9f, 1.f};
        sprite.Size = {0.7f, 0.7f};
        // Every third sprite turns, 100 of the 300, at rates from 10 to 70, so a frame mixes the
        // plain and the rotated drawing path.
        if (i % 3 == 0)
            object.AddComponent<Turning>().Rate = 10.f + static_cast<float>(i % 7) * 10.f;
    }
    // The match's bodies: 40 cars driving into each other, no gravity on the arena.
    PhysicsSystem::Of(scene.GetEngine()).WorldOf(scene).SetGravity({0.f, 0.f});
    for (int i = 0; i < BodyCount; ++i) {
        GameObject& car = scene.CreateObject("Car");
        // Eight cars to a row and five rows, 2 apart, from (-8, -4) to (6, 4), in the same area as
        // the sprites.
        car.GetTransform().SetPosition(
            {-8.f + static_cast<float>(i % 8) * 2.f, -4.f + static_cast<float>(i / 8) * 2.f, 0.f});
        Rigidbody2DDef body;
        body.Mass = 1.f;
        body.LinearDrag = 0.5f;
        auto& rigidbody = car.AddComponent<Rigidbody2D>(body);
        BoxCollider2DDef box;
        box.Size = {0.7f, 1.4f};
        car.AddComponent<BoxCollider2D>(box);
        // The remainders spread the speeds over -2 to 2 on both axes without a random source: car
        // 0 gets (-2, -2) and car 1 gets (0, 1). Neighbours thus move differently and meet. No
        // force follows this first push, so drag slows the cars as the run goes on.
        rigidbody.SetVelocity(
            {static_cast<float>((i * 7) % 5) - 2.f, static_cast<float>((i * 3) % 5) - 2.f});
        // The cars are drawn too, which adds 40 sprite renderers to the 300 above.
        car.AddComponent<SpriteRenderer>().Sprite = Sprites::Car;
    }

    // The type argument gives the object a RectTransform as its transform. The static_casts below
    // rely on it, so a row, icon or label created without it would make them invalid.
    GameObject& canvas = scene.CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < UiRows; ++i) {
        GameObject& row = canvas.CreateChild<RectTransform>("Row");
        // Five panels to a row. Steps of 250 and 70 against a size of 240 by 60 leave gaps of 10;
        // the last panel, i = 49, is placed at (1020, 650).
        const float x = 20.f + static_cast<float>(i % 5) * 250.f;
        const float y = 20.f + static_cast<float>(i / 5) * 70.f;
        static_cast<RectTransform&>(row.GetTransform())
            .Place({0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {x, y}, {240.f, 60.f});
        auto& back = row.AddComponent<Image>();
        back.Sprite = Sprites::RoundedRect;
        back.Color = {0.1f, 0.12f, 0.2f, 0.8f};
        GameObject& icon = row.CreateChild<RectTransform>("Icon");
        static_cast<RectTransform&>(icon.GetTransform())
            .Place({0.f, 0.5f}, {0.f, 0.5f}, {0.f, 0.5f}, {8.f, 0.f}, {44.f, 44.f});
        icon.AddComponent<Image>().Sprite = Sprites::Star;
        GameObject& label = row.CreateChild<RectTransform>("Label");
        static_cast<RectTransform&>(label.GetTransform())
            .Place({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {26.f, 0.f}, {-60.f, 0.f});
        auto& text = label.AddComponent<Text>();
        // The number makes each of the 50 labels a different text, so none can stand in for
        // another.
        text.Value = "<color=#FFCC44FF>Row</color> " + std::to_string(i);
        text.FontSize = 22.f;
    }
}

struct HeadlessMatch {
    // The scene and the presentation are set up before Start, and the first frame is stepped here
    // so that its one-time uploads stay out of the timed loops.
    HeadlessMatch() : engine(Def()) {
        Log::SetStderr(false);
        engine.Scenes().Register("Match", BuildMatch);
        PresentationDef def;
        def.Headless = true;
        presentation = Presentation::Install(engine, def).Value();
        engine.Start();
        engine.Step(1.f / 60.f);  // first frame uploads textures and text
    }
    // Static because it runs in the initialiser list, before any member exists.
    static EngineDef Def() {
        EngineDef def;
        def.ManualClock = true;
        return def;
    }
    // Declared before presentation, which is installed on it: members are destroyed in reverse
    // order, so the engine goes last.
    Engine engine;
    Presentation presentation;
};

void BM_HeadlessFrame300Sprites150Ui40Bodies(benchmark::State& state) {
    HeadlessMatch match;
    for (auto _ : state)
        match.engine.Step(1.f / 60.f);
    // Read after the loop, so the counters cost no measured time; they show how much was really
    // drawn.
    state.counters["sprites"] = match.presentation.Render->Stats().Sprites;
    state.counters["ui"] = match.presentation.Ui->DrawnElements();
}
BENCHMARK(BM_HeadlessFrame300Sprites150Ui40Bodies)->Unit(benchmark::kMillisecond);

// The engine is not stepped in the loop, so the time covers input handling and dispatch over the
// UI, without drawing or physics.
void BM_PointerPressOver150Ui(benchmark::State& state) {
    HeadlessMatch match;
    Input& input = match.presentation.Input->State();
    for (auto _ : state) {
        input.PointerDown(0, {600.f, 300.f});
        // BeginFrame stands between the press and the reading of PointerEvents, and again after
        // the release, so the two are dispatched as events of separate frames. The release uses
        // the same pointer and position, which completes the press before the next iteration.
        input.BeginFrame();
        for (const PointerEvent& e : input.PointerEvents())
            match.presentation.Ui->Dispatch(match.engine, e);
        input.PointerUp(0, {600.f, 300.f});
        input.BeginFrame();
        for (const PointerEvent& e : input.PointerEvents())
            match.presentation.Ui->Dispatch(match.engine, e);
    }
}
BENCHMARK(BM_PointerPressOver150Ui)->Unit(benchmark::kMicrosecond);

}  // namespace
