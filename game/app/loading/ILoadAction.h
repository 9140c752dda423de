#pragma once

#include "platform/routines/Routine.h"

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::Modules::LoadingScene {

/// One step of a loading pipeline. The pipeline injects it just before it starts, runs its
/// Action routine and waits, frame by frame, until IsDone turns true; the routine ending
/// means nothing by itself.
class ILoadAction {
public:
    virtual ~ILoadAction() = default;
    /// Fills the injected fields; called by the pipeline right before Action.
    virtual void Inject(Platform::DiContainer&) {}
    bool IsDone() const { return _isDone; }
    virtual Platform::Routine Action() = 0;

protected:
    /// Marks the action complete; nothing sets it back.
    void SetDone() { _isDone = true; }

private:
    bool _isDone = false;
};

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
