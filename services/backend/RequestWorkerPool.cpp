/*
 * Callers push tasks into one bounded queue and a fixed set of threads takes them out in arrival
 * order, each running its task outside the lock. One mutex guards the queue and the stop flag. The
 * destructor sets the flag, wakes the waiting threads and joins them once the queue is drained.
 */
#include "services/backend/RequestWorkerPool.h"
#include "base/ThreadName.h"

namespace Services::Backend {

RequestWorkerPool::RequestWorkerPool(std::size_t threads, std::size_t maxQueued)
    : _maxQueued(maxQueued == 0 ? 1 : maxQueued) {
    if (threads == 0)
        threads = 1;
    _threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        _threads.emplace_back([this] {
            Base::SetThreadName("backend-worker");
            Run();
        });
}

RequestWorkerPool::~RequestWorkerPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads)
        thread.join();
}

bool RequestWorkerPool::TrySubmit(std::function<void()> task) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping || _tasks.size() >= _maxQueued)
            return false;
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
    return true;
}

std::size_t RequestWorkerPool::Queued() const {
    std::lock_guard lock(_mutex);
    return _tasks.size();
}

void RequestWorkerPool::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
            // An empty queue after the wait means the pool is stopping; while tasks remain, a
            // stopping pool still runs them.
            if (_tasks.empty())
                return;
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        task();
    }
}

}  // namespace Services::Backend
