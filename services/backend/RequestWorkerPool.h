#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Services::Backend {

/// A fixed set of threads that run queued tasks, with a bound on the queue so that a saturated
/// server refuses at once instead of letting waits grow.
class RequestWorkerPool {
public:
    RequestWorkerPool(std::size_t threads, std::size_t maxQueued);
    /// Runs what is queued, then joins.
    ~RequestWorkerPool();

    /// Queues a task; false (and the task dropped) when maxQueued tasks already wait.
    bool TrySubmit(std::function<void()> task);
    std::size_t Queued() const;

private:
    void Run();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    std::size_t _maxQueued;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace Services::Backend
