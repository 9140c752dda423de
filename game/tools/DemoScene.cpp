/*
 * Builds a practice scene without a network: a camera, the arena, three cars, input components, a
 * hint and name plates. Register leaves a callback with the scene manager; on loading, it installs
 * a container under the root by way of InstallBindings and then runs Fill, which resolves what it
 * needs from that container. Inside Fill the templates are registered before the cars are loaded
 * from them, and the cars exist before the demo component that switches between them.
 */
#include "game/tools/DemoScene.h"

#include "base/Log.h"
#include "game/gameplay/Arena.h"
#include "game/gameplay/ArrowsGamepadInput.h"
#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CarNamePlate.h"
#include "game/gameplay/GameScene.h"
#include "game/gameplay/InputModel.h"
#include "game/gameplay/StandaloneInput.h"
#include "game/gameplay/prefabs/CarTemplates.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/tools/DebugPanel.h"
#include "game/tools/demo.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneContext.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/NetworkView.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::DebugCore {

namespace {

using namespace Platform::UiBuilder;
using Modules::BasePlayerGamestate::PlayerGamestate;
using Platform::GameObject;

// Of the spawn places (rows of eight): the third row, from its fourth place on.
constexpr std::size_t FirstPlace = 19;

// Gives null when no StaticDataHolder is bound; Fill hands that null on to CarTemplates::Register.
std::shared_ptr<Configs::PlayerConfig> PlayerConfigOf(Platform::DiContainer& container) {
    if (!container.HasBinding<Configs::StaticDataHolder>())
        return nullptr;
    return container.Resolve<Configs::StaticDataHolder>()->GetConfig<Configs::PlayerConfig>();
}

}  // namespace

void DemoScene::Register(Platform::SceneManager& scenes,
                         const std::shared_ptr<Platform::DiContainer>& root) {
    // The callback stays with the scene manager, so a captured shared_ptr would keep the root
    // container alive for as long as the registration lasts.
    std::weak_ptr<Platform::DiContainer> weakRoot = root;
    scenes.Register(SceneName, [weakRoot](Platform::Scene& scene) {
        auto parent = weakRoot.lock();
        BUMPER_ASSERT(parent, "the demo scene was loaded after the root container ended");
        Platform::SceneContext::Install(scene, *parent, &DemoScene::InstallBindings);
        Fill(scene);
    });
}

void DemoScene::InstallBindings(Platform::DiContainer& container) {
    container.BindInterfacesAndSelfTo<Game::Scripts::ServerCallbackService>().AsSingle();
    // Opened without a signed-in player: a fresh state, every attribute at its first level.
    if (!container.HasBinding<PlayerGamestate>())
        container.Bind<PlayerGamestate>().FromInstance(std::make_shared<PlayerGamestate>());
}

void DemoScene::Fill(Platform::Scene& scene) {
    Platform::DiContainer* container = scene.Container();
    BUMPER_ASSERT(container, "the demo scene is filled after its container is installed");
    auto resources = container->Resolve<Platform::Resources>();
    const auto config = PlayerConfigOf(*container);
    // The local shared_ptr keeps the config alive while Register works with the raw pointer.
    Game::Scripts::CarTemplates::Register(*resources, config.get());
    Game::Scripts::InputModel::Reset();

    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetPosition({0.f, 0.f, -2.f});
    auto& camera = cameraObject.AddComponent<Platform::Camera>();
    camera.FieldOfView = Game::Scripts::GameScene::CameraFieldOfView;
    camera.Background = {0.07f, 0.08f, 0.1f, 1.f};

    Game::Scripts::Arena::Build(scene);
    const auto places = Game::Scripts::Arena::SpawnPlaces();
    // FirstPlace is 19: counted from 0 in rows of eight, the third row is 16 to 23 and its fourth
    // place is 19, so the cars take 19, 20 and 21. SpawnPlaces must therefore give at least 22
    // places.
    for (int i = 0; i < CarCount; ++i) {
        const std::string path = Game::Scripts::CarTemplates::CarPath(i);
        auto build = resources->LoadTemplate(path);
        BUMPER_ASSERT(build.Ok(), "the car templates were registered above");
        // Side by side in the middle of the field, so that a switch shows at once.
        const Platform::Vec2 at = places[FirstPlace + static_cast<std::size_t>(i)];
        // The template's builder is captured by value and runs first; position and network view
        // are then applied to the root it has filled.
        GameObject& car = container->Instantiate(
            [make = build.Value(), at](GameObject& root) {
                make(root);
                root.GetTransform().SetPosition({at.x, at.y, 0.f});
                // GetOrAddComponent serves templates with and without a NetworkView; SetLocal
                // makes the car count as this client's although there is no room.
                root.GetOrAddComponent<Platform::Rooms::NetworkView>().SetLocal();
            },
            "Car" + std::to_string(i));
        // The first car drives until E or Q hands the control over.
        if (i > 0)
            if (auto* behavior = car.GetComponent<CarBehavior>())
                behavior->SetEnabled(false);
    }

    GameObject& input = scene.CreateObject("Input");
    input.AddComponent<Game::Scripts::StandaloneInput>();
    input.AddComponent<Game::Scripts::ArrowsGamepadInput>();
    // Its index starts at 0, which has to match the one car left enabled above.
    input.AddComponent<demo>();

    GameObject& hud = CreateCanvas(scene, "DemoHud", 10);
    AddImage(Element(hud, "HintGround", {10.f, -10.f}, {760.f, 48.f}),
             Platform::Sprites::RoundedRect, PanelColour, false);
    Label(hud, "Practice: W A S D or arrows drive, E next car, Q previous car", {24.f, -16.f},
          {900.f, 36.f}, 24.f, Platform::TextAnchor::MiddleLeft, Muted);
    // Order 0 keeps the name plates under the hint at 10 and the debug panel at 90.
    CreateCanvas(scene, "NamePlates", 0).AddComponent<Game::Scripts::NamePlateLayer>();
    DebugPanel::AddToArena(scene);
    Platform::Log::Info("DemoScene: three cars, no network");
}

}  // namespace CoreEngine::Scripts::DebugCore
