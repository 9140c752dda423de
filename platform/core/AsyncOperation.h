#pragma once

#include <memory>

namespace Platform {

/// Progress of a scene load or unload; IsDone turns true in a frame after the one that asked.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    float Progress() const { return _done ? 1.f : 0.f; }

private:
    friend class SceneManager;
    bool _done = false;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace Platform
