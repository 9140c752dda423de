#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/routines/Routine.h"

namespace Platform {

class Component;
class Engine;

/// Runs the frame routines of one engine: the routine pass after Update and the end-of-frame
/// pass after rendering. A routine stops for good when its owner is destroyed.
class RoutineScheduler final : public EngineSystem {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler() override;

    int Order() const override { return RoutineOrder; }
    void AfterUpdate(Engine&) override { ResumeFrame(); }
    void Render(Engine&) override { ResumeEndOfFrame(); }
    void ComponentDestroyed(const Component& component) override { StopOwner(component); }

    /// Starts a routine owned by the component; runs it at once up to its first wait.
    RoutineHandle Start(Component& owner, Routine routine);
    /// Stops every routine of this owner.
    void StopOwner(const Component& owner);
    /// Resumes routines whose wait is over (NextFrame, conditions, times, operations).
    void ResumeFrame();
    /// Resumes routines waiting for the end of the frame.
    void ResumeEndOfFrame();
    std::size_t Count() const { return _tasks.size(); }

    // Used by the waits.
    long long Frame() const;
    double ScaledNow() const;
    double RealNow() const;

private:
    void Resume(RoutineTask& task);
    void Prune();

    Engine& _engine;
    std::vector<std::shared_ptr<RoutineTask>> _tasks;
    int _resuming = 0;
};

}  // namespace Platform
