#include "game/app/installers/BindGameInstaller.h"

#include "game/app/machine/CreateAppStateMachineCommand.h"
#include "game/app/machine/EndLoadingCommand.h"
#include "game/app/signals/CoreSignal.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Context::Bindings {

using namespace CoreEngine::Scripts::Signals;

void BindGameInstaller::InstallBindings(Platform::DiContainer& container) {
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<CoreSignal::InitAppSignal>();
    bus.DeclareSignal<CoreSignal::EndLoadingSignal>();
    bus.BindCommand<CoreSignal::InitAppSignal,
                    Modules::MachineState::CreateAppStateMachineCommand>();
    bus.BindCommand<CoreSignal::EndLoadingSignal, Modules::MachineState::EndLoadingCommand>();
}

}  // namespace CoreEngine::Scripts::Context::Bindings
