/*
 * Fires EndLoadingSignal and waits for the end of the frame before SetDone, so the queue still
 * counts this action as remaining while the signal is handled.
 */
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
    co_await Platform::EndOfFrame{};
    SetDone();
}

}  // namespace CoreEngine::Scripts::InitApplication
