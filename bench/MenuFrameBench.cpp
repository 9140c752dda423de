// One frame of an idle menu, headless as the client runs it: nothing moves, nobody presses, and
// nothing is drawn; the UI's walks, layouts and tints are what it costs. The Window ones draw as
// in a window that keeps what it shows: idle, and with one label changing every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace {

using namespace Platform;

// With the rows below, the menu comes to 85 objects: one canvas, 4 panels, 40 rows and 40 labels.
constexpr int Panels = 4;
constexpr int RowsPerPanel = 10;  // a button with an image and a label each

// The cast is unchecked: the object must have been created with a RectTransform, as those in
// BuildMenu are.
RectTransform& RectOf(GameObject& object) {
    return static_cast<RectTransform&>(object.GetTransform());
}

void BuildMenu(Scene& scene) {
    GameObject& canvas = scene.CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    for (int p = 0; p < Panels; ++p) {
        GameObject& panel = canvas.CreateChild<RectTransform>("Panel");
        // The panels are centred at x = 160, 480, 800 and 1120; at 300 wide they leave gaps of 20
        // and fit a width of 1280.
        RectOf(panel).Place({0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f},
                            {160.f + 320.f * static_cast<float>(p), 360.f}, {300.f, 680.f});
        panel.AddComponent<Image>().Color = {0.1f, 0.1f, 0.15f, 1.f};
        panel.AddComponent<CanvasGroup>();
        auto& layout = panel.AddComponent<VerticalLayoutGroup>();
        // Ten rows of 56, nine gaps of 8 and the top padding of 10 make 642, which fits the
        // panel's height of 680.
        layout.Spacing = 8.f;
        layout.PaddingTop = 10.f;
        for (int r = 0; r < RowsPerPanel; ++r) {
            GameObject& row = panel.CreateChild<RectTransform>("Row");
            RectOf(row).SetSize({280.f, 56.f});
            row.AddComponent<Image>().Color = {0.2f, 0.4f, 0.9f, 1.f};
            row.AddComponent<Button>().ClickSound.clear();
            GameObject& label = row.CreateChild<RectTransform>("Label");
            RectOf(label).Place({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {}, {});
            auto& text = label.AddComponent<Text>();
            // Numbers run on across panels, from "Item 0" to "Item 39", so no two labels share a
            // text.
            text.Value = "Item " + std::to_string(p * RowsPerPanel + r);
            text.FontSize = 24.f;
        }
    }
}

EngineDef ManualDef() {
    EngineDef def;
    def.ManualClock = true;
    return def;
}

void BM_IdleMenuFrameHeadless(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine(ManualDef());
    engine.Scenes().Register("Menu", BuildMenu);
    PresentationDef def;
    def.Headless = true;
    def.DrawOnlyForScreenshots = true;
    if (!Presentation::Install(engine, def)) {
        state.SkipWithError("no presentation");
        return;
    }
    engine.Start();
    // One untimed frame takes the first-time work, so that the loop measures only the settled
    // menu.
    engine.Step(1.f / 60.f);
    for (auto _ : state)
        engine.Step(1.f / 60.f);
}
BENCHMARK(BM_IdleMenuFrameHeadless)->Unit(benchmark::kMicrosecond);

// A window that shows every frame presented and costs nothing to draw on.
class KeptWindow final : public IRenderer {
public:
    int OutputWidth() const override { return 1280; }
    int OutputHeight() const override { return 720; }
    bool HasWindow() const override { return true; }
    // False until the first Present and true from then on, since there is no earlier frame to keep
    // before that.
    bool ShowsLastFrame() const override { return _presented; }
    void Clear(Color) override {}
    void FillRect(Vec2, Vec2, Color) override {}
    void DrawSprite(const Sprite&, const Quad&, Color, float) override {}
    void DrawText(const TextDraw&) override {}
    SpriteInfo Describe(const Sprite&) override { return {}; }
    // Empty braces build a Result<void> in its default state, which is success.
    Result<void> SaveScreenshot(const std::string&) override { return {}; }
    void Present() override { _presented = true; }

private:
    bool _presented = false;
};

// Assembles the UI and render systems by hand rather than through Presentation::Install, so that
// KeptWindow can be the renderer. The same UiSystem object is both an engine system and the layer
// drawn.
void WindowFrames(benchmark::State& state, bool changing) {
    Log::SetStderr(false);
    Engine engine(ManualDef());
    engine.Scenes().Register("Menu", BuildMenu);
    auto ui = std::make_shared<UiSystem>();
    engine.AddSystem(ui);
    auto render = std::make_shared<RenderSystem>(std::make_unique<KeptWindow>());
    render->AddLayer(ui);
    engine.AddSystem(render);
    engine.Start();
    // Gets the first frame out of the way before timing, so that the window already has something
    // to keep.
    engine.Step(1.f / 60.f);
    // Looked up once, outside the timed loop; the pointer stays good because nothing here destroys
    // the menu.
    Text* label = engine.FindObjectOfType<Text>();
    int frame = 0;
    for (auto _ : state) {
        // The counter rises before each use, so the text differs from the previous frame's every
        // time: "1", "2", "3".
        if (changing)
            label->Value = std::to_string(++frame);
        engine.Step(1.f / 60.f);
    }
    // A total over the run, not an average; compare it with the iteration count to see how often
    // the UI repeated a frame.
    state.counters["repeated"] = static_cast<double>(ui->FramesRepeated());
}

void BM_IdleMenuFrameWindow(benchmark::State& state) {
    WindowFrames(state, false);
}
BENCHMARK(BM_IdleMenuFrameWindow)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameWindowOneLabelChanging(benchmark::State& state) {
    WindowFrames(state, true);
}
BENCHMARK(BM_MenuFrameWindowOneLabelChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
