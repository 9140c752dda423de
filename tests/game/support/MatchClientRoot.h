#pragma once

#include <filesystem>
#include <memory>

#include "game/app/installers/BindGameInstaller.h"
#include "game/app/installers/CloudContextInstaller.h"
#include "game/app/installers/CoreContextInstaller.h"
#include "game/rooms/StrayRoomGuard.h"
#include "game/util/LocalSaveHelper.h"
#include "platform/audio/AudioManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/RoomClient.h"

namespace TestSupport {

/// The root services of one match client as the application binds them, for match tests and
/// benchmarks that join a room directly: preferences under `folder` (the local save), headless
/// audio, the room client and the game's installers, and a backend that nothing of the match
/// reaches unless a race is won. Returns the room client's network objects.
inline std::shared_ptr<Platform::Rooms::NetworkObjects> BindMatchClientRoot(
    Platform::DiContainer& root, Platform::Engine& engine,
    const std::shared_ptr<Platform::Rooms::RoomClient>& room,
    const std::shared_ptr<Platform::Resources>& templates, const std::filesystem::path& folder) {
    root.Bind<Platform::Engine>().FromInstance(
        std::shared_ptr<Platform::Engine>(&engine, [](Platform::Engine*) {}));
    root.Bind<Platform::Resources>().FromInstance(templates);
    // Experience from pickups saves the game state.
    auto preferences = std::make_shared<Platform::Preferences>(folder);
    root.Bind<Platform::Preferences>().FromInstance(preferences);
    CoreEngine::Scripts::Utils::LocalSaveHelper::SetStore(preferences);
    Platform::AudioManagerDef audio;
    audio.Headless = true;
    root.Bind<Platform::AudioManager>().FromInstance(
        std::make_shared<Platform::AudioManager>(audio));
    auto objects = Platform::Rooms::BindRoomClient(root, room, {}, templates);
    CoreEngine::Scripts::Context::Bindings::CoreContextInstaller().InstallBindings(root);
    CoreEngine::Scripts::Context::Bindings::CloudContextInstaller().InstallBindings(root);
    CoreEngine::Scripts::Context::Bindings::BindGameInstaller().InstallBindings(root);
    // The room is joined directly, not through the menu's connection flow.
    root.Unbind<CoreEngine::Scripts::Modules::Game::StrayRoomGuard>();
    Platform::Backend::BackendClientOptions backend;
    backend.BaseUrl = "http://127.0.0.1:9";
    root.Bind<Platform::Backend::BackendClient>().FromInstance(
        std::make_shared<Platform::Backend::BackendClient>(backend, engine.Queue()));
    return objects;
}

}  // namespace TestSupport
