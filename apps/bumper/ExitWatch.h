#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/core/Engine.h"

namespace Platform {
class RenderSystem;
}

/// Ends a run for scripts and CI: with exit 0 once the goal is reached (a scene has settled,
/// players have met), after writing the screenshot when one is asked for; with exit code 3 and
/// a message on stderr when `timeoutSeconds` of real time pass first.
class ExitWatch final : public Platform::EngineSystem {
public:
    static constexpr int TimedOut = 3;

    struct Def {
        std::string Goal;  // what is waited for, for messages: "scene MainScene"
        std::function<bool(Platform::Engine&)> Reached;  // empty: only the time-out
        double TimeoutSeconds = 0.0;                     // 0: none
        std::string Screenshot;                          // empty: none
    };

    ExitWatch(Def def, Platform::RenderSystem* render);
    void AfterUpdate(Platform::Engine& engine) override;

private:
    Def _def;
    Platform::RenderSystem* _render;
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
    bool _arrived = false;
};
