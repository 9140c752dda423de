#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/AsyncOperation.h"

namespace Platform {

class RoutineScheduler;
struct RoutineTask;

/// Resumes at the next frame's routine pass.
struct NextFrame {};
/// Resumes at the end of the current frame, after rendering.
struct EndOfFrame {};
/// Resumes once the condition holds; tested at once and then once per frame.
// The waits have constructors: GCC 12 destroys aggregate temporaries of a co_await twice.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : Predicate(std::move(predicate)) {}
    std::function<bool()> Predicate;
};
/// Resumes after this many seconds of scaled time (stops while the time scale is 0).
struct WaitSeconds {
    explicit WaitSeconds(float seconds) : Seconds(seconds) {}
    float Seconds;
};
/// Resumes after this many seconds of real time, whatever the time scale.
struct WaitRealtime {
    explicit WaitRealtime(float seconds) : Seconds(seconds) {}
    float Seconds;
};
/// Resumes once the operation is done.
struct WaitFor {
    explicit WaitFor(AsyncOperationPtr operation) : Operation(std::move(operation)) {}
    AsyncOperationPtr Operation;
};

template <typename W>
concept RoutineWaitType =
    std::is_same_v<W, NextFrame> || std::is_same_v<W, EndOfFrame> || std::is_same_v<W, WaitUntil> ||
    std::is_same_v<W, WaitSeconds> || std::is_same_v<W, WaitRealtime> || std::is_same_v<W, WaitFor>;

namespace Detail {
struct WaitAwaiter;
}  // namespace Detail

/// A frame routine: a coroutine the engine resumes once per frame while it waits. Start one
/// with Component::StartRoutine; inside, `co_await` one of the waits below or another Routine
/// (which then runs to its end before this one goes on).
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineTask* Task = nullptr;
        std::coroutine_handle<> Continuation;  // the routine that awaits this one, if any

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(
                std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        template <RoutineWaitType W>
        Detail::WaitAwaiter await_transform(const W& wait);
        Routine&& await_transform(Routine&& child) noexcept { return std::move(child); }
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle)
                _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle)
            _handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(_handle); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    Handle _handle;
};

/// What a routine is waiting for; kept by its task.
struct RoutineWait {
    enum class Kind {
        None,
        NextFrame,
        EndOfFrame,
        Until,
        ScaledTime,
        RealTime,
        Operation
    } What = Kind::None;
    std::function<bool()> Predicate;
    double Deadline = 0.0;
    long long Frame = 0;
    AsyncOperationPtr Operation;
};

/// One started routine: the outermost coroutine, the innermost one running, and its wait.
struct RoutineTask {
    RoutineScheduler* Scheduler = nullptr;
    Routine Root;
    std::coroutine_handle<> Leaf;
    RoutineWait Wait;
    std::weak_ptr<void> Owner;
    const void* OwnerKey = nullptr;
    bool Done = false;
    bool Stopped = false;
};

/// A handle on a started routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : _task(std::move(task)) {}
    /// True until the routine ends or is stopped.
    bool IsRunning() const;
    /// Stops the routine; it never resumes.
    void Stop();

private:
    std::weak_ptr<RoutineTask> _task;
};

namespace Detail {
/// Awaiter for the plain waits; records the wait in the running task.
struct WaitAwaiter {
    RoutineWait Wait;
    bool Ready = false;
    bool await_ready() const noexcept { return Ready; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> self) noexcept {
        RoutineTask* task = self.promise().Task;
        task->Wait = std::move(Wait);
        task->Leaf = self;
    }
    void await_resume() const noexcept {}
};
WaitAwaiter MakeAwaiter(RoutineTask* task, NextFrame);
WaitAwaiter MakeAwaiter(RoutineTask* task, EndOfFrame);
WaitAwaiter MakeAwaiter(RoutineTask* task, WaitUntil wait);
WaitAwaiter MakeAwaiter(RoutineTask* task, WaitSeconds wait);
WaitAwaiter MakeAwaiter(RoutineTask* task, WaitRealtime wait);
WaitAwaiter MakeAwaiter(RoutineTask* task, WaitFor wait);
}  // namespace Detail

template <typename P>
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<P> parent) noexcept {
    RoutineTask* task = parent.promise().Task;
    _handle.promise().Task = task;
    _handle.promise().Continuation = parent;
    task->Leaf = _handle;
    task->Wait = {};
    return _handle;  // run the child at once, up to its first wait
}

}  // namespace Platform

namespace Platform {
template <RoutineWaitType W>
Detail::WaitAwaiter Routine::promise_type::await_transform(const W& wait) {
    return Detail::MakeAwaiter(Task, W(wait));
}
}  // namespace Platform
