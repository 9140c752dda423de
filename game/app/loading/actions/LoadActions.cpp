/*
 * Builds the ordered action lists that a queue runs one by one. The order carries the
 * dependencies: an action resolves its services only when its turn comes, so whatever an earlier
 * one has bound is what a later one gets.
 */
#include "game/app/loading/actions/LoadActions.h"

#include "game/app/loading/actions/CheckForceUpdate.h"
#include "game/app/loading/actions/ConnectToServer.h"
#include "game/app/loading/actions/EndLoad.h"
#include "game/app/loading/actions/InitApplication.h"
#include "game/app/loading/actions/InitHackerDetection.h"
#include "game/app/loading/actions/InitializationShop.h"
#include "game/app/loading/actions/ParseConfigs.h"
#include "game/app/loading/actions/ParsePlayerGamestate.h"
#include "game/app/loading/actions/ParseShopItems.h"

namespace CoreEngine::Scripts::InitApplication {

using Modules::LoadingScene::LoadingManager;

// ConnectToServer comes before the downloads. ParseConfigs must precede CheckForceUpdate and
// ParseShopItems, as both resolve the DataHolder it binds, and ParseShopItems must precede
// InitializationShop, which sets the store up from those items.
LoadingManager::ActionList LoadActions::Startup() {
    LoadingManager::ActionList actions;
    actions.push_back(std::make_unique<InitApplication>());
    actions.push_back(std::make_unique<ConnectToServer>());
    actions.push_back(std::make_unique<ParseConfigs>());
    actions.push_back(std::make_unique<CheckForceUpdate>());
    actions.push_back(std::make_unique<ParseShopItems>());
    actions.push_back(std::make_unique<ParsePlayerGamestate>());
    actions.push_back(std::make_unique<InitHackerDetection>());
    actions.push_back(std::make_unique<Modules::LoadingScene::Actions::InitializationShop>());
    actions.push_back(std::make_unique<EndLoad>());
    return actions;
}

// Keeps the relative order of Startup, so configuration, shop items and game state are all fetched
// and bound anew after the new login.
LoadingManager::ActionList LoadActions::Reconnection() {
    LoadingManager::ActionList actions;
    actions.push_back(std::make_unique<ConnectToServer>());
    actions.push_back(std::make_unique<ParseConfigs>());
    actions.push_back(std::make_unique<CheckForceUpdate>());
    actions.push_back(std::make_unique<ParseShopItems>());
    actions.push_back(std::make_unique<ParsePlayerGamestate>());
    actions.push_back(std::make_unique<Modules::LoadingScene::Actions::InitializationShop>());
    actions.push_back(std::make_unique<EndLoad>());
    return actions;
}

}  // namespace CoreEngine::Scripts::InitApplication
