#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/app/scenes/ApplicationScenes.h"
#include "platform/store/SandboxStoreOptions.h"

namespace Platform {
class DiContainer;
class Engine;
class AudioManager;
class Preferences;
class Resources;
namespace Ads {
class AdService;
}
namespace Analytics {
class AnalyticsClient;
}
namespace Backend {
class BackendClient;
}
namespace Store {
class IStore;
}
}  // namespace Platform

namespace CoreEngine::Scripts::Context::Bindings {

/// What the program hands the game: the engine and the platform services it made.
struct GameServices {
    Platform::Engine* Engine = nullptr;
    std::shared_ptr<Platform::Resources> Resources;
    std::shared_ptr<Platform::Preferences> Preferences;
    std::shared_ptr<Platform::Backend::BackendClient> Backend;
    /// Binds the room client (and what comes with it) into the root container.
    std::function<void(Platform::DiContainer&)> BindRooms;
    std::shared_ptr<Platform::AudioManager> Audio;
    std::shared_ptr<Platform::Ads::AdService> Ads;
    std::shared_ptr<Platform::Analytics::AnalyticsClient> Analytics;
    /// The in-app store; null: a sandbox store with its ledger in the profile's folder.
    std::shared_ptr<Platform::Store::IStore> Store;
    /// For the sandbox store: never initialise (as without a store connection).
    bool StoreOffline = false;
    /// For the sandbox store: ask the player in its dialog, or answer by itself.
    Platform::Store::DialogAnswer StoreAnswer = Platform::Store::DialogAnswer::Ask;
    /// For the sandbox store: the private key that signs its receipts; empty: the development
    /// key of the assets, whose public half the backend seed holds.
    std::filesystem::path StoreKeyPath;
    /// The network counts as reachable while this server ("http://HOST:PORT") accepts
    /// connections; empty: always reachable (the servers run in this process).
    std::string ReachabilityUrl;
};

/// The composition root: the root container with the platform services and the game's root
/// installers, and the application's scenes.
class GameApplication {
public:
    /// Builds the root container; call before the engine starts its first scene.
    static std::shared_ptr<Platform::DiContainer> CreateRoot(const GameServices& services);
    /// The sandbox store of a profile: its products from the asset "store/products", its
    /// ledger beside the preferences.
    static std::shared_ptr<Platform::Store::IStore> CreateSandboxStore(
        const GameServices& services);
    /// Whether the scene is loaded and no scene change is under way (its fades included).
    static bool SceneSettled(Platform::Engine& engine, const std::string& sceneName);
    /// Registers the scenes, the loading scene first; start-up actions not given are the
    /// nine of the game's start-up.
    static void RegisterScenes(Platform::Engine& engine,
                               const std::shared_ptr<Platform::DiContainer>& root,
                               Managers::ApplicationScenes::Def def);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
