#include "game/app/installers/CoreContextInstaller.h"

#include "game/app/machine/MachineState.h"
#include "game/app/scenes/LoadSceneCommand.h"
#include "game/app/scenes/LoadSceneModel.h"
#include "game/app/signals/CoreSignal.h"
#include "game/app/signals/GameSignal.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"

namespace CoreEngine::Scripts::Context::Bindings {

using namespace CoreEngine::Scripts::Signals;

void CoreContextInstaller::InstallBindings(Platform::DiContainer& container) {
    Platform::SignalBusInstaller::Install(container);
    Commands(container);
    Singletons(container);
}

void CoreContextInstaller::Commands(Platform::DiContainer& container) {
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<CoreSignal::AdsFinishedSignal>();
    bus.DeclareSignal<CoreSignal::ShowWindowSignal>().OptionalSubscriber();
    bus.DeclareSignal<CoreSignal::HideWindowSignal>().OptionalSubscriber();
    bus.DeclareSignal<CoreSignal::LoadSceneSignal>();
    bus.DeclareSignal<GameSignal::Disconnect>();
    bus.DeclareSignal<GameSignal::AddXp>();
    bus.DeclareSignal<GameSignal::LevelUp>();
    bus.DeclareSignal<GameSignal::EndGame>();

    bus.BindCommand<CoreSignal::LoadSceneSignal, Managers::LoadSceneCommand>();
}

void CoreContextInstaller::Singletons(Platform::DiContainer& container) {
    container.Bind<Views::Popups::WindowManager>().AsSingle();
    container.Bind<Views::Popups::PopupFactory>().AsSingle();
    container.Bind<Modules::MachineState::MachineState>().AsSingle();
    container.Bind<Modules::Vocabulary::Vocabulary>().AsSingle();
    container.Bind<Managers::LoadSceneModel>().AsSingle();
}

}  // namespace CoreEngine::Scripts::Context::Bindings
