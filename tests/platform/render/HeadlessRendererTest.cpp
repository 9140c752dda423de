#include "platform/render/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WidgetGallery.h"
#include "support/EngineTest.h"

using namespace Platform;

namespace {

constexpr int Width = 320;
constexpr int Height = 180;

// The first pixel where the two pictures differ, or an empty text.
std::string FirstDifference(HeadlessRenderer& a, HeadlessRenderer& b) {
    for (int y = 0; y < a.OutputHeight(); ++y)
        for (int x = 0; x < a.OutputWidth(); ++x)
            if (a.PixelAt(x, y) != b.PixelAt(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

Quad Box(float x, float y, float w, float h) {
    return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

TextDraw Label(const Object& owner, std::string_view text, Vec2 at) {
    TextDraw draw;
    draw.Owner = &owner;
    draw.Text = text;
    draw.FontPixels = 20.f;
    draw.Colour = Color::White();
    draw.RectPixels = {120.f, 30.f};
    draw.Placement = Box(at.x, at.y, 120.f, 30.f);
    return draw;
}

}  // namespace

// Every kind of call, and textures that go while the calls that use them still wait: the
// renderer that fills when read must show what the one filling at once shows.
TEST(HeadlessRenderer, FillingWhenReadShowsWhatFillingAtOnceShows) {
    HeadlessRenderer atOnce({.Width = Width, .Height = Height, .FillWhenRead = false});
    HeadlessRenderer whenRead({.Width = Width, .Height = Height});
    auto draw = [&](auto&& calls) {
        calls(atOnce);
        calls(whenRead);
    };
    auto owner = std::make_unique<Object>();
    const Object other;
    const std::string changing[] = {"first", "second"};

    draw([&](IRenderer& r) {
        r.Clear({0.2f, 0.3f, 0.4f, 1.f});
        r.FillRect({10.f, 10.f}, {200.f, 90.f}, {1.f, 0.f, 0.f, 0.5f});
        r.DrawSprite(Sprites::Circle, Box(20.f, 20.f, 60.f, 60.f), {0.f, 1.f, 0.f, 0.7f});
        const Quad turned{{{150.f, 20.f}, {200.f, 40.f}, {180.f, 90.f}, {130.f, 70.f}}};
        r.DrawSprite(Sprites::Car, turned, Color::White());
        r.DrawSprite(Sprites::RoundedRect, Box(210.f, 100.f, 100.f, 60.f), {0.9f, 0.6f, 0.f, 1.f},
                     0.5f);
        r.DrawText(Label(*owner, "going", {10.f, 100.f}));
        // Drawn twice in one frame: the first picture must last until the pixels are read.
        r.DrawText(Label(other, changing[0], {10.f, 140.f}));
        r.DrawText(Label(other, changing[1], {150.f, 140.f}));
    });
    EXPECT_EQ(whenRead.TextRenders(), 3);
    // The label goes before anybody reads the frame: its picture is dropped at Present.
    owner.reset();
    draw([](IRenderer& r) { r.Present(); });
    EXPECT_EQ(whenRead.CachedTextCount(), 1u);
    EXPECT_EQ(FirstDifference(atOnce, whenRead), "");
    EXPECT_NE(whenRead.PixelAt(5, 5), whenRead.PixelAt(30, 50)) << "something was drawn";

    // Drawing goes on over a frame already read.
    draw([&](IRenderer& r) {
        r.FillRect({0.f, 0.f}, {60.f, 180.f}, {0.f, 0.f, 1.f, 0.5f});
        r.DrawText(Label(other, changing[0], {100.f, 60.f}));
    });
    EXPECT_EQ(FirstDifference(atOnce, whenRead), "");
}

// The widget gallery (sprites turned, tinted, faded and sliced, text, tweens) frame after frame
// on the manual clock, drawn by both renderers.
TEST(HeadlessRenderer, GalleryFramesAreTheSameFilledWhenReadOrAtOnce) {
    struct Client {
        explicit Client(bool fillWhenRead) : Engine(TestSupport::EngineTest::MakeDef()) {
            auto renderer = std::make_unique<HeadlessRenderer>(
                HeadlessRendererDef{.Width = 640, .Height = 360, .FillWhenRead = fillWhenRead});
            Renderer = renderer.get();
            auto ui = std::make_shared<UiSystem>();
            auto render = std::make_shared<RenderSystem>(std::move(renderer));
            render->AddLayer(ui);
            Engine.AddSystem(std::make_shared<InputSystem>());
            Engine.AddSystem(ui);
            Engine.AddSystem(render);
            WidgetGallery::Register(Engine.Scenes());
            Engine.Start(WidgetGallery::SceneName);
        }
        Platform::Engine Engine;
        HeadlessRenderer* Renderer = nullptr;
    };
    Log::SetStderr(false);
    Client atOnce(false);
    Client whenRead(true);
    for (int frame = 1; frame <= 40; ++frame) {
        atOnce.Engine.Step(1.f / 60.f);
        whenRead.Engine.Step(1.f / 60.f);
        if (frame == 1 || frame % 13 == 0) {
            ASSERT_EQ(FirstDifference(*atOnce.Renderer, *whenRead.Renderer), "")
                << "frame " << frame;
        }
    }
    Log::SetStderr(true);
}
