#include "game/app/installers/CloudContextInstaller.h"

#include "game/app/signals/CloudSignal.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Context::Bindings {

using namespace CoreEngine::Scripts::Signals;

void CloudContextInstaller::InstallBindings(Platform::DiContainer& container) {
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<CloudSignal::MakeCoinsPaymentsSignal>();
    bus.DeclareSignal<CloudSignal::MakeGoldPaymentsSignal>();
    bus.DeclareSignal<CloudSignal::NeedMoreCoinsSignal>();
    bus.DeclareSignal<CloudSignal::NeedMoreGoldSignal>();
    bus.DeclareSignal<CloudSignal::SendPlayerGamestateSignal>();
    bus.DeclareSignal<CloudSignal::CloudCommunicationErrorSignal>();
    bus.DeclareSignal<CloudSignal::MarkAsHackerSignal>();
    bus.DeclareSignal<CloudSignal::GetPlayerInventorySignal>();
}

}  // namespace CoreEngine::Scripts::Context::Bindings
