#pragma once

#include <functional>
#include <memory>

#include "game/app/scenes/ApplicationScenes.h"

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
};

/// The composition root: the root container with the platform services and the game's root
/// installers, and the application's scenes.
class GameApplication {
public:
    /// Builds the root container; call before the engine starts its first scene.
    static std::shared_ptr<Platform::DiContainer> CreateRoot(const GameServices& services);
    /// Registers the scenes, the loading scene first.
    static void RegisterScenes(Platform::Engine& engine,
                               const std::shared_ptr<Platform::DiContainer>& root,
                               Managers::ApplicationScenes::Def def);
};

}  // namespace CoreEngine::Scripts::Context::Bindings
