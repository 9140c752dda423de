#include "game/app/installers/GameInstaller.h"

#include "game/app/signals/CoreGameplaySignals.h"
#include "game/app/signals/GameplaySignals.h"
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
}

}  // namespace CoreEngine::Scripts::Context::Bindings
