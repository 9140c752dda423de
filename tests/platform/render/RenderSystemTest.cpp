#include "platform/render/RenderSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/render/Camera.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/SpritePath.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTweens.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

using namespace Platform;

namespace {

namespace fs = std::filesystem;

// Shared set-up for the drawing tests. The two raw pointers are null until Install runs and point
// at objects owned through the engine, so they must not be used after it is gone. Tests that
// supply their own renderer leave them null and keep their own references.
class HeadlessDrawing : public TestSupport::EngineTest {
protected:
    // The raw pointers are taken before ownership moves on: after the move the local unique_ptr is
    // empty and the renderer could not be reached from here. The UI is a layer of the render
    // system and is not added to the engine as a system of its own.
    void Install(HeadlessRendererDef def = {}) {
        auto renderer = std::make_unique<HeadlessRenderer>(def);
        Renderer = renderer.get();
        auto render = std::make_shared<RenderSystem>(std::move(renderer));
        render->AddLayer(std::make_shared<UiSystem>());
        Render = render.get();
        Engine.AddSystem(render);
    }
    // Stands 10 units in front of the plane z = 0 where the sprites lie, which is why the sorting
    // test asks for the view height at 10. The black background lets the pixel checks tell
    // "nothing drawn here" from a sprite.
    Camera& MakeCamera() {
        GameObject& object = ActiveScene().CreateObject("Main Camera");
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition({0.f, 0.f, -10.f});
        auto& camera = object.AddComponent<Camera>();
        camera.Background = Color::Black();
        return camera;
    }
    // Makes a square of 2 by 2 world units, so it reaches one unit to each side of its position.
    // No picture is chosen, so the tint is the whole colour that a pixel check sees.
    SpriteRenderer& MakeSprite(Vec3 at, Color colour, int order = 0) {
        GameObject& object = ActiveScene().CreateObject("Sprite");
        object.GetTransform().SetPosition(at);
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.Color = colour;
        sprite.Size = {2.f, 2.f};
        sprite.SortingOrder = order;
        return sprite;
    }
    // The tolerance of 0.02 is about 5 steps of 255. It absorbs the rounding to 8 bits, where 0.5
    // comes back as 127/255 or 128/255, yet still tells the expected shades apart. Alpha is not
    // compared.
    static void ExpectColour(Color actual, Color expected, const char* what) {
        EXPECT_NEAR(actual.r, expected.r, 0.02f) << what;
        EXPECT_NEAR(actual.g, expected.g, 0.02f) << what;
        EXPECT_NEAR(actual.b, expected.b, 0.02f) << what;
    }
    // The folder is made on the first call and the same one is returned afterwards, so a test can
    // call this repeatedly, and a test that needs no files makes no folder.
    fs::path TempDir() {
        if (!_folder)
            _folder = std::make_unique<TestSupport::ScratchFolder>("bumper-render");
        return _folder->Path();
    }

    // Not owned: the render system received the unique_ptr in Install.
    HeadlessRenderer* Renderer = nullptr;
    // Not owned here; the engine holds the shared_ptr given to AddSystem.
    RenderSystem* Render = nullptr;

private:
    std::unique_ptr<TestSupport::ScratchFolder> _folder;
};

}  // namespace

TEST_F(HeadlessDrawing, ScreenshotIsAPngWithTheSpriteWhereItWasDrawn) {
    Install();
    MakeCamera();
    MakeSprite({0.f, 0.f, 0.f}, Color::White());
    const fs::path file = TempDir() / "shot.png";
    // Three states matter: empty means the callback has not run, and true or false is its outcome.
    // The callback captures this by reference, so it must outlive the steps below.
    std::optional<bool> written;
    Render->RequestScreenshot(file.string(), [&](const Result<void>& r) { written = r.Ok(); });
    // The request is answered within the next frame, so the step has to come before the result and
    // the file are looked at.
    Engine.Step(0.01f);
    ASSERT_EQ(written, std::optional<bool>(true));

    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // The buffer has no terminating zero after its eight bytes, so the length must be given when
    // making the string.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader may return another pixel layout. RGBA32 fixes the bytes in memory as red, green,
    // blue, alpha, which the reader below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 1280);
    EXPECT_EQ(rgba->h, 720);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond width
        // times 4. Pixel 640,360 starts at 360 * pitch + 2560.
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
    };
    // Half of 1280 by 720 is where the world origin lands, as the camera looks straight at it.
    ExpectColour(pixel(640, 360), Color::White(), "the sprite at the centre");
    ExpectColour(pixel(20, 20), Color::Black(), "the camera's background elsewhere");
    SDL_FreeSurface(rgba);

    // The parent folder does not exist, so the save must fail. The variable still holds true from
    // the first request, so reading false shows that the callback ran again with an error.
    const fs::path nowhere = TempDir() / "missing-folder" / "shot.png";
    Render->RequestScreenshot(nowhere.string(), [&](const Result<void>& r) { written = r.Ok(); });
    Engine.Step(0.01f);
    EXPECT_EQ(written, std::optional<bool>(false));
}

TEST_F(HeadlessDrawing, SortingOrderTintOpacityAndHiddenDecideWhatShows) {
    Install();
    MakeCamera();
    const Color red{1.f, 0.f, 0.f, 1.f};
    const Color blue{0.f, 0.f, 1.f, 1.f};
    MakeSprite({0.f, 0.f, 0.f}, red, 1);  // made first, drawn last
    // Shares the red sprite's place with a lower order. Creation order alone would put blue on
    // top, so a red centre shows that the sorting order decides.
    SpriteRenderer& over = MakeSprite({0.f, 0.f, 0.f}, blue, 0);
    SpriteRenderer& faint = MakeSprite({6.f, 0.f, 0.f}, Color::White());
    faint.Opacity = 0.5f;
    SpriteRenderer& hidden = MakeSprite({-6.f, 0.f, 0.f}, Color::White());
    hidden.Hidden = true;
    Engine.Step(0.01f);
    ExpectColour(Renderer->PixelAt(640, 360), red, "higher order on top");
    // Pixels per world unit: the picture's 720 pixels divided by the world height visible at
    // distance 10. Taking it from the camera keeps the test independent of the field of view.
    const float unit =
        720.f / Engine.FindWithTag("MainCamera")->GetComponent<Camera>()->ViewHeightAt(10.f);
    // The faint sprite spans 5 to 7 units right of the centre, so 6 units is its middle, well
    // clear of the red sprite that ends at 1. White at half opacity over black gives 0.5.
    const int faintX = static_cast<int>(640.f + 6.f * unit);
    ExpectColour(Renderer->PixelAt(faintX, 360), {0.5f, 0.5f, 0.5f, 1.f}, "half opacity");
    ExpectColour(Renderer->PixelAt(static_cast<int>(640.f - 6.f * unit), 360), Color::Black(),
                 "hidden");
    // Four sprites exist and the hidden one is not counted. The blue one is counted although red
    // covers it completely.
    EXPECT_EQ(Render->Stats().Sprites, 3);
    // Switching off the covered blue sprite leaves red and faint. The count drops by one though
    // the picture looks the same.
    over.GetGameObject().SetActive(false);
    Engine.Step(0.01f);
    EXPECT_EQ(Render->Stats().Sprites, 2);
}

TEST_F(HeadlessDrawing, PictureIsLetterboxedAndTheCanvasDrawsOverTheWorld) {
    // A square output for a 1280 by 720 picture: the width is the tighter fit, so bars appear
    // above and below.
    Install({.Width = 1000, .Height = 1000});
    MakeCamera();
    MakeSprite({0.f, 0.f, 0.f}, Color::White());
    // The object is created with a RectTransform as its transform. The static_casts on
    // GetTransform in these tests depend on that and would be undefined for a plain object.
    GameObject& canvas = ActiveScene().CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& corner = canvas.CreateChild<RectTransform>("Corner");
    // With all three leading points at 0,0 the image is pinned by its corner to the canvas's
    // corner. It covers 128 by 72 units, a tenth of the picture each way.
    static_cast<RectTransform&>(corner.GetTransform())
        .Place({0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {}, {128.f, 72.f});
    corner.AddComponent<Image>().Color = {0.f, 1.f, 0.f, 1.f};
    Engine.Step(0.01f);

    const ScreenMapping mapping = Render->Mapping();
    EXPECT_FLOAT_EQ(mapping.Scale, 1000.f / 1280.f);
    // The scale is 1000 / 1280 = 0.78125, so the picture is 720 * 0.78125 = 562.5 pixels high. The
    // remaining 437.5 are split into two bars of 218.75, which is why row 20 must be black.
    EXPECT_NEAR(mapping.Offset.y, (1000.f - 562.5f) / 2.f, 1e-3f);
    ExpectColour(Renderer->PixelAt(500, 20), Color::Black(), "bar above the picture");
    ExpectColour(Renderer->PixelAt(500, 500), Color::White(), "world sprite in the middle");
    // The canvas's bottom-left corner sits at the picture's bottom-left corner.
    const Vec2 inCorner = mapping.ToOutput({20.f, 20.f});
    ExpectColour(Renderer->PixelAt(static_cast<int>(inCorner.x), static_cast<int>(inCorner.y)),
                 {0.f, 1.f, 0.f, 1.f}, "canvas image");
    // 140 is 12 units past the image's edge at 128, while 20 lies inside it. The pair catches an
    // image that is drawn too wide as well as one that is missing.
    const Vec2 past = mapping.ToOutput({140.f, 20.f});
    ExpectColour(Renderer->PixelAt(static_cast<int>(past.x), static_cast<int>(past.y)),
                 Color::Black(), "beside the image");
}

TEST_F(HeadlessDrawing, TextIsDrawnOnceAndRedrawnOnlyWhenItChanges) {
    Install();
    GameObject& canvas = ActiveScene().CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& label = canvas.CreateChild<RectTransform>("Label");
    static_cast<RectTransform&>(label.GetTransform())
        .Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400.f, 100.f});
    auto& text = label.AddComponent<Text>();
    text.Value = "<color=#FF0000FF>RED</color>";
    text.FontSize = 80.f;
    Engine.Step(0.01f);
    Engine.Step(0.01f);
    // Two frames were drawn with the same text, so the second must reuse the picture made for the
    // first.
    EXPECT_EQ(Renderer->TextRenders(), 1);
    // Some pixel of the label is the tag's red.
    bool sawRed = false;
    // The label is 400 by 100 and centred in 1280 by 720, so it spans x 440 to 840 and y 310 to
    // 410. The scan stays inside that box and takes every second pixel, which is enough for
    // letters of this size.
    for (int x = 440; x < 840 && !sawRed; x += 2)
        for (int y = 320; y < 400 && !sawRed; y += 2) {
            const Color c = Renderer->PixelAt(x, y);
            // Edge pixels of a letter are blended with what lies behind them, so a strong red is
            // asked for, and one such pixel is enough because letters fill only part of the box.
            sawRed = c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
        }
    EXPECT_TRUE(sawRed);
    text.Color.a = 0.5f;  // alpha alone does not redraw the picture
    Engine.Step(0.01f);
    EXPECT_EQ(Renderer->TextRenders(), 1);
    text.Value = "changed";
    Engine.Step(0.01f);
    EXPECT_EQ(Renderer->TextRenders(), 2);
    Engine.Destroy(label);
    // The cache need not be empty at once: two frames pass after the label is destroyed before its
    // picture must be gone.
    Engine.Step(0.01f);
    Engine.Step(0.01f);
    EXPECT_EQ(Renderer->CachedTextCount(), 0u);
}

TEST_F(HeadlessDrawing, PngSpritesLoadFromTheAssetsFolderAndUnsafeNamesAreRefused) {
    const fs::path root = TempDir();
    fs::create_directories(root / "Icons");
    // Width and height differ so that swapping them in the description would be noticed.
    SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(dot, nullptr, SDL_MapRGBA(dot->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(dot, (root / "Icons" / "Dot.png").string().c_str()), 0);
    SDL_FreeSurface(dot);
    // The files are written first, and the renderer is then pointed at the scratch folder in place
    // of the real assets.
    Install({.AssetsRoot = root.string()});

    // A sprite name is a path relative to the assets root with forward slashes and without the
    // extension.
    const SpriteInfo found = Renderer->Describe({"Icons/Dot"});
    EXPECT_TRUE(found.Found);
    EXPECT_EQ(found.Width, 4);
    EXPECT_EQ(found.Height, 2);
    // The scratch root holds nothing but Dot.png, so this sprite has to be found without a file
    // there.
    EXPECT_TRUE(Renderer->Describe(Sprites::Car).Found);
    EXPECT_TRUE(Renderer->Describe({}).Found);  // empty: the plain square

    // Must be alive before the lookups below, as it is their messages that are checked afterwards.
    LogCapture log;
    // Several of these would reach the real Dot.png if simply joined to the root, such as the one
    // that leaves Icons and comes back, or the one with a doubled slash. They must be turned down
    // for their form. Icons/Nope is well formed and merely missing, and the log has to name it.
    for (const char* name : {"../Icons/Dot", "Icons/../Icons/Dot", "/etc/passwd", "Icons\\Dot",
                             "Icons//Dot", "Icons/Nope"})
        EXPECT_FALSE(Renderer->Describe({name}).Found) << name;
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_TRUE(log.Contains("Icons/Nope"));

    EXPECT_FALSE(SpritePath::Resolve("assets", "a/./b"));
    // Resolving works on the name alone: no such file exists here, yet the path comes back with
    // .png added. A space is allowed, while a lone dot as a folder is refused.
    EXPECT_EQ(SpritePath::Resolve("assets", "Skins/Car 1").Value(), "assets/Skins/Car 1.png");
}

TEST_F(HeadlessDrawing, SlicedImagesAtFractionalPlacesShowNoSeams) {
    Install({.Width = 1000, .Height = 1000});  // 0.78125 pixels a unit: edges fall between pixels
    GameObject& canvas = ActiveScene().CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    struct Case {
        const char* Name;
        Vec2 Size;
        float SliceScale;
    };
    // A slider track (thinner than its two borders) and a panel.
    const Case cases[] = {{"thin bar", {268.f, 10.f}, 1.f}, {"panel", {300.f, 150.f}, 0.3f}};
    // Pointers to components in the scene, kept so that the checks can ask each image where it
    // ended up. The objects stay alive for the whole test.
    std::vector<Image*> images;
    float y = 120.f;
    for (const Case& c : cases) {
        // Each shift moves the element by a different fraction of a pixel. For 0.3, x is 102.1
        // units, which is 79.77 output pixels, so the borders between slices do not fall on whole
        // pixels.
        for (float shift : {0.f, 0.3f, 0.55f, 0.8f}) {
            GameObject& element = canvas.CreateChild<RectTransform>(c.Name);
            static_cast<RectTransform&>(element.GetTransform())
                .Place({0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {100.f + shift * 7.f, y + shift},
                       c.Size);
            auto& image = element.AddComponent<Image>();
            image.Sprite = Sprites::RoundedRect;
            image.SliceScale = c.SliceScale;
            image.Color = {0.f, 1.f, 0.f, 1.f};
            images.push_back(&image);
            // Leaves 20 units between neighbours so that no element covers a gap in another: the
            // first bars start at 120 and 150, plus their shifts.
            y += c.Size.y + 20.f;
        }
    }
    Engine.Step(0.01f);

    const ScreenMapping mapping = Render->Mapping();
    // A seam lets the black behind shine through. Two slices that each cover half of a pixel add
    // up to 0.5 + 0.5 * 0.5 = 0.75 green, which is below 0.9 and so fails.
    auto green = [](Color c) { return c.g > 0.9f && c.r < 0.1f; };
    for (const Image* image : images) {
        Vec3 corners[4];
        image->Rect()->WorldCorners(corners);
        const Vec2 topLeft = mapping.ToOutput(corners[0].XY());
        const Vec2 bottomRight = mapping.ToOutput(corners[2].XY());
        // The middle row and column stay away from the rounded corners, where black pixels are
        // right.
        const int row = static_cast<int>((topLeft.y + bottomRight.y) * 0.5f);
        const int column = static_cast<int>((topLeft.x + bottomRight.x) * 0.5f);
        // Three pixels at each end are skipped because the outer edge itself is blended with the
        // background.
        for (int x = static_cast<int>(topLeft.x) + 3; x < static_cast<int>(bottomRight.x) - 3; ++x)
            ASSERT_TRUE(green(Renderer->PixelAt(x, row)))
                << image->GetGameObject().Name() << ": gap at x " << x;
        for (int y = static_cast<int>(topLeft.y) + 2; y < static_cast<int>(bottomRight.y) - 2; ++y)
            ASSERT_TRUE(green(Renderer->PixelAt(column, y)))
                << image->GetGameObject().Name() << ": gap at y " << y;
    }
}

TEST_F(HeadlessDrawing, CanvasGroupOpacityMultipliesDownTheTree) {
    Install();
    GameObject& canvas = ActiveScene().CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    // Grey is the expected shade: white times the opacity that reaches the image, over black. It
    // is Outer * Inner, or Inner alone when the parent groups are ignored.
    struct Case {
        const char* Name;
        float Outer, Inner;
        bool IgnoreParent;
        float Grey;  // a white image on black
    };
    // Half of half gives 0.5 * 0.5 = 0.25. In the last row the product would be 0.2 * 0.6 = 0.12,
    // so seeing 0.6 proves that the outer group was left out.
    const Case cases[] = {{"no groups", 1.f, 1.f, false, 1.f},
                          {"half of half", 0.5f, 0.5f, false, 0.25f},
                          {"outer hidden", 0.f, 1.f, false, 0.f},
                          {"inner starts afresh", 0.2f, 0.6f, true, 0.6f}};
    float x = 100.f;
    for (const Case& c : cases) {
        GameObject& outer = canvas.CreateChild<RectTransform>(c.Name);
        static_cast<RectTransform&>(outer.GetTransform())
            .Place({0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, {x, 360.f}, {100.f, 100.f});
        outer.AddComponent<CanvasGroup>().Alpha = c.Outer;
        GameObject& inner = outer.CreateChild<RectTransform>("Inner");
        // Spans the outer element from corner to corner with no extra size, so the image fills the
        // same 100 by 100 square that is sampled at its centre.
        static_cast<RectTransform&>(inner.GetTransform())
            .Place({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {}, {});
        auto& group = inner.AddComponent<CanvasGroup>();
        group.Alpha = c.Inner;
        group.IgnoreParentGroups = c.IgnoreParent;
        inner.AddComponent<Image>();
        x += 200.f;
    }
    MakeCamera();  // a black background
    Engine.Step(0.01f);
    // Walks the same positions again in the same order as the building loop, so both loops must
    // keep the same start and step. The output is 1280 by 720, so canvas units can be used as
    // pixels directly.
    x = 100.f;
    for (const Case& c : cases) {
        ExpectColour(Renderer->PixelAt(static_cast<int>(x), 360), {c.Grey, c.Grey, c.Grey, 1.f},
                     c.Name);
        x += 200.f;
    }
}

namespace {

// A window's renderer as the render system sees it, drawing on a headless surface: it keeps
// the last frame shown until told it was uncovered.
class KeptWindow final : public IRenderer {
public:
    // Public so that a test can read its pixels, or draw on it without the render system knowing.
    HeadlessRenderer Surface;
    // Set by a test to pretend that the window's content was lost; the next Present clears it.
    bool Uncovered = false;
    int Presents = 0;
    int Draws = 0;

    int OutputWidth() const override { return Surface.OutputWidth(); }
    int OutputHeight() const override { return Surface.OutputHeight(); }
    // Makes the render system treat this renderer as a window although nothing appears on a
    // screen.
    bool HasWindow() const override { return true; }
    // Before the first Present there is no frame to keep, so the answer is false and the first
    // frame has to be painted.
    bool ShowsLastFrame() const override { return Presents > 0 && !Uncovered; }
    void Clear(Color colour) override {
        ++Draws;
        Surface.Clear(colour);
    }
    void FillRect(Vec2 min, Vec2 max, Color colour) override {
        ++Draws;
        Surface.FillRect(min, max, colour);
    }
    void DrawSprite(const Sprite& sprite, const Quad& quad, Color tint, float slice) override {
        ++Draws;
        Surface.DrawSprite(sprite, quad, tint, slice);
    }
    void DrawText(const TextDraw& text) override {
        ++Draws;
        Surface.DrawText(text);
    }
    SpriteInfo Describe(const Sprite& sprite) override { return Surface.Describe(sprite); }
    Result<void> SaveScreenshot(const std::string& path) override {
        return Surface.SaveScreenshot(path);
    }
    void Present() override {
        ++Presents;
        // A fresh frame has repainted the window, so the last frame counts as kept again from here
        // on.
        Uncovered = false;
        Surface.Present();
    }
};

}  // namespace

TEST_F(HeadlessDrawing, AWindowIsPaintedOnlyWhenItsFrameChangesOrItWasUncovered) {
    auto owned = std::make_unique<KeptWindow>();
    // Taken before the unique_ptr is moved into the render system, which owns the window from then
    // on.
    KeptWindow& window = *owned;
    auto render = std::make_shared<RenderSystem>(std::move(owned));
    render->AddLayer(std::make_shared<UiSystem>());
    Engine.AddSystem(render);
    MakeCamera();
    SpriteRenderer& sprite = MakeSprite({0.f, 0.f, 0.f}, Color::White());
    GameObject& canvas = ActiveScene().CreateObject<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& label = canvas.CreateChild<RectTransform>("Label");
    static_cast<RectTransform&>(label.GetTransform())
        .Place({0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {}, {300.f, 60.f});
    auto& text = label.AddComponent<Text>();
    text.Value = "Coins: 10";

    Engine.Step(0.01f);
    for (int i = 0; i < 3; ++i)
        Engine.Step(0.01f);
    // Four steps of an unchanged scene paint once. FramesDrawn still counts all four, and the
    // three that matched the frame before them are counted as unchanged too.
    EXPECT_EQ(window.Presents, 1);
    EXPECT_EQ(render->Stats().FramesDrawn, 4);
    EXPECT_EQ(render->Stats().FramesUnchanged, 3);

    const Color red{1.f, 0.f, 0.f, 1.f};
    struct Change {
        const char* What;
        std::function<void()> Make;
    };
    // The changes pile up, so their order matters: the text has to change while the label is still
    // active, or there would be nothing new to paint. The sprite stays red to the end, which the
    // pixel check after the loop relies on.
    const Change changes[] = {
        {"a sprite's colour", [&] { sprite.Color = red; }},
        {"a text", [&] { text.Value = "Coins: 11"; }},
        {"the window uncovered", [&] { window.Uncovered = true; }},
        {"an element gone", [&] { label.SetActive(false); }},
    };
    for (const Change& change : changes) {
        const int before = window.Presents;
        change.Make();
        Engine.Step(0.01f);
        // One new frame for the change and none for the step after it, so a change is neither
        // missed nor painted twice.
        EXPECT_EQ(window.Presents, before + 1) << change.What;
        Engine.Step(0.01f);
        EXPECT_EQ(window.Presents, before + 1) << change.What << ", then nothing";
    }
    ExpectColour(window.Surface.PixelAt(640, 360), red, "the last change shows");

    // A screenshot of an unchanged frame still holds the picture.
    window.Surface.Clear(Color::Black());
    const fs::path file = TempDir() / "kept.png";
    std::optional<bool> written;
    // The surface was just blanked behind the render system's back while the scene stayed the
    // same. Skipping this frame as unchanged would save a black picture, so the pending request
    // has to force a full draw.
    render->RequestScreenshot(file.string(), [&](const Result<void>& r) { written = r.Ok(); });
    Engine.Step(0.01f);
    EXPECT_EQ(written, std::optional<bool>(true));
    ExpectColour(window.Surface.PixelAt(640, 360), red, "drawn for the screenshot");
    fs::remove_all(file.parent_path());
}

TEST_F(HeadlessDrawing, AnIdleUiRepeatsItsLastCallsAndEveryChangeShowsInTheNextFrame) {
    auto owned = std::make_unique<KeptWindow>();
    KeptWindow& window = *owned;
    auto render = std::make_shared<RenderSystem>(std::move(owned));
    // Kept by the test as well as by the render system, because its count of repeated frames is
    // read below.
    auto ui = std::make_shared<UiSystem>();
    render->AddLayer(ui);
    Engine.AddSystem(render);
    MakeCamera();
    auto makeCanvas = [&](const char* name) -> Canvas& {
        return ActiveScene().CreateObject<RectTransform>(name).AddComponent<Canvas>();
    };
    // Centres the object on its parent. The elements therefore overlap, and the order of the two
    // canvases is visible where the cover lies over the box.
    auto place = [](GameObject& object, Vec2 size) -> RectTransform& {
        auto& rect = static_cast<RectTransform&>(object.GetTransform());
        rect.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
        return rect;
    };
    GameObject& below = makeCanvas("Below").GetGameObject();
    GameObject& panel = below.CreateChild<RectTransform>("Panel");
    place(panel, {600.f, 400.f});
    // Sits on the panel, so its opacity reaches both the box and the label beneath it.
    auto& group = panel.AddComponent<CanvasGroup>();
    GameObject& box = panel.CreateChild<RectTransform>("Box");
    RectTransform& boxRect = place(box, {200.f, 200.f});
    auto& image = box.AddComponent<Image>();
    GameObject& label = panel.CreateChild<RectTransform>("Label");
    place(label, {300.f, 60.f});
    auto& text = label.AddComponent<Text>();
    text.Value = "Coins: 10";
    Canvas& above = makeCanvas("Above");
    GameObject& cover = above.GetGameObject().CreateChild<RectTransform>("Cover");
    place(cover, {100.f, 100.f});
    cover.AddComponent<Image>().Color = {0.f, 0.f, 1.f, 1.f};

    // Three more frames must neither present anything nor rebuild the UI's calls: presents stay
    // level while the repeat count rises by exactly three.
    auto expectIdle = [&](const char* after) {
        const int presents = window.Presents;
        const int repeated = ui->FramesRepeated();
        for (int i = 0; i < 3; ++i)
            Engine.Step(0.01f);
        EXPECT_EQ(window.Presents, presents) << after;
        EXPECT_EQ(ui->FramesRepeated(), repeated + 3) << after;
    };
    // Two frames go by before idleness is measured, so the frames that first lay out and draw the
    // UI are not counted.
    Engine.Step(0.01f);
    Engine.Step(0.01f);
    expectIdle("at start");

    struct Change {
        const char* What;
        std::function<void()> Make;
    };
    // Each entry touches a different property and builds on the ones before it, so it must set a
    // value that differs from the current one. A new property that affects drawing can be covered
    // by adding a row.
    const Change changes[] = {
        {"an image's colour",
         [&] {
             image.Color = {1.f, 0.f, 0.f, 1.f};
         }},
        {"an image's alpha", [&] { image.Color.a = 0.5f; }},
        {"an image's sprite", [&] { image.Sprite = Sprites::Circle; }},
        {"a pressed look",
         [&] {
             image.SetStateTint({0.7f, 0.7f, 0.7f, 1.f});
         }},
        {"a size alone",
         [&] {
             boxRect.SetSizeDelta({250.f, 200.f});
         }},
        {"a text", [&] { text.Value = "Coins: 11"; }},
        {"a font size", [&] { text.FontSize = 40.f; }},
        {"a group's opacity", [&] { group.Alpha = 0.5f; }},
        {"a canvas's order", [&] { above.SortingOrder = -1; }},
    };
    for (const Change& change : changes) {
        const int before = window.Presents;
        change.Make();
        Engine.Step(0.01f);
        // The UI was repeating its calls just before the change, so a property that fails to end
        // the repeating shows up here as a missing Present. The idle check after it makes sure
        // that the repeating starts again before the next row.
        EXPECT_EQ(window.Presents, before + 1) << change.What;
        expectIdle(change.What);
    }

    // A fade shows in every frame it runs.
    UiTweens::Fade(image, 0.f, 0.05f);
    // The fade lasts 0.05 seconds, five frames of 0.01, and the loop watches four of them, so it
    // stays within the fade. The image's alpha starts from the 0.5 set in the table above.
    for (int i = 0; i < 4; ++i) {
        const int before = window.Presents;
        Engine.Step(0.01f);
        EXPECT_EQ(window.Presents, before + 1) << "fade frame " << i;
    }
}
