/*
 * Builds a demonstration scene in two halves: sprites in the world and a canvas of widgets over
 * them. The halves are tied together by shared row heights and spacing, and FollowWorld projects
 * those world points through the main camera to place the captions. Widgets report their state
 * through LiveLabel, which polls a closure. The closures run long after the build functions
 * return, so they hold shared counts, Refs or the engine pointer and not references to locals.
 */
#include "platform/ui/WidgetGallery.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiTweens.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace Platform {
namespace {

using namespace UiBuilder;

constexpr Color Accent{0.25f, 0.55f, 0.95f, 1.f};
constexpr Color Muted{0.7f, 0.74f, 0.82f, 1.f};
// World rows of the sprites, in world units.
constexpr float ShapeRow = 2.6f;
constexpr float SecondRow = 0.4f;

// The result is cut to 63 characters by the buffer. Both numbers are passed whatever the format
// uses, and printf ignores surplus arguments, so one-value formats work too.
std::string Format(const char* format, double a, double b = 0.0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Shows a value that changes, refreshed each frame.
class LiveLabel final : public Component {
public:
    // The label component may sit on another object than the text, so the text can go first; a Ref
    // makes the update stop quietly then.
    Ref<Text> Target;
    std::function<std::string()> Read;
    void Update() override {
        if (Target && Read)
            Target->Value = Read();
    }
};

// Turns its object at a steady rate.
class Spin final : public Component {
public:
    float DegreesPerSecond = 45.f;
    void Update() override {
        Transform& t = GetTransform();
        // Scaled by the frame time, so the speed does not depend on the frame rate: at 60 degrees
        // per second, a frame of 1/60 s turns it by 1 degree.
        t.SetLocalRotation(t.LocalRotation() + DegreesPerSecond * GetEngine().GetTime().DeltaTime);
    }
};

// Keeps a UI label under a world position, through the main camera.
class FollowWorld final : public Component {
public:
    Vec3 World;
    void LateUpdate() override {
        // Looked up on each update, so labels work whichever is created first, camera or label,
        // and stay where they are while there is no camera.
        const Camera* camera = Camera::Main(GetEngine());
        if (!camera)
            return;
        const Vec3 screen = camera->WorldToScreenPoint(World);
        // The cast is unchecked: this component must be on an object created with a RectTransform.
        // The screen point is used directly as an offset from the anchors, so the label's anchors
        // must lie at the canvas's lower left corner.
        static_cast<RectTransform&>(GetTransform()).SetAnchoredPosition(screen.XY());
    }
};

void BuildWorld(Scene& scene) {
    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    // The camera lies below both sprite rows, 4.2 units under the shapes and 2 under the second
    // row, which puts the sprites in the upper part of the view and leaves the lower part to the
    // panels.
    cameraObject.GetTransform().SetPosition({0.f, -1.6f, -10.f});
    cameraObject.AddComponent<Camera>().FieldOfView = 60.f;

    struct Shape {
        const Sprite& Look;
        Color Tint;
        Vec2 Size;
        float Turn;
    };
    const Shape shapes[] = {
        {Sprites::RoundedRect, {0.95f, 0.55f, 0.2f, 1.f}, {1.4f, 1.f}, 0.f},
        {Sprites::Circle, {0.3f, 0.8f, 0.45f, 1.f}, {1.2f, 1.2f}, 0.f},
        {Sprites::Ring, {0.35f, 0.7f, 1.f, 1.f}, {1.3f, 1.3f}, 0.f},
        {Sprites::Arrow, {1.f, 0.85f, 0.3f, 1.f}, {1.1f, 1.1f}, -30.f},
        {Sprites::Star, {1.f, 0.9f, 0.2f, 1.f}, {1.3f, 1.3f}, 0.f},
        {Sprites::Car, {0.9f, 0.2f, 0.25f, 1.f}, {0.75f, 1.5f}, 20.f},
        {Sprites::CarWreck, Color::White(), {0.75f, 1.5f}, -15.f},
        {Sprites::Spark, {1.f, 0.95f, 0.6f, 1.f}, {1.f, 1.f}, 0.f},
        {Sprites::Explosion, Color::White(), {1.5f, 1.5f}, 0.f},
    };
    // Paired with the shapes above by index; the loop count of 9 must match both arrays.
    const char* names[] = {"RoundedRect", "Circle",   "Ring",  "Arrow",    "Star",
                           "Car",         "CarWreck", "Spark", "Explosion"};
    GameObject& shapesRoot = scene.CreateObject("Shapes");
    for (int i = 0; i < 9; ++i) {
        GameObject& object = shapesRoot.CreateChild(names[i]);
        // Spreads the nine shapes evenly about the centre, from x -8.4 to -8.4 + 2.1 * 8 = 8.4.
        // The name labels in BuildCanvas repeat this formula and must change with it.
        object.GetTransform().SetLocalPosition(
            {-8.4f + 2.1f * static_cast<float>(i), ShapeRow, 0.f});
        object.GetTransform().SetLocalRotation(shapes[i].Turn);
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.Sprite = shapes[i].Look;
        sprite.Color = shapes[i].Tint;
        sprite.Size = shapes[i].Size;
    }
    // A car built from parts whose front wheels turn, as the driving code does.
    GameObject& car = scene.CreateObject("PartsCar");
    car.GetTransform().SetPosition({-8.4f, SecondRow, 0.f});
    car.GetTransform().SetRotation(-90.f);
    auto& body = car.AddComponent<SpriteRenderer>();
    body.Sprite = Sprites::CarBody;
    body.Color = {0.2f, 0.45f, 0.95f, 1.f};
    body.Size = {0.75f, 1.5f};
    body.SortingOrder = 1;
    for (int i = 0; i < 4; ++i) {
        // Indices 0 and 1 are the front wheels with names of their own; 2 and 3 are both called
        // "rear".
        GameObject& wheel = car.CreateChild(i == 0 ? "wheels1" : i == 1 ? "wheels2" : "rear");
        // Even indices go left and odd ones right, the first two to the front: wheel 0 is at
        // (-0.33, 0.42) and wheel 3 at (0.33, -0.45), in the car's own space, so they follow its
        // rotation.
        const float x = (i % 2 == 0) ? -0.33f : 0.33f;
        const float y = i < 2 ? 0.42f : -0.45f;
        wheel.GetTransform().SetLocalPosition({x, y, 0.f});
        wheel.GetTransform().SetLocalRotation(i < 2 ? 25.f : 0.f);
        auto& tyre = wheel.AddComponent<SpriteRenderer>();
        tyre.Sprite = Sprites::Wheel;
        tyre.Size = {0.16f, 0.34f};
    }
    // Skins: one car picture, four tints; one spins.
    const Color skins[] = {{1.f, 0.85f, 0.2f, 1.f},
                           {0.3f, 0.85f, 0.5f, 1.f},
                           {0.75f, 0.4f, 0.95f, 1.f},
                           Color::White()};
    for (int i = 0; i < 4; ++i) {
        GameObject& skin = scene.CreateObject("Skin" + std::to_string(i));
        // The cars stand at x -6.3, -5.15, -4 and -2.85, turned to -90, -65, -40 and -15 degrees.
        skin.GetTransform().SetPosition({-6.3f + 1.15f * static_cast<float>(i), SecondRow, 0.f});
        skin.GetTransform().SetRotation(-90.f + 25.f * static_cast<float>(i));
        auto& sprite = skin.AddComponent<SpriteRenderer>();
        sprite.Sprite = Sprites::Car;
        sprite.Color = skins[i];
        sprite.Size = {0.6f, 1.2f};
        // The last car overrides the default speed and makes a full turn in 6 seconds.
        if (i == 3)
            skin.AddComponent<Spin>().DegreesPerSecond = 60.f;
    }
    // Sorting order beats scene order: the red circle, made first, lies on top.
    const Color discs[] = {
        {0.95f, 0.3f, 0.3f, 1.f}, {0.3f, 0.8f, 0.45f, 1.f}, {0.35f, 0.6f, 1.f, 1.f}};
    for (int i = 0; i < 3; ++i) {
        GameObject& disc = scene.CreateObject("Disc" + std::to_string(i));
        // The centres are 0.6 apart, at -0.9, -0.3 and 0.3, and the caption "sorting order" is set
        // under the middle one.
        disc.GetTransform().SetPosition({-0.9f + 0.6f * static_cast<float>(i), SecondRow, 0.f});
        auto& sprite = disc.AddComponent<SpriteRenderer>();
        sprite.Sprite = Sprites::Circle;
        sprite.Color = discs[i];
        sprite.SortingOrder = i == 0 ? 5 : 0;
    }
    GameObject& ghost = scene.CreateObject("Ghost");
    ghost.GetTransform().SetPosition({2.6f, SecondRow, 0.f});
    auto& ghostSprite = ghost.AddComponent<SpriteRenderer>();
    ghostSprite.Sprite = Sprites::Car;
    ghostSprite.Size = {0.6f, 1.2f};
    ghostSprite.Opacity = 0.35f;
    GameObject& hidden = scene.CreateObject("Hidden");
    // Placed exactly on the ghost car, so the explosion would show over it if Hidden had no
    // effect.
    hidden.GetTransform().SetPosition({2.6f, SecondRow, 0.f});
    auto& hiddenSprite = hidden.AddComponent<SpriteRenderer>();
    hiddenSprite.Sprite = Sprites::Explosion;
    hiddenSprite.Hidden = true;
    // Blinks for ever: opaque, fade out, fade in.
    GameObject& blink = scene.CreateObject("Blink");
    blink.GetTransform().SetPosition({5.2f, SecondRow, 0.f});
    auto& blinkSprite = blink.AddComponent<SpriteRenderer>();
    blinkSprite.Sprite = Sprites::Spark;
    blinkSprite.Size = {1.2f, 1.2f};
    blinkSprite.Color = {0.4f, 0.9f, 1.f, 1.f};
    // One cycle lasts 0.6 + 0.4 + 0.4 = 1.4 seconds. The second fade ends at opacity 1, where the
    // next cycle begins, so the loop has no jump. The sequence runs without end, and its link to
    // the object is what stops it.
    Sequence& blinking = scene.GetEngine().Tweens().CreateSequence();
    blinking.AppendInterval(0.6f)
        .Append(UiTweens::Fade(blinkSprite, 0.f, 0.4f).SetEase(Ease::InSine))
        .Append(UiTweens::Fade(blinkSprite, 1.f, 0.4f).SetEase(Ease::OutSine));
    blinking.SetLoops(-1).SetLink(blink);
}

void BuildCanvas(Scene& scene) {
    GameObject& canvasObject = scene.CreateObject<RectTransform>("Canvas");
    canvasObject.AddComponent<Canvas>();
    // The canvas is 1280x720 once awake; place children as if it already were.
    RectOf(canvasObject).Place({}, {}, {}, {}, Canvas::ReferenceResolution);

    // Title bar.
    GameObject& bar = Element(canvasObject, "TitleBar", {0.f, 0.f}, {1280.f, 52.f});
    // Anchoring to both top corners makes the bar follow the canvas width.
    RectOf(bar).SetAnchors({0.f, 1.f}, {1.f, 1.f});
    // Between stretched anchors the size delta is added to the span: 0 means exactly the parent's
    // width, while 1280 would give twice the reference width.
    RectOf(bar).SetSizeDelta({0.f, 52.f});
    AddImage(bar, {}, {0.05f, 0.06f, 0.09f, 0.92f});
    Label(bar, "Bumper Rally engine: widget gallery", {20.f, 0.f}, {600.f, 52.f}, 26.f).Bold = true;
    Text& tags = Label(bar,
                       "<color=#FF5555FF>red</color>, <color=#55FF77FF>green</color> and "
                       "<color=#66AAFFFF>blue</color> by colour tags",
                       {}, {}, 21.f, TextAnchor::MiddleRight);
    // Replaces the empty rectangle given to Label, pinning the text by its top right corner 20
    // units in from the bar's right edge.
    static_cast<RectTransform&>(tags.GetTransform())
        .Place({1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-20.f, 0.f}, {560.f, 52.f});

    // Labels under the world shapes, placed through the camera each frame.
    const char* names[] = {"RoundedRect", "Circle",   "Ring",  "Arrow",    "Star",
                           "Car",         "CarWreck", "Spark", "Explosion"};
    for (int i = 0; i < 9; ++i) {
        GameObject& label = canvasObject.CreateChild<RectTransform>(std::string("Name") + names[i]);
        // Anchors at the lower left make the anchored position count from that corner, as
        // FollowWorld needs. The pivot at the middle of the top edge hangs the name centred below
        // the point.
        RectOf(label).Place({0.f, 0.f}, {0.f, 0.f}, {0.5f, 1.f}, {}, {150.f, 26.f});
        AddText(label, names[i], 17.f, TextAnchor::UpperCenter, Muted);
        // The point lies 0.95 below the shape's centre, at 2.6 - 0.95 = 1.65.
        label.AddComponent<FollowWorld>().World = {-8.4f + 2.1f * static_cast<float>(i),
                                                   ShapeRow - 0.95f, 0.f};
    }

    // Buttons and toggles.
    GameObject& buttons =
        Panel(canvasObject, "Buttons and toggles", {20.f, -330.f}, {300.f, 370.f});
    Button& play = MakeButton(buttons, "Play", {16.f, -48.f}, {130.f, 48.f}, Accent);
    Button& disabled = MakeButton(buttons, "Disabled", {156.f, -48.f}, {130.f, 48.f}, Accent);
    disabled.Interactable = false;
    Text& clicks = Label(buttons, "Clicks: 0", {16.f, -104.f}, {270.f, 26.f}, 18.f,
                         TextAnchor::MiddleLeft, Muted);
    auto& counter = buttons.AddComponent<LiveLabel>();
    counter.Target = clicks;
    // The count is shared by the label's closure and the click handler, and lives until the last
    // of them is gone. A local int would be dead by the first click.
    auto count = std::make_shared<int>(0);
    counter.Read = [count] { return "Clicks: " + std::to_string(*count); };
    // The panel's label keeps the subscription for as long as the panel lives.
    struct Holder final : Component {
        Subscription Click;
    };
    // The panel gets a second Holder for the popup button below; each one keeps a single
    // subscription.
    buttons.AddComponent<Holder>().Click = play.OnClick.Add([count] { ++*count; });

    auto& group = buttons.AddComponent<ToggleGroup>();
    Label(buttons, "Toggle group", {16.f, -140.f}, {270.f, 24.f}, 17.f, TextAnchor::MiddleLeft,
          Muted);
    // The first three toggles share the group, with Kind B on at the start. The two after them are
    // given no group and are independent of each other.
    MakeToggle(buttons, "Kind A", {16.f, -168.f}, false, &group);
    MakeToggle(buttons, "Kind B", {16.f, -204.f}, true, &group);
    MakeToggle(buttons, "Kind C", {16.f, -240.f}, false, &group);
    MakeToggle(buttons, "Sound", {160.f, -168.f}, true, nullptr);
    MakeToggle(buttons, "Vibrate", {160.f, -204.f}, false, nullptr);

    Button& popup =
        MakeButton(buttons, "Open popup", {16.f, -296.f}, {268.f, 48.f}, {0.85f, 0.45f, 0.2f, 1.f});
    // Captured by value as a pointer, since the handler runs after this function has returned. The
    // scene is not captured: the popup goes into whichever scene is active at the click.
    Engine* engine = &scene.GetEngine();
    buttons.AddComponent<Holder>().Click = popup.OnClick.Add([engine] {
        // A window over a dimming layer that swallows touches, fading in.
        GameObject& window = engine->BeginObject(*engine->Scenes().ActiveScene(), "Popup",
                                                 std::make_unique<RectTransform>());
        // Sorted above the gallery's canvas, so raycasts test the window before it.
        window.AddComponent<Canvas>().SortingOrder = 10;
        auto& fade = window.AddComponent<CanvasGroup>();
        // Set before the window is finished, so it does not flash at full opacity before the fade
        // begins.
        fade.Alpha = 0.f;
        // Nothing on the dim or above it receives clicks, so a press there hits an object but
        // calls no handler, and the raycast does not go on to the canvas below.
        AddImage(Stretch(window, "Dim"), {}, {0.f, 0.f, 0.f, 0.6f});
        GameObject& box =
            Element(window, "Box", {0.f, 0.f}, {460.f, 240.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
        AddImage(box, Sprites::RoundedRect, {0.16f, 0.18f, 0.24f, 1.f});
        Label(box, "A popup\nThe dim behind it takes every touch.", {24.f, -20.f}, {412.f, 120.f},
              22.f, TextAnchor::UpperCenter);
        // Centred in the box: (460 - 150) / 2 = 155.
        Button& close = MakeButton(box, "Close", {155.f, -164.f}, {150.f, 52.f}, Accent);
        // A Ref to the window, so that a close after the window is gone does nothing. The
        // subscription itself is held by the window and goes with it.
        Ref<GameObject> self(window);
        window.AddComponent<Holder>().Click = close.OnClick.Add([engine, self] {
            if (self)
                engine->Destroy(*self);
        });
        // The window is assembled first and finished here. The UI walks pass over objects that are
        // not built, so it is neither drawn nor hit half made.
        engine->FinishBuild(window, nullptr);
        UiTweens::Fade(fade, 1.f, 0.3f);
    });

    // Sliders.
    GameObject& sliders = Panel(canvasObject, "Sliders", {336.f, -330.f}, {300.f, 200.f});
    Slider& music = MakeSlider(sliders, {16.f, -70.f}, 268.f, 0.75f);
    Slider& sfx = MakeSlider(sliders, {16.f, -140.f}, 268.f, 0.3f);
    // Starts empty because the LiveLabel below fills it in at its first update.
    Text& musicLabel =
        Label(sliders, "", {16.f, -44.f}, {268.f, 24.f}, 18.f, TextAnchor::MiddleLeft, Muted);
    Text& sfxLabel =
        Label(sliders, "", {16.f, -114.f}, {268.f, 24.f}, 18.f, TextAnchor::MiddleLeft, Muted);
    auto& sliderLabels = sliders.AddComponent<LiveLabel>();
    sliderLabels.Target = musicLabel;
    Ref<Slider> musicRef(music);
    // The slider's value is shown as a percentage: 0.75 becomes "Music 75%". If the slider is
    // gone, 0 is shown.
    sliderLabels.Read = [musicRef] {
        return Format("Music %.0f%%", musicRef ? musicRef->Value() * 100.0 : 0.0);
    };
    // A LiveLabel drives a single text, so the panel carries a second one for this slider.
    auto& sfxLabels = sliders.AddComponent<LiveLabel>();
    sfxLabels.Target = sfxLabel;
    Ref<Slider> sfxRef(sfx);
    sfxLabels.Read = [sfxRef] {
        return Format("SFX %.0f%%", sfxRef ? sfxRef->Value() * 100.0 : 0.0);
    };

    // A canvas group at half opacity, not interactable.
    GameObject& faded = Panel(canvasObject, "Canvas group 50%", {336.f, -546.f}, {300.f, 154.f});
    // The group is on the panel object itself, so its alpha multiplies into the panel's own
    // graphics as well as the button and slider inside.
    auto& groupLook = faded.AddComponent<CanvasGroup>();
    groupLook.Alpha = 0.5f;
    groupLook.Interactable = false;
    MakeButton(faded, "Inside a group", {16.f, -50.f}, {268.f, 44.f}, Accent);
    MakeSlider(faded, {16.f, -108.f}, 268.f, 0.5f);

    // Text.
    GameObject& text = Panel(canvasObject, "Text", {652.f, -330.f}, {300.f, 370.f});
    Label(text, "Left aligned", {16.f, -44.f}, {268.f, 28.f}, 19.f, TextAnchor::MiddleLeft);
    Label(text, "Centred", {16.f, -72.f}, {268.f, 28.f}, 19.f, TextAnchor::MiddleCenter);
    Label(text, "Right aligned", {16.f, -100.f}, {268.f, 28.f}, 19.f, TextAnchor::MiddleRight);
    Label(text, "Two lines\nby a line feed", {16.f, -132.f}, {268.f, 56.f}, 19.f,
          TextAnchor::MiddleCenter, {1.f, 0.85f, 0.4f, 1.f});
    Label(text,
          "A long description wraps at spaces to fit the width of its rectangle, like a skin's "
          "text.",
          {16.f, -192.f}, {268.f, 84.f}, 17.f, TextAnchor::UpperLeft, Muted);
    Label(text, "<color=#FF0000FF>Bob</color><color=#00FF00FF> joined</color>", {16.f, -282.f},
          {268.f, 30.f}, 22.f, TextAnchor::MiddleLeft);
    Label(text, "Size 34", {16.f, -318.f}, {268.f, 40.f}, 34.f, TextAnchor::MiddleLeft).Bold = true;

    // A vertical list, newest first, like the message feed.
    GameObject& list = Panel(canvasObject, "Vertical layout", {968.f, -330.f}, {292.f, 200.f});
    GameObject& rows = Element(list, "Rows", {12.f, -40.f}, {268.f, 150.f});
    auto& layout = rows.AddComponent<VerticalLayoutGroup>();
    // Three rows of 34 with two gaps of 6 take 114 of the 150 available; their tops lie 0, 40 and
    // 80 below the top of the list.
    layout.Spacing = 6.f;
    const char* messages[] = {"<color=#FFCC44FF>You</color> won the race",
                              "<color=#FF6666FF>Red</color> crashed",
                              "<color=#66CCFFFF>Blue</color> picked up XP"};
    for (const char* message : messages) {
        // The position is left empty because the layout group sets it. The group also sets the
        // width, as ControlChildWidth is on by default, so the height is the part of this size
        // that counts.
        GameObject& row = Element(rows, "Row", {}, {268.f, 34.f});
        AddImage(row, Sprites::RoundedRect, {1.f, 1.f, 1.f, 0.08f}).SliceScale = 0.3f;
        AddText(Stretch(row, "Text"), message, 18.f, TextAnchor::MiddleCenter);
    }

    // The on-screen joystick and what it reports.
    GameObject& stickPanel = Panel(canvasObject, "Joystick", {968.f, -546.f}, {292.f, 154.f});
    GameObject& stick =
        Element(stickPanel, "Joystick", {70.f, -90.f}, {100.f, 100.f}, {0.f, 1.f}, {0.5f, 0.5f});
    AddImage(stick, Sprites::Ring, {1.f, 1.f, 1.f, 0.5f});
    GameObject& knob = Element(stick, "Knob", {}, {46.f, 46.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(knob, Sprites::Circle, Accent, false);
    auto& joystick = stick.AddComponent<Joystick>();
    // The knob is a child of the stick and is handed over explicitly, so it has to exist before
    // this point.
    joystick.Knob = &RectOf(knob);
    joystick.Radius = 36.f;
    Text& axes =
        Label(stickPanel, "", {136.f, -60.f}, {150.f, 60.f}, 18.f, TextAnchor::MiddleLeft, Muted);
    auto& axesLabel = stickPanel.AddComponent<LiveLabel>();
    axesLabel.Target = axes;
    Ref<Joystick> stickRef(joystick);
    // The plus flag prints a sign for positive values too, so 0.5 reads "+0.50" and the text does
    // not shift when the stick changes sides.
    axesLabel.Read = [stickRef] {
        return stickRef ? Format("x %+.2f\ny %+.2f", stickRef->Horizontal(), stickRef->Vertical())
                        : std::string();
    };

    struct Caption {
        const char* Words;
        float X;
    };
    // The x values are world positions matching the second row: -8.4 is the parts car, -4.6 about
    // the middle of the four skins, 2.6 the ghost and 5.2 the blinking spark. Moving those sprites
    // means moving these too. The last one belongs to the star made below, which is a canvas
    // element and has no world position.
    const Caption captions[] = {{"parts, wheels turned", -8.4f}, {"skins by tint", -4.6f},
                                {"sorting order", -0.3f},        {"opacity; a hidden one", 2.6f},
                                {"blink tween", 5.2f},           {"scale tween (UI)", 7.9f}};
    for (const Caption& caption : captions) {
        GameObject& label = canvasObject.CreateChild<RectTransform>(caption.Words);
        RectOf(label).Place({0.f, 0.f}, {0.f, 0.f}, {0.5f, 1.f}, {}, {200.f, 26.f});
        AddText(label, caption.Words, 17.f, TextAnchor::UpperCenter, Muted);
        // Hangs the caption 0.85 below the row's centre, at 0.4 - 0.85 = -0.45.
        label.AddComponent<FollowWorld>().World = {caption.X, SecondRow - 0.85f, 0.f};
    }

    // A star that pulses with a looping scale tween.
    GameObject& star =
        Element(canvasObject, "Pulse", {1132.f, 485.f}, {56.f, 56.f}, {0.f, 0.f}, {0.5f, 0.5f});
    AddImage(star, Sprites::Star, {1.f, 0.85f, 0.25f, 1.f}, false);
    // Yoyo plays every second loop backwards, so the star grows for 0.8 seconds and shrinks for
    // 0.8, a pulse of 1.6 seconds without a jump. With its pivot in the middle it swells evenly on
    // all sides.
    UiTweens::Scale(star.GetTransform(), {1.3f, 1.3f, 1.f}, 0.8f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

}  // namespace

void WidgetGallery::Register(SceneManager& scenes) {
    // Hands over the function itself; nothing is built by registering.
    scenes.Register(SceneName, Build);
}

void WidgetGallery::Build(Scene& scene) {
    // The canvas half takes no objects from the world half, just the row constants and matching
    // positions.
    BuildWorld(scene);
    BuildCanvas(scene);
}

}  // namespace Platform
