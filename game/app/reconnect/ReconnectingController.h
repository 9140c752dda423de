#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/app/loading/LoadingManager.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Reconnecting {

/// The pipeline of the scene "Reconnect": the seven load actions of a reconnection, run one
/// after another like the start-up's, each injected just before it starts; reports the share
/// done after each one.
class ReconnectingController : public Platform::Component {
public:
    using ActionList = Modules::LoadingScene::LoadingManager::ActionList;

    /// Makes the actions to run; empty: the seven of a reconnection.
    std::function<ActionList()> Actions;
    /// Listeners of the progress, 0..1, called after each completed action.
    Platform::CallbackList<float> OnProgressUpdate;

    void Inject(Platform::DiContainer& container) override { _injector = &container; }
    void Construct() override;

    /// Actions not yet completed, the running one first.
    std::size_t Remaining() const { return _queue.Remaining(); }

private:
    Platform::DiContainer* _injector = nullptr;
    Modules::LoadingScene::LoadActionQueue _queue;
};

}  // namespace CoreEngine::Scripts::Reconnecting
