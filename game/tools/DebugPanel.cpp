/*
 * Builds the debug tools into a scene: a canvas with a toggle button and a hidden panel and, for
 * the arena, a grid and marks at the spawn places. Build makes the widgets, adds the controller
 * components that give them their behaviour and links the two by references. Button links are set
 * right after AddComponent because the controllers look at them in Construct, where an empty one
 * means that no click handler is added. The component behind the popup test button is implemented
 * here too.
 */
#include "game/tools/DebugPanel.h"

#include <cmath>
#include <string>

#include "game/gameplay/Arena.h"
#include "game/tools/AdminDataHolder.h"
#include "game/tools/AdminUploadConfig.h"
#include "game/tools/DebugAddCurrencyController.h"
#include "game/tools/DebugGodModeController.h"
#include "game/tools/DebugOnOffButtonController.h"
#include "game/tools/DebugRemoveOnProduction.h"
#include "game/tools/TestPopups.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::DebugCore {

using namespace Platform::UiBuilder;
using Platform::GameObject;
using Platform::Vec2;

namespace {

constexpr Platform::Color DebugColour{0.85f, 0.35f, 0.2f, 1.f};
constexpr Platform::Color PanelGround{0.09f, 0.11f, 0.16f, 1.f};
constexpr Platform::Color GridColour{0.3f, 1.f, 0.4f, 0.35f};
constexpr float GridStep = 10.f;  // world units

// Takes the full size of the sprite, so the same helper draws the thin grid lines and the square
// spawn marks.
void Line(GameObject& parent, const std::string& name, Platform::Vec3 at, Vec2 size) {
    GameObject& line = parent.CreateChild(name);
    line.GetTransform().SetLocalPosition(at);
    auto& sprite = line.AddComponent<Platform::SpriteRenderer>();
    sprite.Sprite = Platform::Sprites::Square;
    sprite.Size = size;
    sprite.Color = GridColour;
    sprite.SortingOrder = 5;
}

}  // namespace

void DebugPanel::AddToMenu(Platform::Scene& scene) {
    if (Enabled)
        Build(scene);
}

// The marks do not depend on Enabled; they carry DebugRemoveOnProduction instead.
void DebugPanel::AddToArena(Platform::Scene& scene) {
    BuildDeveloperMarks(scene);
    if (Enabled)
        Build(scene);
}

GameObject& DebugPanel::Build(Platform::Scene& scene) {
    GameObject& canvas = CreateCanvas(scene, "DebugPanel", CanvasOrder);
    Platform::Button& toggle =
        MakeButton(canvas, "Debug", {8.f, -300.f}, {110.f, 44.f}, DebugColour);
    toggle.GetGameObject().SetName("DebugToggle");

    // Leaves a gap of 8 to the right of the toggle button: 8 + 110 + 8 = 126.
    GameObject& view = Panel(canvas, "Debug", {126.f, -170.f}, {300.f, 330.f});
    view.SetName("DebugView");
    // Opaque: the scene's own widgets stay under it, unread.
    if (auto* ground = view.GetComponent<Platform::Image>())
        ground->Color = PanelGround;
    // Sits on the canvas rather than on the view, because the view is what it switches off.
    auto& onOff = canvas.AddComponent<DebugOnOffButtonController>();
    onOff.Button = toggle;
    onOff.View = view;

    // Shows the mode as an earlier scene left it, so that opening the panel keeps it.
    Platform::Toggle& god =
        MakeToggle(view, "God mode", {20.f, -60.f}, DebugGodModeController::IsGodMode, nullptr);
    god.GetGameObject().SetName("GodMode");
    view.AddComponent<DebugGodModeController>()._toggle = god;

    // The button rows are 54 apart, 44 for the button and 10 for the gap: -110, -164, -218, -272.
    // The last one ends at -316 in a panel 330 high, so another row needs a taller panel.
    Platform::Button& upload =
        MakeButton(view, "Upload config", {20.f, -110.f}, {260.f, 44.f}, Accent);
    upload.GetGameObject().SetName("AdminUpload");
    auto& uploader = upload.GetGameObject().AddComponent<AdminPanel::AdminUploadConfig>();
    upload.GetGameObject().AddComponent<AdminPanel::AdminDataHolder>().AdminUploadConfig = uploader;

    Platform::Button& popups =
        MakeButton(view, "Test popups", {20.f, -164.f}, {260.f, 44.f}, Accent);
    popups.GetGameObject().SetName("TestPopups");
    popups.GetGameObject().AddComponent<TestPopupsButton>().Button = popups;

    Platform::Button& coins =
        MakeButton(view, "+1000 coins", {20.f, -218.f}, {260.f, 44.f}, Accent);
    coins.GetGameObject().SetName("CoinsDebug");
    Platform::Button& gold = MakeButton(view, "+100 gold", {20.f, -272.f}, {260.f, 44.f}, Accent);
    gold.GetGameObject().SetName("GoldDebug");
    auto& currency = view.AddComponent<DebugAddCurrencyController>();
    currency.CoinsDebug = coins;
    currency.GoldDebug = gold;

    // The panel starts closed; the first click on the toggle button finds ActiveSelf false and
    // opens it.
    view.SetActive(false);
    return canvas;
}

void DebugPanel::BuildDeveloperMarks(Platform::Scene& scene) {
    using Game::Scripts::Arena;
    GameObject& grid = scene.CreateObject("DeveloperGrid");
    // The 0.01 lets the last line through when repeated float additions land slightly past the
    // edge. With a width of 100, for example, x runs from -50 to 50 and gives 11 lines. Rounding
    // before the cast keeps a value such as 9.9999 from being named 9.
    for (float x = -Arena::Width / 2.f; x <= Arena::Width / 2.f + 0.01f; x += GridStep)
        Line(grid, "x=" + std::to_string(static_cast<int>(std::lround(x))), {x, 0.f, 0.f},
             {0.08f, Arena::Height});
    for (float y = -Arena::Height / 2.f; y <= Arena::Height / 2.f + 0.01f; y += GridStep)
        Line(grid, "y=" + std::to_string(static_cast<int>(std::lround(y))), {0.f, y, 0.f},
             {Arena::Width, 0.08f});
    grid.AddComponent<DebugRemoveOnProduction>();

    GameObject& labels = scene.CreateObject("SpawnPointLabels");
    int index = 0;
    // The numbers in the names start at 0 and follow the order of SpawnPlaces.
    for (Vec2 place : Arena::SpawnPlaces())
        Line(labels, "SpawnPoint " + std::to_string(index++), {place.x, place.y, 0.f},
             {0.6f, 0.6f});
    labels.AddComponent<DebugRemoveOnProduction>();
}

void TestPopupsButton::Construct() {
    if (!Button)
        return;
    _onClick = Button->OnClick.Add([this] {
        // The run from the previous click is destroyed first, so repeated clicks do not pile up
        // runner objects.
        if (_last)
            GetEngine().Destroy(*_last);
        GameObject& runner = GetGameObject().GetScene().CreateObject("TestPopupsRun");
        runner.AddComponent<TestPopups>();
        _last = runner;
    });
}

void TestPopupsButton::OnDestroy() {
    _onClick.Reset();
}

}  // namespace CoreEngine::Scripts::DebugCore
