/*
 * Appends the actions made by the factory, if one is set, then starts the queue's routine on this
 * component.
 */
#include "game/app/loading/LoadingManager.h"

#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::LoadingScene {

void LoadingManager::Construct() {
    if (Actions)
        _queue.Append(Actions());
    StartRoutine(_queue.Run(*this, *_injector, OnProgressUpdate, "LoadingManager: done"));
}

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
