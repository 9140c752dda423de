/*
 * Keeps coroutines alive across frames and resumes each when its wait is over. Start wraps a
 * routine in a shared RoutineTask and runs it to its first wait. The MakeAwaiter overloads turn
 * awaited values into a RoutineWait, which ResumeFrame or ResumeEndOfFrame tests before Resume
 * enters the task's Leaf, the coroutine to go on with. Stopping only sets a flag; Prune drops
 * ended tasks once no routine is executing.
 */
#include "platform/routines/RoutineScheduler.h"

#include <exception>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace Platform {

// When a nested routine ends, Leaf must move back to the awaiting one, or the next Resume would
// enter a finished coroutine. Without a continuation the whole task is Done, and the no-op handle
// returns control to Resume.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    if (promise.Continuation) {
        promise.Task->Leaf = promise.Continuation;
        return promise.Continuation;  // the awaiting routine goes on in the same pass
    }
    promise.Task->Done = true;
    return std::noop_coroutine();
}

// Rethrows to learn the exception's type, then logs it instead of letting it reach the scheduler's
// loop. Stopped keeps later passes from resuming the task.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine: unhandled exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine: unhandled exception");
    }
    if (Task)
        Task->Stopped = true;
}

bool RoutineHandle::IsRunning() const {
    auto task = _task.lock();
    return task && !task->Done && !task->Stopped;
}

// Destroys nothing here, so a routine may stop itself: it runs on to its next wait, and a later
// Prune drops it.
void RoutineHandle::Stop() {
    if (auto task = _task.lock())
        task->Stopped = true;
}

namespace Detail {
// A wait begun in frame 10 stores 10 and ResumeFrame asks for a greater count, so the pass of
// frame 10 leaves it alone.
WaitAwaiter MakeAwaiter(RoutineTask* task, NextFrame) {
    RoutineWait wait;
    wait.What = RoutineWait::Kind::NextFrame;
    wait.Frame = task->Scheduler->Frame();
    return {std::move(wait), false};
}
WaitAwaiter MakeAwaiter(RoutineTask*, EndOfFrame) {
    RoutineWait wait;
    wait.What = RoutineWait::Kind::EndOfFrame;
    return {std::move(wait), false};
}
WaitAwaiter MakeAwaiter(RoutineTask*, WaitUntil until) {
    // Tested before the move below takes the predicate away.
    const bool ready = until.Predicate && until.Predicate();
    RoutineWait wait;
    wait.What = RoutineWait::Kind::Until;
    wait.Predicate = std::move(until.Predicate);
    return {std::move(wait), ready};
}
WaitAwaiter MakeAwaiter(RoutineTask* task, WaitSeconds seconds) {
    RoutineWait wait;
    wait.What = RoutineWait::Kind::ScaledTime;
    wait.Deadline = task->Scheduler->ScaledNow() + seconds.Seconds;
    // Makes even a wait of zero seconds last until a later frame.
    wait.Frame = task->Scheduler->Frame();
    return {std::move(wait), false};
}
WaitAwaiter MakeAwaiter(RoutineTask* task, WaitRealtime seconds) {
    RoutineWait wait;
    wait.What = RoutineWait::Kind::RealTime;
    wait.Deadline = task->Scheduler->RealNow() + seconds.Seconds;
    wait.Frame = task->Scheduler->Frame();
    return {std::move(wait), false};
}
WaitAwaiter MakeAwaiter(RoutineTask*, WaitFor operation) {
    const bool ready = !operation.Operation || operation.Operation->IsDone();
    RoutineWait wait;
    wait.What = RoutineWait::Kind::Operation;
    wait.Operation = std::move(operation.Operation);
    return {std::move(wait), ready};
}
}  // namespace Detail

RoutineScheduler::RoutineScheduler(Engine& engine) : _engine(engine) {}

RoutineScheduler::~RoutineScheduler() = default;

RoutineScheduler& Engine::Routines() {
    if (!_routines) {
        auto made = std::make_shared<RoutineScheduler>(*this);
        _routines = made.get();
        AddSystem(std::move(made));
    }
    return static_cast<RoutineScheduler&>(*_routines);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().Routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    GetEngine().Routines().StopOwner(*this);
}

long long RoutineScheduler::Frame() const {
    return _engine.GetTime().FrameCount;
}
double RoutineScheduler::ScaledNow() const {
    return _engine.GetTime().TimeSinceStart;
}
double RoutineScheduler::RealNow() const {
    return _engine.GetTime().UnscaledTimeSinceStart;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid())
        return {};
    auto task = std::make_shared<RoutineTask>();
    task->Scheduler = this;
    task->Owner = owner.LifeToken();
    task->OwnerKey = &owner;
    task->Root = std::move(routine);
    task->Root._handle.promise().Task = task.get();
    task->Leaf = task->Root._handle;
    // Listed before it first runs, so a StopOwner call made by the routine itself finds it.
    _tasks.push_back(task);
    Resume(*task);
    return RoutineHandle(task);
}

void RoutineScheduler::Resume(RoutineTask& task) {
    if (task.Done || task.Stopped || task.Owner.expired())
        return;
    task.Wait = {};
    // A count, not a flag: a routine that starts another raises it to 2, and back at 1 Prune must
    // still hold off.
    ++_resuming;
    task.Leaf.resume();
    --_resuming;
}

void RoutineScheduler::StopOwner(const Component& owner) {
    for (auto& task : _tasks)
        if (task->OwnerKey == &owner)
            task->Stopped = true;
    Prune();
}

void RoutineScheduler::ResumeFrame() {
    const long long frame = Frame();
    const auto tasks = _tasks;  // routines may start routines
    for (const auto& task : tasks) {
        // Checked per task, because a routine resumed earlier in this pass may have stopped this
        // one or destroyed its owner.
        if (task->Done || task->Stopped || task->Owner.expired())
            continue;
        const RoutineWait& wait = task->Wait;
        bool ready = false;
        switch (wait.What) {
            case RoutineWait::Kind::None:
                ready = false;
                break;
            case RoutineWait::Kind::NextFrame:
                ready = frame > wait.Frame;
                break;
            case RoutineWait::Kind::EndOfFrame:
                ready = false;
                break;
            case RoutineWait::Kind::Until:
                ready = !wait.Predicate || wait.Predicate();
                break;
            case RoutineWait::Kind::ScaledTime:
                // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
                // just under 1.0 in doubles and should still meet a deadline of 1.0.
                ready = frame > wait.Frame && ScaledNow() + 1e-9 >= wait.Deadline;
                break;
            case RoutineWait::Kind::RealTime:
                ready = frame > wait.Frame && RealNow() + 1e-9 >= wait.Deadline;
                break;
            case RoutineWait::Kind::Operation:
                ready = !wait.Operation || wait.Operation->IsDone();
                break;
        }
        if (ready)
            Resume(*task);
    }
    // The snapshot still shares the tasks dropped here, so their frames live until this method
    // returns.
    Prune();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const auto tasks = _tasks;
    for (const auto& task : tasks)
        if (task->Wait.What == RoutineWait::Kind::EndOfFrame)
            Resume(*task);
    Prune();
}

void RoutineScheduler::Prune() {
    if (_resuming > 0)
        return;  // a routine frame is on the stack; never destroy it under itself
    std::vector<std::shared_ptr<RoutineTask>> kept;
    std::vector<std::shared_ptr<RoutineTask>> ended;
    kept.reserve(_tasks.size());
    for (auto& task : _tasks) {
        if (task->Done || task->Stopped || task->Owner.expired())
            ended.push_back(std::move(task));
        else
            kept.push_back(std::move(task));
    }
    // The loop left null pointers in _tasks, so the kept list must be in place before any
    // destructor can call back.
    _tasks = std::move(kept);
    // Destroying a frame may run destructors that touch the scheduler; do it after the swap.
    ended.clear();
}

}  // namespace Platform
