#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/app/loading/ILoadAction.h"
#include "game/app/loading/LoadActionQueue.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Modules::LoadingScene {

/// Runs load actions strictly one after another, each injected just before it starts, and
/// reports the share done after each one.
class LoadingManager : public Platform::Component {
public:
    using ActionList = LoadActionQueue::ActionList;

    /// Makes the actions to run, in order; set where the scene is built.
    std::function<ActionList()> Actions;
    /// Listeners of the progress, 0..1, called after each completed action.
    Platform::CallbackList<float> OnProgressUpdate;

    void Inject(Platform::DiContainer& container) override { _injector = &container; }
    void Construct() override;

    /// Actions not yet completed, the running one first.
    std::size_t Remaining() const { return _queue.Remaining(); }

private:
    Platform::DiContainer* _injector = nullptr;
    LoadActionQueue _queue;
};

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
