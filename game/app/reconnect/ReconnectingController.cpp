/*
 * Queues the reconnection's load actions and runs them as a routine of this component, passing
 * progress to the listeners of OnProgressUpdate.
 */
#include "game/app/reconnect/ReconnectingController.h"

#include "game/app/loading/actions/LoadActions.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Reconnecting {

void ReconnectingController::Construct() {
    _queue.Append(Actions ? Actions() : InitApplication::LoadActions::Reconnection());
    // The container is dereferenced here, so Inject must have run before Construct.
    StartRoutine(_queue.Run(*this, *_injector, OnProgressUpdate, "ReconnectingController: done"));
}

}  // namespace CoreEngine::Scripts::Reconnecting
