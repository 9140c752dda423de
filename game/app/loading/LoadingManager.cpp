#include "game/app/loading/LoadingManager.h"

#include "platform/core/Log.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::LoadingScene {

void LoadingManager::Construct() {
    if (Actions) {
        for (auto& action : Actions())
            _actions.push_back(std::move(action));
    }
    StartRoutine(Load());
}

Platform::Routine LoadingManager::Load() {
    const std::size_t max = _actions.size();
    for (;;) {
        if (_actions.empty()) {
            Platform::Log::Info("LoadingManager: done");
            co_return;
        }
        ILoadAction* action = _actions.front().get();
        _injector->Inject(*action);
        StartRoutine(action->Action());
        co_await Platform::WaitUntil([action] { return action->IsDone(); });

        _finished.push_back(std::move(_actions.front()));
        _actions.pop_front();
        if (!OnProgressUpdate.Empty()) {
            OnProgressUpdate.Invoke(static_cast<float>(max - _actions.size()) /
                                    static_cast<float>(max));
        }
    }
}

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
