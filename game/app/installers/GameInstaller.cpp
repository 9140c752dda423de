#include "game/app/installers/GameInstaller.h"

#include "game/app/signals/CoreGameplaySignals.h"
#include "game/app/signals/GameplaySignals.h"
#include "game/gameplay/hud/RadarModel.h"
#include "game/rooms/PlayerTeamManager.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/rooms/TeamManager.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Context::Bindings {

void GameInstaller::InstallBindings(Platform::DiContainer& container) {
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<Game::Scripts::GameplaySignals::WinRace>();
    bus.DeclareSignal<Game::Scripts::GameplaySignals::LoseRace>();
    // Nothing else declares these; the radar in this scene listens for the local car.
    bus.DeclareSignal<Signals::CoreGameplaySignals::MyPlayerCreated>();
    bus.DeclareSignal<Signals::CoreGameplaySignals::MyPlayerDead>();
    bus.DeclareSignal<Signals::CoreGameplaySignals::EnemyDead>();

    // Initialized when the scene starts and disposed when it ends.
    container.BindInterfacesAndSelfTo<Game::Scripts::ServerCallbackService>().AsSingle();
    // Shared by the radar panel and every object on it.
    container.Bind<Radar::RadarModel>().AsSingle();
    // Made with the scene, since nothing asks for them, and disposed when it ends.
    container.BindInterfacesAndSelfTo<Modules::GameTeam::TeamManager>().AsSingle().NonLazy();
    container.BindInterfacesAndSelfTo<Modules::GameTeam::PlayerTeamManager>().AsSingle().NonLazy();
}

}  // namespace CoreEngine::Scripts::Context::Bindings
