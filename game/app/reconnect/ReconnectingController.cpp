#include "game/app/reconnect/ReconnectingController.h"

#include "game/app/loading/actions/LoadActions.h"
#include "platform/core/Log.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Reconnecting {

void ReconnectingController::Construct() {
    for (auto& action : Actions ? Actions() : InitApplication::LoadActions::Reconnection())
        _actions.push_back(std::move(action));
    StartRoutine(Load());
}

Platform::Routine ReconnectingController::Load() {
    const std::size_t max = _actions.size();
    for (;;) {
        if (_actions.empty()) {
            Platform::Log::Info("ReconnectingController: done");
            co_return;
        }
        Modules::LoadingScene::ILoadAction* action = _actions.front().get();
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

}  // namespace CoreEngine::Scripts::Reconnecting
