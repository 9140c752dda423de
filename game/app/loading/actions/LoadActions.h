#pragma once

#include "game/app/loading/LoadingManager.h"

namespace CoreEngine::Scripts::InitApplication {

/// The load actions of the two pipelines, new instances each time.
class LoadActions {
public:
    /// The nine of the start-up: InitApplication, ConnectToServer, ParseConfigs,
    /// CheckForceUpdate, ParseShopItems, ParsePlayerGamestate, InitHackerDetection,
    /// InitializationShop, EndLoad.
    static Modules::LoadingScene::LoadingManager::ActionList Startup();
    /// The seven of a reconnection: the start-up's without InitApplication and
    /// InitHackerDetection.
    static Modules::LoadingScene::LoadingManager::ActionList Reconnection();
};

}  // namespace CoreEngine::Scripts::InitApplication
