#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/app/loading/ILoadAction.h"
#include "platform/core/CallbackList.h"

namespace Platform {
class Component;
class DiContainer;
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::LoadingScene {

/// The load actions of a pipeline and the routine that runs them strictly one after another:
/// each injected just before it starts, the next one only once its IsDone holds, the share done
/// reported after each. The start-up and the reconnection pipelines both run on it.
class LoadActionQueue {
public:
    using ActionList = std::vector<std::unique_ptr<ILoadAction>>;

    void Append(ActionList actions);
    /// Actions not yet completed, the running one first.
    std::size_t Remaining() const { return _actions.size(); }
    /// Runs the actions as routines of `owner`; logs `doneLine` when none is left.
    Platform::Routine Run(Platform::Component& owner, Platform::DiContainer& injector,
                          Platform::CallbackList<float>& progress, std::string doneLine);

private:
    std::deque<std::unique_ptr<ILoadAction>> _actions;
    // A done action's routine may still be running; it lives as long as the queue.
    std::vector<std::unique_ptr<ILoadAction>> _finished;
};

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
