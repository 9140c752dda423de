/*
 * Builds the race's objects in code and joins them by references, in two parts: the end point in
 * the world and a canvas over it. The end point comes first because the arrow's controller needs a
 * reference to it, along with the camera, the arrow's rect and the distance label. The three
 * banners are handed to the messages controller and the back button to the leave controller. The
 * button's rect also goes into the arrow controller's KeepOut list, which stays open to more
 * entries through the returned reference.
 */
#include "game/gameplay/RaceView.h"

#include "game/gameplay/BackToMenu.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/gameplay/EndRaceUIController.h"
#include "game/gameplay/GameMessageAnimation.h"
#include "game/gameplay/GameMessagesController.h"
#include "game/gameplay/LeaveRaceController.h"
#include "game/gameplay/hud/AddToRadarController.h"
#include "game/ui/LocalizationTextController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace Game::Scripts {

namespace {

using namespace Platform::UiBuilder;
using Platform::GameObject;
using Platform::Vec2;

constexpr int EndPointOrder = 3;  // on the floor, under pickups and cars
constexpr Platform::Color FinishColour{0.36f, 1.f, 0.55f, 1.f};

// Adds one square child sprite of the end point. All of them share EndPointOrder, so their order
// among themselves is not set here.
void Sprite(GameObject& parent, const char* name, const char* sprite, float size,
            Platform::Color colour) {
    GameObject& child = parent.CreateChild(name);
    auto& renderer = child.AddComponent<Platform::SpriteRenderer>();
    renderer.Sprite = {sprite};
    renderer.Size = {size, size};
    renderer.Color = colour;
    renderer.SortingOrder = EndPointOrder;
}

CircleEndRaceController& BuildEndPoint(Platform::Scene& scene) {
    GameObject& point = scene.CreateObject("EndPoint");
    point.GetTransform().SetPosition({RaceView::StartX, RaceView::StartY, 0.f});
    Platform::CircleCollider2DDef zone;
    zone.Radius = RaceView::Radius;
    // A trigger reports the cars that enter without blocking them, so they can drive into the
    // zone.
    zone.IsTrigger = true;
    point.AddComponent<Platform::CircleCollider2D>(zone);
    // The collider takes a radius but the sprites take a full width, hence the doubling. With a
    // radius of 3.2, d is 6.4: the zone and ring match the trigger exactly, the glow spreads to
    // 10.24 and the flag is 2.88 wide.
    const float d = RaceView::Radius * 2.f;
    Sprite(point, "Glow", "Circle", d * 1.6f, FinishColour.WithAlpha(0.12f));
    Sprite(point, "Zone", "Circle", d, FinishColour.WithAlpha(0.28f));
    Sprite(point, "Ring", "Ring", d, FinishColour);
    Sprite(point, "Flag", "Star", d * 0.45f, {1.f, 1.f, 1.f, 0.95f});
    // The true argument is forceShow, which keeps the end point on the radar at any distance. Size
    // has to be set before the component's Construct runs, since that is where the marker is
    // dressed with it.
    CoreEngine::Scripts::Radar::AddToRadarController::AddTo(point, FinishColour, true,
                                                            Platform::Sprites::Star)
        .Size = {20.f, 20.f};
    return point.AddComponent<CircleEndRaceController>();
}

// Makes one message panel with a label in it and returns its animation, which the caller stores.
// The ids string is a localization key, not text to show, and y is the panel's offset on the
// canvas, negative being downwards.
GameMessageAnimation& Banner(GameObject& canvas, const char* name, const char* ids,
                             Platform::Color colour, float y) {
    GameObject& banner = Element(canvas, name, {0.f, y}, {620.f, 96.f}, {0.5f, 1.f}, {0.5f, 1.f});
    AddImage(banner, Platform::Sprites::RoundedRect, colour, false).SliceScale = 0.5f;
    // The label starts empty because its wording is chosen by the IDS key given to the
    // localization component below.
    Platform::Text& label =
        AddText(Stretch(banner, "Label"), "", 44.f, Platform::TextAnchor::MiddleCenter);
    label.Bold = true;
    label.RichText = false;
    label.GetGameObject()
        .AddComponent<CoreEngine::Scripts::HelperControllers::LocalizationTextController>()
        .IDS = ids;
    auto& animation = banner.AddComponent<GameMessageAnimation>();
    // The animation works on this label, so the label has to exist before the link is made.
    animation.Label = label;
    return animation;
}

}  // namespace

EndRaceUIController& RaceView::Build(Platform::Scene& scene, Platform::Camera& camera) {
    CircleEndRaceController& endPoint = BuildEndPoint(scene);

    GameObject& canvas = CreateCanvas(scene, "RaceUI", 20);
    GameObject& arrow = Element(canvas, "EndArrow", {}, {64.f, 64.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(arrow, Platform::Sprites::Arrow, FinishColour, false);
    // The label starts LabelGap below the canvas centre, where the arrow starts.
    Platform::Text& distance =
        Label(canvas, "", {0.f, -EndRaceUIController::LabelGap}, {200.f, 34.f}, 26.f,
              Platform::TextAnchor::MiddleCenter, FinishColour);
    distance.RichText = false;
    distance.Bold = true;
    // Anchors and pivot are moved to the centre to match the arrow's, so that positions of the
    // label and the arrow are measured from the same point.
    RectOf(distance.GetGameObject()).SetAnchorMin({0.5f, 0.5f});
    RectOf(distance.GetGameObject()).SetAnchorMax({0.5f, 0.5f});
    RectOf(distance.GetGameObject()).SetPivot({0.5f, 0.5f});
    auto& ui = canvas.AddComponent<EndRaceUIController>();
    ui.X = RectOf(arrow);
    ui.Distance = distance;
    ui.endPoint = endPoint;
    ui._camera = camera;

    auto& messages = canvas.AddComponent<GameMessagesController>();
    // The banners are 96 high and their offsets lie 110 apart (-150, -260, -370), which leaves a
    // gap of 14, so several can show at once without overlapping. Keep that spacing when changing
    // the height in Banner.
    messages.win = Banner(canvas, "Win", "IDS_WIN_TITLE", {0.16f, 0.62f, 0.3f, 0.92f}, -150.f);
    messages.lose = Banner(canvas, "Lose", "IDS_LOSE_TITLE", {0.7f, 0.2f, 0.2f, 0.92f}, -260.f);
    messages.levelUp =
        Banner(canvas, "LevelUp", "IDS_LEVEL_UP_TITLE", {0.85f, 0.62f, 0.12f, 0.94f}, -370.f);

    Platform::Button& back =
        MakeButton(canvas, "Back", {24.f, -24.f}, {150.f, 60.f}, {0.12f, 0.14f, 0.2f, 0.85f});
    // BackToMenu sits on the button's own object, while LeaveRaceController sits on the canvas and
    // reaches it through Back.
    auto& toMenu = back.GetGameObject().AddComponent<BackToMenu>();
    auto& leave = canvas.AddComponent<LeaveRaceController>();
    leave.Back = toMenu;
    ui.KeepOut.push_back(RectOf(back.GetGameObject()));
    return ui;
}

}  // namespace Game::Scripts
