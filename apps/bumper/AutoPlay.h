#pragma once

#include <chrono>
#include <memory>

#include "platform/core/Engine.h"

namespace Platform {
class DiContainer;
}

/// `bumper --play`: once the menu is up with no window over it, presses Play as a player
/// would, once; logs how long the way from Play to the settled match scene took.
class AutoPlay final : public Platform::EngineSystem {
public:
    explicit AutoPlay(std::weak_ptr<Platform::DiContainer> root);
    void AfterUpdate(Platform::Engine& engine) override;

private:
    std::weak_ptr<Platform::DiContainer> _root;
    bool _pressed = false;
    bool _arrived = false;
    std::chrono::steady_clock::time_point _pressedAt;
};
