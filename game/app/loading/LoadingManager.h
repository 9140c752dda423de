#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/app/loading/ILoadAction.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Modules::LoadingScene {

/// Runs load actions strictly one after another, each injected just before it starts, and
/// reports the share done after each one.
class LoadingManager : public Platform::Component {
public:
    using ActionList = std::vector<std::unique_ptr<ILoadAction>>;

    /// Makes the actions to run, in order; set where the scene is built.
    std::function<ActionList()> Actions;
    /// Listeners of the progress, 0..1, called after each completed action.
    Platform::CallbackList<float> OnProgressUpdate;

    void Inject(Platform::DiContainer& container) override { _injector = &container; }
    void Construct() override;

    /// Actions not yet completed, the running one first.
    std::size_t Remaining() const { return _actions.size(); }

private:
    Platform::Routine Load();

    Platform::DiContainer* _injector = nullptr;
    std::deque<std::unique_ptr<ILoadAction>> _actions;
    // A done action's routine may still be running; it lives as long as the manager.
    std::vector<std::unique_ptr<ILoadAction>> _finished;
};

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
