#pragma once

#include <functional>
#include <memory>

#include "game/app/loading/LoadingManager.h"

namespace Platform {
class DiContainer;
class Engine;
class Scene;
}  // namespace Platform

namespace CoreEngine::Scripts::Managers {

/// The application's scenes, registered with the engine in build order: the loading scene
/// first (the engine starts with it), then "Between", "MainScene", "ConnectToGame", "Game" and
/// "Reconnect". Each scene gets a container under the root.
class ApplicationScenes {
public:
    struct Def {
        /// The start-up load actions, in order.
        std::function<Modules::LoadingScene::LoadingManager::ActionList()> StartupActions;
        /// Fills a scene after its container exists; the menu, match and reconnect scenes are
        /// filled this way by their own modules. Empty: the scene shows only its title.
        std::function<void(Platform::Scene&)> MainScene, ConnectToGame, Game, Reconnect;
    };

    static void Register(Platform::Engine& engine, std::shared_ptr<Platform::DiContainer> root,
                         Def def);

    static void BuildLoading(
        Platform::Scene& scene, Platform::DiContainer& root,
        const std::function<Modules::LoadingScene::LoadingManager::ActionList()>& actions);
    static void BuildBetween(Platform::Scene& scene, Platform::DiContainer& root);
};

}  // namespace CoreEngine::Scripts::Managers
