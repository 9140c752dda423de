#include "game/app/loading/actions/EndLoad.h"

#include "game/app/signals/CoreSignal.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::InitApplication {

void EndLoad::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
}

Platform::Routine EndLoad::Action() {
    _signalBus->Fire(Signals::CoreSignal::EndLoadingSignal{});
    // Done within this frame: the change to the menu replaces the pipeline's scene at the start
    // of the next one, and the bar is to reach 100% before that.
    SetDone();
    co_await Platform::EndOfFrame{};
}

}  // namespace CoreEngine::Scripts::InitApplication
