/*
 * Assembles the match's HUD on one canvas: a player bar at the top centre, a radar at the right
 * and a message feed at the bottom. Build adds a panel only when the scene's container has the
 * bindings tested for it, so some scenes get fewer panels or an empty canvas. The bar and radar
 * builders lay out pictures and pass the changing parts to a controller component; the feed starts
 * empty and is filled by its chat component. Panels finds the finished radar and bar again by
 * name.
 */
#include "game/gameplay/hud/HudBuilder.h"

#include "game/gameplay/hud/GamePlayerTopBarController.h"
#include "game/gameplay/hud/GameplayChatEventsController.h"
#include "game/gameplay/hud/GameplayChatManager.h"
#include "game/gameplay/hud/RadarManager.h"
#include "game/gameplay/hud/RadarModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/ui/Vocabulary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace Game::Scripts {

namespace {

using namespace Platform::UiBuilder;
using Platform::Color;
using Platform::GameObject;
using Platform::Vec2;

constexpr Color Ground{0.05f, 0.07f, 0.1f, 0.78f};
constexpr Color Track{1.f, 1.f, 1.f, 0.12f};
constexpr Color LifeFill{0.9f, 0.27f, 0.25f, 1.f};
constexpr Color XpFill{1.f, 0.78f, 0.2f, 1.f};
constexpr Color RangeTone{0.55f, 0.8f, 1.f, 0.08f};
constexpr Color Fainter{1.f, 1.f, 1.f, 0.1f};

// By default a picture hangs from its parent's top-left corner, so a negative y moves it down. The
// radar passes the centre as both anchor and pivot instead.
Platform::Image& Picture(GameObject& parent, const char* name, const Platform::Sprite& sprite,
                         Color colour, Vec2 position, Vec2 size, Vec2 anchor = {0.f, 1.f},
                         Vec2 pivot = {0.f, 1.f}) {
    return AddImage(Element(parent, name, position, size, anchor, pivot), sprite, colour, false);
}

// A bar that only shows a value: a dark track and a fill from the left, no handle.
Platform::Slider& Bar(GameObject& parent, const char* name, Vec2 position, Vec2 size, Color fill) {
    GameObject& bar = Element(parent, name, position, size);
    AddImage(bar, Platform::Sprites::RoundedRect, Track, false).SliceScale = 0.2f;
    GameObject& fillObject = Stretch(bar, "Fill");
    AddImage(fillObject, Platform::Sprites::RoundedRect, fill, false).SliceScale = 0.2f;
    auto& slider = bar.AddComponent<Platform::Slider>();
    slider.Interactable = false;
    // The slider works on a rectangle of its own, so the fill is a child object and the track
    // behind it keeps its full width.
    slider.FillRect = &RectOf(fillObject);
    return slider;
}

// Positions are set by hand: the bars start at 118 and are 326 wide, so they end at 444 and leave
// 16 of the panel's 460 units free.
void BuildPlayerBar(GameObject& canvas) {
    GameObject& panel =
        Element(canvas, "PlayerBar", {0.f, -14.f}, {460.f, 76.f}, {0.5f, 1.f}, {0.5f, 1.f});
    AddImage(panel, Platform::Sprites::RoundedRect, Ground, false).SliceScale = 0.5f;
    auto& bar =
        panel.AddComponent<CoreEngine::Scripts::Modules::Player::GamePlayerTopBarController>();

    Picture(panel, "LevelBadge", Platform::Sprites::Circle, Accent, {10.f, -8.f}, {60.f, 60.f});
    // The badge's own position and size, so the number sits in the middle of the disc. The "0"
    // stays if there is no level table.
    bar.Level =
        Label(panel, "0", {10.f, -8.f}, {60.f, 60.f}, 28.f, Platform::TextAnchor::MiddleCenter);
    bar.Level->Bold = true;
    bar.Level->RichText = false;

    Picture(panel, "LifeIcon", {"icon_health"}, Color::White(), {82.f, -9.f}, {28.f, 28.f});
    bar.Life = Bar(panel, "Life", {118.f, -11.f}, {326.f, 24.f}, LifeFill);
    // Made after the bar and with the same rectangle, so that the figures lie over the fill.
    bar.LifeText =
        Label(panel, "", {118.f, -11.f}, {326.f, 24.f}, 18.f, Platform::TextAnchor::MiddleCenter);
    bar.LifeText->Bold = true;
    bar.LifeText->RichText = false;

    Picture(panel, "XpIcon", Platform::Sprites::Star, XpFill, {84.f, -44.f}, {24.f, 24.f});
    bar.Xp = Bar(panel, "Xp", {118.f, -48.f}, {326.f, 16.f}, XpFill);
}

void BuildRadar(GameObject& canvas) {
    const float radius = HudBuilder::RadarMaxDistance;
    // Leaves 12 units on each side of the outer disc: a radius of 100 would give a side of 224
    // around a disc 200 wide.
    const float side = 2.f * radius + 24.f;
    // Under the top-right corner, which the connection indicator keeps.
    GameObject& radar =
        Element(canvas, "Radar", {-16.f, -68.f}, {side, side}, {1.f, 1.f}, {1.f, 1.f});
    AddImage(radar, Platform::Sprites::RoundedRect, Ground, false).SliceScale = 0.6f;
    const Vec2 centre{0.5f, 0.5f};
    // Discs rather than rings: their edges stay thin at any size.
    Picture(radar, "Range", Platform::Sprites::Circle, RangeTone, {}, {2.f * radius, 2.f * radius},
            centre, centre);
    // A size is a diameter, so passing the radius makes a disc that reaches half the range.
    Picture(radar, "HalfRange", Platform::Sprites::Circle, RangeTone, {}, {radius, radius}, centre,
            centre);
    Picture(radar, "Across", Platform::Sprites::Square, Fainter, {}, {2.f * radius, 2.f}, centre,
            centre);
    Picture(radar, "Along", Platform::Sprites::Square, Fainter, {}, {2.f, 2.f * radius}, centre,
            centre);
    // Comes after the discs and lines so that the markers are drawn over them.
    GameObject& markers = Stretch(radar, "Markers");
    auto& manager = radar.AddComponent<CoreEngine::Scripts::Radar::RadarManager>();
    manager.Scale = HudBuilder::RadarScale;
    // The same radius sizes the outer disc, so its edge shows the manager's distance limit; change
    // both together.
    manager.MaxDistance = radius;
    manager.Panel = &RectOf(markers);
}

void BuildFeed(GameObject& canvas) {
    // At the bottom centre, between the touch controls and under the race's banners.
    GameObject& feed =
        Element(canvas, "Feed", {0.f, 16.f}, {520.f, 224.f}, {0.5f, 0.f}, {0.5f, 0.f});
    // The layout places the messages, so the chat manager only has to order them. Default messages
    // are 34 high with 6 between: five take 194 of the 224 units, six would need 234.
    auto& layout = feed.AddComponent<Platform::VerticalLayoutGroup>();
    layout.Spacing = 6.f;
    auto& chat = feed.AddComponent<CoreEngine::Scripts::GameplayChat::GameplayChatManager>();
    // The events controller posts through this reference; with none set it drops its messages.
    feed.AddComponent<CoreEngine::Scripts::GameplayChat::GameplayChatEventsController>().Chat =
        chat;
}

}  // namespace

GameObject& HudBuilder::Build(Platform::Scene& scene) {
    GameObject& canvas = CreateCanvas(scene, "Hud", SortingOrder);
    // A scene may have no container; each test below then fails and the canvas stays empty.
    Platform::DiContainer* container = scene.Container();
    if (container && container->HasBinding<CoreEngine::Scripts::Radar::RadarModel>())
        BuildRadar(canvas);
    using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
    // The bar's Inject resolves these three without asking whether they are bound, so all of them
    // are checked before the component is added.
    if (container && container->HasBinding<PlayerGamestate>() &&
        container->HasBinding<CoreEngine::Scripts::Configs::DataHolder>() &&
        container->HasBinding<CoreEngine::Scripts::Configs::StaticDataHolder>())
        BuildPlayerBar(canvas);
    if (container && container->HasBinding<CoreEngine::Scripts::Modules::Vocabulary::Vocabulary>())
        BuildFeed(canvas);
    return canvas;
}

// The names must match those given in BuildRadar and BuildPlayerBar. A panel that was not built is
// not found, and the cast of null leaves it out, so the result holds none, one or two entries, the
// radar first. The pointers do not own the panels and must not outlive the HUD.
std::vector<Platform::RectTransform*> HudBuilder::Panels(GameObject& hud) {
    std::vector<Platform::RectTransform*> panels;
    for (const char* name : {"Radar", "PlayerBar"})
        if (auto* rect = dynamic_cast<Platform::RectTransform*>(hud.GetTransform().Find(name)))
            panels.push_back(rect);
    return panels;
}

}  // namespace Game::Scripts
