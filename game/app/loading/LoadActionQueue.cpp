/*
 * Runs load actions strictly one after another, reporting progress after each; an empty queue just
 * logs the closing line.
 */
#include "game/app/loading/LoadActionQueue.h"

#include "base/Log.h"
#include "platform/core/Component.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::LoadingScene {

void LoadActionQueue::Append(ActionList actions) {
    for (auto& action : actions)
        _actions.push_back(std::move(action));
}

// The routine holds references to owner, injector and progress across its waits, so all three must
// outlive it.
Platform::Routine LoadActionQueue::Run(Platform::Component& owner, Platform::DiContainer& injector,
                                       Platform::CallbackList<float>& progress,
                                       std::string doneLine) {
    // Taken once as the divisor: four actions, with none appended meanwhile, report 0.25, 0.5,
    // 0.75 and 1.
    const std::size_t max = _actions.size();
    for (;;) {
        if (_actions.empty()) {
            Platform::Log::Info(doneLine);
            co_return;
        }
        ILoadAction* action = _actions.front().get();
        injector.Inject(*action);
        owner.StartRoutine(action->Action());
        co_await Platform::WaitUntil([action] { return action->IsDone(); });

        // Kept, not destroyed: an action may report done while its routine is still running and
        // using its fields.
        _finished.push_back(std::move(_actions.front()));
        _actions.pop_front();
        if (!progress.Empty())
            progress.Invoke(static_cast<float>(max - _actions.size()) / static_cast<float>(max));
    }
}

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
