/*
 * Wires the game together at start-up. CreateRoot binds the services handed in by the program,
 * fills a few global access points, runs three installers and then builds the container. The
 * finished root goes to RegisterScenes, which passes it on to the scene table together with a
 * builder for each scene, so the root has to be made first. SceneSettled stands apart: it just
 * asks the engine whether a scene change is over.
 */
#include "game/app/GameApplication.h"

#include "base/Log.h"
#include "game/app/installers/BindGameInstaller.h"
#include "game/app/installers/CloudContextInstaller.h"
#include "game/app/installers/CoreContextInstaller.h"
#include "game/app/loading/actions/LoadActions.h"
#include "game/app/reconnect/ReconnectScene.h"
#include "game/app/scenes/BetweenSceneController.h"
#include "game/gameplay/GameScene.h"
#include "game/menu/MainMenuScene.h"
#include "game/menu/SkillTreeTemplates.h"
#include "game/menu/VolumePreferences.h"
#include "game/rooms/ConnectToGameScene.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/RoomClientAccess.h"
#include "platform/ads/AdService.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/audio/AudioManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/ReachabilityProbe.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/RoomClient.h"
#include "platform/store/SandboxStore.h"

namespace CoreEngine::Scripts::Context::Bindings {

// Engine and Resources are required, since both are dereferenced here. Preferences, Ads,
// Analytics, Audio, Store and the room hook may be empty and are tested or replaced before use.
std::shared_ptr<Platform::DiContainer> GameApplication::CreateRoot(const GameServices& services) {
    BUMPER_ASSERT(services.Engine, "GameApplication needs an engine");
    auto root = Platform::DiContainer::CreateRoot(services.Engine);
    // The program owns the engine; the container only points at it.
    root->Bind<Platform::Engine>().FromInstance(
        std::shared_ptr<Platform::Engine>(services.Engine, [](Platform::Engine*) {}));
    root->Bind<Platform::Resources>().FromInstance(services.Resources);
    root->Bind<Platform::Preferences>().FromInstance(services.Preferences);
    root->Bind<Platform::Backend::BackendClient>().FromInstance(services.Backend);
    if (services.BindRooms)
        services.BindRooms(*root);
    // The lookup comes right after the hook that may have bound a client. Without one,
    // RoomClientAccess is left as it was.
    if (auto client = root->TryResolve<Platform::Rooms::RoomClient>())
        Utils::RoomClientAccess::Set(client);
    // An absent service stays unbound instead of being bound as null, so its users have to cope
    // with a missing binding; the same goes for analytics below.
    if (services.Ads)
        root->Bind<Platform::Ads::AdService>().FromInstance(services.Ads);
    if (services.Analytics)
        root->Bind<Platform::Analytics::AnalyticsClient>().FromInstance(services.Analytics);
    // Without a sound device the volumes still hold, so the settings work the same.
    auto audio =
        services.Audio
            ? services.Audio
            : std::make_shared<Platform::AudioManager>(Platform::AudioManagerDef{.Headless = true});
    // The saved volumes are applied before the manager is bound, so whoever resolves it finds them
    // in place.
    if (services.Preferences)
        Modules::MainMenu::VolumePreferences::Restore(*audio, *services.Preferences);
    root->Bind<Platform::AudioManager>().FromInstance(audio);
    root->Bind<Platform::Store::IStore>().FromInstance(
        services.Store ? services.Store : CreateSandboxStore(services));
    if (!services.ReachabilityUrl.empty()) {
        auto probe = Platform::Backend::ReachabilityProbe::Start(services.ReachabilityUrl);
        // The lambda holds its own copy of the probe handle, which keeps the probe usable as long
        // as the provider is installed. A probe that fails to start is logged and start-up goes on
        // without it.
        if (probe)
            services.Engine->App().SetReachabilityProvider(
                [probe = probe.Value()] { return probe->Reachability(); });
        else
            Platform::Log::Error("GameApplication: reachability: " + probe.ErrorText());
    }
    Utils::LocalSaveHelper::SetStore(services.Preferences);
    Views::Popups::PopupTemplates::Register(*services.Resources);
    Views::MainMenu::SkillTreeTemplates::Register(*services.Resources);

    // The installers come after all the service bindings, so they can build on them, and before
    // Build.
    CoreContextInstaller().InstallBindings(*root);
    CloudContextInstaller().InstallBindings(*root);
    BindGameInstaller().InstallBindings(*root);
    root->Build();
    return root;
}

// Used when the program hands in no store. It reads the product list from the resources and needs
// services.Engine and services.Resources to be set.
std::shared_ptr<Platform::Store::IStore> GameApplication::CreateSandboxStore(
    const GameServices& services) {
    Platform::Store::SandboxStoreOptions options;
    options.Offline = services.StoreOffline;
    options.Answer = services.StoreAnswer;
    options.AssetsRoot = services.Resources->AssetsRoot();
    // An empty path leaves the option at its default.
    if (!services.StoreKeyPath.empty())
        options.PrivateKeyPath = services.StoreKeyPath;
    // The ledger lives in the preferences' folder, so without preferences no file is set.
    if (services.Preferences)
        options.LedgerFile = services.Preferences->Folder() / "store.json";
    auto text = services.Resources->LoadJsonText("store/products");
    // A failed load is turned into a failed product list carrying the same error text, so the
    // branch below deals with a missing file and with bad JSON alike.
    auto products = text ? Platform::Store::SandboxProduct::ListFromJson(text.Value())
                         : Platform::Result<std::vector<Platform::Store::SandboxProduct>>(
                               Platform::Error{text.ErrorText()});
    if (products)
        options.Catalog = std::move(products).Value();
    else  // the store then sells nothing and says so when it initialises
        Platform::Log::Error("GameApplication: " + products.ErrorText());
    return Platform::Store::SandboxStore::Create(*services.Engine, std::move(options));
}

// All four conditions must hold. A scene that is already loaded still counts as unsettled while
// another load is pending, the "Between" scene is present or its controller is alive.
bool GameApplication::SceneSettled(Platform::Engine& engine, const std::string& sceneName) {
    Platform::SceneManager& scenes = engine.Scenes();
    return scenes.GetSceneByName(sceneName) != nullptr && !scenes.HasPending() &&
           scenes.GetSceneByName("Between") == nullptr &&
           engine.FindObjectOfType<Managers::BetweenSceneController>() == nullptr;
}

// The def is taken by value, so filling its gaps does not touch the caller's copy. An entry the
// caller has set is kept, which lets a program replace a single scene and get the game's own
// builders for the others.
void GameApplication::RegisterScenes(Platform::Engine& engine,
                                     const std::shared_ptr<Platform::DiContainer>& root,
                                     Managers::ApplicationScenes::Def def) {
    if (!def.StartupActions)
        def.StartupActions = &InitApplication::LoadActions::Startup;
    if (!def.Reconnect)
        def.Reconnect = &Reconnecting::ReconnectScene::Fill;
    if (!def.MainScene)
        def.MainScene = &Views::MainMenu::MainMenuScene::Fill;
    if (!def.ConnectToGame)
        def.ConnectToGame = &Modules::Game::ConnectToGameScene::Fill;
    if (!def.Game)
        def.Game = &::Game::Scripts::GameScene::Fill;
    // Moved last, after the gaps are filled; def must not be read after this.
    Managers::ApplicationScenes::Register(engine, root, std::move(def));
}

}  // namespace CoreEngine::Scripts::Context::Bindings
