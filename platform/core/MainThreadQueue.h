#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

/// The one hand-over point from worker threads to the main thread. Workers Post from any
/// thread; the engine's frame loop calls Drain once per frame on the main thread, so a posted
/// call runs in a later frame than the one that started the work, never inside Post.
class MainThreadQueue {
public:
    /// Thread-safe. The call runs on the main thread at the next Drain.
    void Post(std::function<void()> call) {
        std::lock_guard lock(_mutex);
        _pending.push_back(std::move(call));
    }

    /// Main thread only. Runs what was posted before the call; what those calls post waits for
    /// the next Drain (the queue is swapped out first).
    std::size_t Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(_mutex);
            batch.swap(_pending);
        }
        for (auto& call : batch)
            call();
        return batch.size();
    }

    bool Empty() const {
        std::lock_guard lock(_mutex);
        return _pending.empty();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _pending;
};

}  // namespace Platform
