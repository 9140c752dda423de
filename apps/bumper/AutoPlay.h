#pragma once

#include <chrono>
#include <memory>

#include "platform/core/Engine.h"

namespace Platform {
class DiContainer;
}

/// `bumper --play`: once the menu is up with no window over it, presses Play as a player
/// would; logs how long the way from Play to the settled match scene took. As a bot (`--bot`)
/// it plays match after match: it goes by the name "Bot…", answers the connection's error
/// popup with OK and presses Play again whenever the menu comes back, RetrySeconds after a
/// join that failed (its room is full of players, or a player took its seat).
class AutoPlay final : public Platform::EngineSystem {
public:
    static constexpr double RetrySeconds = 5.0;

    AutoPlay(std::weak_ptr<Platform::DiContainer> root, bool asBot);
    void AfterUpdate(Platform::Engine& engine) override;

private:
    enum class Step { WaitMenu, WaitMatch, InMatch, Done };

    bool PressPlay(Platform::Engine& engine, Platform::DiContainer& root);
    void NameAsBot(Platform::DiContainer& root);

    std::weak_ptr<Platform::DiContainer> _root;
    bool _asBot;
    Step _step = Step::WaitMenu;
    std::chrono::steady_clock::time_point _pressedAt;
    std::chrono::steady_clock::time_point _retryAt;
};
