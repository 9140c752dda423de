/*
 * Registers a builder for each application scene; a builder runs when its scene is loaded, not at
 * registration. Each one installs a container under the root first and then creates the objects
 * that depend on it. The menu, connect and reconnect scenes share one helper that calls the
 * module's fill function or falls back to a bare title, while the loading, fade and match scenes
 * are put together here. The names must match those the states ask for, such as "MainScene" from
 * MenuState.
 */
#include "game/app/scenes/ApplicationScenes.h"

#include "game/app/ads/ShowAdsController.h"
#include "game/app/installers/GameInstaller.h"
#include "game/app/loading/LoadingProgressController.h"
#include "game/app/scenes/BetweenSceneController.h"
#include "game/player/configs/DataHolder.h"
#include "game/rooms/GameInitActionsController.h"
#include "game/rooms/GamePhotonCallbackController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneContext.h"
#include "platform/rooms/NetworkScene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::Managers {

using namespace Platform::UiBuilder;
using Platform::Color;
using Platform::TextAnchor;
using Platform::Vec2;

namespace {

// A full-screen backdrop with the scene's title; what the scene's module adds goes on top.
Platform::GameObject& TitledCanvas(Platform::Scene& scene, const std::string& title,
                                   float titleY = 80.f) {
    Platform::GameObject& canvas = CreateCanvas(scene, "Canvas");
    AddImage(Stretch(canvas, "Backdrop"), Platform::Sprites::Square, BackdropColour, false);
    // titleY is a positive distance that is negated here: the default 80 places the label at y =
    // -80, and 300 at y = -300.
    Label(canvas, title, {0.f, -titleY}, {1280.f, 90.f}, 56.f, TextAnchor::MiddleCenter,
          TitleColour)
        .Bold = true;
    return canvas;
}

// Either the module's content or the title is built, not both: a fill function has to create its
// own canvas.
void TitledScene(Platform::Scene& scene, Platform::DiContainer& root, const std::string& title,
                 const std::function<void(Platform::Scene&)>& fill,
                 const Platform::SceneContext::Installer& install = {}) {
    // Before any object is created, since the components added later take their dependencies from
    // this container.
    Platform::SceneContext::Install(scene, root, install);
    if (fill) {
        fill(scene);
        return;
    }
    TitledCanvas(scene, title, 300.f);
}

}  // namespace

void ApplicationScenes::Register(Platform::Engine& engine,
                                 std::shared_ptr<Platform::DiContainer> root, Def def) {
    Platform::SceneManager& scenes = engine.Scenes();
    // Scenes keep the root alive only as long as the engine keeps their builders.
    std::weak_ptr<Platform::DiContainer> weakRoot = root;
    // Looks the root up anew at every load. The lock ends when this lambda returns, so the
    // reference is good only while another owner keeps the container alive during the build.
    auto rootOf = [weakRoot]() -> Platform::DiContainer& {
        auto locked = weakRoot.lock();
        BUMPER_ASSERT(locked, "a scene was loaded after the root container ended");
        return *locked;
    };
    // The builders hold their own copies of the functions in def, because they run long after
    // Register has returned and def is gone.
    scenes.Register("Loading", [rootOf, actions = def.StartupActions](Platform::Scene& scene) {
        BuildLoading(scene, rootOf(), actions);
    });
    scenes.Register("Between", [rootOf](Platform::Scene& scene) { BuildBetween(scene, rootOf()); });
    scenes.Register("MainScene", [rootOf, fill = def.MainScene](Platform::Scene& scene) {
        // The title appears only without a fill function; the ads object below is added in both
        // cases, provided the configuration is bound.
        TitledScene(scene, rootOf(), "Main menu", fill);
        // Opened straight from --scene there is no configuration yet, and so no ads.
        if (rootOf().HasBinding<Configs::DataHolder>())
            scene.CreateObject("Ads").AddComponent<Modules::Ads::ShowAdsController>();
    });
    scenes.Register("ConnectToGame", [rootOf, fill = def.ConnectToGame](Platform::Scene& scene) {
        TitledScene(scene, rootOf(), "Connecting...", fill);
    });
    scenes.Register("Game", [rootOf, fill = def.Game](Platform::Scene& scene) {
        // Written out instead of using TitledScene, because the match needs its own bindings and
        // because the network and room objects must exist before the module's content is added.
        Platform::SceneContext::Install(scene, rootOf(), [](Platform::DiContainer& container) {
            Context::Bindings::GameInstaller().InstallBindings(container);
        });
        // First, so that every network object, whoever made it, is made in this scene and
        // injected by its container.
        scene.CreateObject("NetworkScene").AddComponent<Platform::Rooms::NetworkScene>();
        Platform::GameObject& room = scene.CreateObject("Room");
        room.AddComponent<Modules::Game::GamePhotonCallbackController>();
        room.AddComponent<Modules::Game::GameInitActionsController>();
        // The room's controllers are present either way; only the visible content is replaced by a
        // title.
        if (fill)
            fill(scene);
        else
            TitledCanvas(scene, "Arena", 300.f);
    });
    scenes.Register("Reconnect", [rootOf, fill = def.Reconnect](Platform::Scene& scene) {
        TitledScene(scene, rootOf(), "Reconnecting...", fill);
    });
}

// The loading screen has the same parts as the reconnect screen: a pipeline object, a bar and a
// label, joined by a progress component.
void ApplicationScenes::BuildLoading(
    Platform::Scene& scene, Platform::DiContainer& root,
    const std::function<Modules::LoadingScene::LoadingManager::ActionList()>& actions) {
    Platform::SceneContext::Install(scene, root);
    Platform::GameObject& canvas = TitledCanvas(scene, "Bumper Rally", 220.f);
    Label(canvas, "Crash. Collect. Race to the flag.", {0.f, -310.f}, {1280.f, 40.f}, 24.f,
          TextAnchor::MiddleCenter, Muted);

    Platform::GameObject& managerObject = scene.CreateObject("LoadingManager");
    auto& manager = managerObject.AddComponent<Modules::LoadingScene::LoadingManager>();
    // Handed over as a function that makes the actions, so the list is created by the manager and
    // not at registration.
    manager.Actions = actions;

    Platform::Slider& bar = MakeSlider(canvas, {340.f, -470.f}, 600.f, 0.f);
    // The bar only displays progress, so the player must not be able to drag it.
    bar.Interactable = false;
    if (bar.HandleRect)
        bar.HandleRect->GetGameObject().SetActive(false);  // a bar, not a control
    Platform::Text& percent =
        Label(canvas, "", {340.f, -505.f}, {600.f, 40.f}, 26.f, TextAnchor::MiddleCenter);
    auto& progress = canvas.AddComponent<Modules::LoadingScene::LoadingProgressController>();
    // The progress component reaches the manager and both widgets only through these references,
    // so a widget added to the canvas has to be set here as well.
    progress.LoadingManager = manager;
    progress.Slider = bar;
    progress.Text = percent;
}

void ApplicationScenes::BuildBetween(Platform::Scene& scene, Platform::DiContainer& root) {
    Platform::SceneContext::Install(scene, root);
    // Over everything, windows included, while the scenes swap behind it.
    Platform::GameObject& fade = CreateCanvas(scene, "Fade", 10000);
    // Starts fully transparent, so the old scene stays visible until the controller raises this
    // image's alpha to 1.
    AddImage(fade, Platform::Sprites::Square, Color::Black().WithAlpha(0.f), true);
    // Goes on the same object as the image and after it, because the controller's Awake looks the
    // image up there and does nothing more if it finds none.
    fade.AddComponent<BetweenSceneController>();
}

}  // namespace CoreEngine::Scripts::Managers
