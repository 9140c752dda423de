/*
 * Builds the match scene in code, in one pass that Fill drives: templates first, then the camera,
 * the arena, the race view, spawning, input and the HUD. The helpers keep no state of their own;
 * they hand objects along by reference, such as the camera into RaceView::Build and the arrow it
 * returns, which later receives the HUD panels. Spawning depends on what the container holds:
 * without a player state the local car is left out. The order of creation matters, because some
 * components have to start or update before others.
 */
#include "game/gameplay/GameScene.h"

#include "base/Log.h"
#include "game/gameplay/Arena.h"
#include "game/gameplay/ArrowsGamepadInput.h"
#include "game/gameplay/CarNamePlate.h"
#include "game/gameplay/CreatePlayerController.h"
#include "game/gameplay/EndRaceUIController.h"
#include "game/gameplay/InputButtonController.h"
#include "game/gameplay/InputButtonController2.h"
#include "game/gameplay/InputModel.h"
#include "game/gameplay/RaceView.h"
#include "game/gameplay/SpawnManager.h"
#include "game/gameplay/SpawnPoint.h"
#include "game/gameplay/StandaloneInput.h"
#include "game/gameplay/TouchControlsController.h"
#include "game/gameplay/hud/ConnectionQualityController.h"
#include "game/gameplay/hud/HudBuilder.h"
#include "game/gameplay/prefabs/CarTemplates.h"
#include "game/gameplay/prefabs/PickupTemplates.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/tools/DebugPanel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"

namespace Game::Scripts {

namespace {

using namespace Platform::UiBuilder;
using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using Platform::GameObject;
using Platform::Vec2;

constexpr Platform::Color ControlColour{1.f, 1.f, 1.f, 0.22f};
constexpr Platform::Color ControlMark{1.f, 1.f, 1.f, 0.75f};

// Makes the car and pickup templates known to Resources before the spawning objects are built.
// Without a StaticDataHolder in the container, the car templates get a null config.
void RegisterTemplates(Platform::DiContainer& container) {
    auto resources = container.Resolve<Platform::Resources>();
    std::shared_ptr<CoreEngine::Scripts::Configs::PlayerConfig> config;
    if (container.HasBinding<CoreEngine::Scripts::Configs::StaticDataHolder>())
        config = container.Resolve<CoreEngine::Scripts::Configs::StaticDataHolder>()
                     ->GetConfig<CoreEngine::Scripts::Configs::PlayerConfig>();
    CarTemplates::Register(*resources, config.get());
    PickupTemplates::Register(*resources);
}

Platform::Camera& BuildCamera(Platform::Scene& scene) {
    GameObject& object = scene.CreateObject("Main Camera");
    object.SetTag("MainCamera");
    // The distance of 2 belongs with the field of view: 2 * 2 * tan(159.39 / 2) = 4 * 5.5 = 22
    // world units at z = 0, so changing one alone changes the visible height.
    object.GetTransform().SetPosition({0.f, 0.f, -2.f});
    auto& camera = object.AddComponent<Platform::Camera>();
    camera.FieldOfView = GameScene::CameraFieldOfView;
    camera.Background = {0.07f, 0.08f, 0.1f, 1.f};
    return camera;
}

// A touch button: anchored at a screen corner, with an arrow turned to its direction.
void TouchButton(GameObject& panel, const char* name, int field, Vec2 position, Vec2 corner,
                 float arrowTurn) {
    // The position runs from the panel's corner to the same corner of the button, so negative
    // offsets lead inwards from the right edge. Left covers x 40 to 190 and Right starts at 210, a
    // gap of 20.
    GameObject& button = Element(panel, name, position, {150.f, 150.f}, corner, corner);
    AddImage(button, Platform::Sprites::Circle, ControlColour);
    GameObject& arrow = Element(button, "Arrow", {}, {70.f, 70.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    arrow.GetTransform().SetLocalRotation(arrowTurn);
    AddImage(arrow, Platform::Sprites::Arrow, ControlMark, false);
    button.AddComponent<InputButtonController>().I = field;
}

Platform::Joystick& Stick(GameObject& panel, const char* name, Vec2 position, Vec2 corner,
                          Platform::JoystickAxes axes) {
    // Anchored at a corner but placed by its centre: Steer at 170 with a size of 220 starts 170 -
    // 110 = 60 units from both edges.
    GameObject& stick = Element(panel, name, position, {220.f, 220.f}, corner, {0.5f, 0.5f});
    AddImage(stick, Platform::Sprites::Ring, ControlColour);
    GameObject& knob = Element(stick, "Knob", {}, {96.f, 96.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(knob, Platform::Sprites::Circle, ControlMark, false);
    auto& joystick = stick.AddComponent<Platform::Joystick>();
    joystick.Knob = &RectOf(knob);
    joystick.Radius = 80.f;
    joystick.Axes = axes;
    joystick.DeadZone = 0.1f;
    return joystick;
}

void BuildSpawning(Platform::Scene& scene) {
    GameObject& points = scene.CreateObject("SpawnPoints");
    GameObject& managerObject = scene.CreateObject("SpawnManager");
    auto& manager = managerObject.AddComponent<SpawnManager>();
    manager.Prefabs = PickupTemplates::Paths();
    // The order of these places is the order of manager.Points, which MatchSetup::SpawnPoint
    // indexes, so reordering them moves the car of a run with a fixed spawn point.
    for (Vec2 place : Arena::SpawnPlaces()) {
        GameObject& point = points.CreateChild("SpawnPoint");
        point.GetTransform().SetLocalPosition({place.x, place.y, 0.f});
        manager.Points.emplace_back(point.AddComponent<SpawnPoint>());
    }
    // Opened straight from --scene there is no player yet, and so no car: the arena alone.
    if (!scene.Container()->HasBinding<PlayerGamestate>()) {
        Platform::Log::Info("GameScene: no player state, the arena is shown without a car");
        return;
    }
    // Made after the manager, so that it starts after the master client's first pickups.
    scene.CreateObject("CreatePlayer").AddComponent<CreatePlayerController>();
}

void BuildInput(Platform::Scene& scene) {
    GameObject& canvas = CreateCanvas(scene, "Controls", 10);
    GameObject& buttons = Stretch(canvas, "TouchButtons");
    // The number is the InputModel field, 1 Up to 4 Right, and the last argument turns the
    // up-pointing arrow counter-clockwise in degrees, so 90 points left.
    TouchButton(buttons, "Left", 3, {40.f, 40.f}, {0.f, 0.f}, 90.f);
    TouchButton(buttons, "Right", 4, {210.f, 40.f}, {0.f, 0.f}, -90.f);
    TouchButton(buttons, "Down", 2, {-40.f, 40.f}, {1.f, 0.f}, 180.f);
    TouchButton(buttons, "Up", 1, {-40.f, 210.f}, {1.f, 0.f}, 0.f);

    GameObject& sticks = Stretch(canvas, "Joysticks");
    // Sits on the panel, not on the Input object below, because its Update zeroes all four fields
    // every frame: it has to stop with the panel or it would wipe what the keys write.
    auto& joysticks = sticks.AddComponent<InputButtonController2>();
    joysticks._joystickX =
        Stick(sticks, "Steer", {170.f, 170.f}, {0.f, 0.f}, Platform::JoystickAxes::HorizontalOnly);
    joysticks._joystickY =
        Stick(sticks, "Pedal", {-170.f, 170.f}, {1.f, 0.f}, Platform::JoystickAxes::VerticalOnly);

    // The switch first: it hides the joysticks before a key press of the same frame is written.
    GameObject& input = scene.CreateObject("Input");
    auto& touch = input.AddComponent<TouchControlsController>();
    touch.ButtonsPanel = buttons;
    touch.JoysticksPanel = sticks;
    input.AddComponent<StandaloneInput>();
    input.AddComponent<ArrowsGamepadInput>();
}

}  // namespace

void GameScene::Fill(Platform::Scene& scene) {
    Platform::DiContainer* container = scene.Container();
    BUMPER_ASSERT(container, "the game scene is filled after its container is installed");
    RegisterTemplates(*container);
    // Seen from above: nothing falls.
    Platform::PhysicsWorld::Of(scene).SetGravity(Platform::PhysicsWorld::NoGravity);
    // A car wrecked when the last match ended must not start this one with blocked pedals.
    InputModel::Block = false;

    Platform::Camera& camera = BuildCamera(scene);
    Arena::Build(scene);
    // The arrow is made before the HUD exists, so the reference is kept until its KeepOut list can
    // be filled below.
    EndRaceUIController& arrow = RaceView::Build(scene, camera);
    BuildSpawning(scene);
    BuildInput(scene);
    CreateCanvas(scene, "NamePlates", 0).AddComponent<NamePlateLayer>();
    scene.CreateObject("ConnectionQuality").AddComponent<ConnectionQualityController>();
    // Each panel returned here becomes an area that the arrow avoids with 40 canvas units of
    // clearance; a HUD panel that Panels leaves out could be overlapped.
    for (Platform::RectTransform* panel : HudBuilder::Panels(HudBuilder::Build(scene)))
        arrow.KeepOut.push_back(*panel);
    CoreEngine::Scripts::DebugCore::DebugPanel::AddToArena(scene);
}

}  // namespace Game::Scripts
