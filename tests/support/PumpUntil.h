#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/Engine.h"

namespace TestSupport {

/// Steps frames of `step` seconds of the engine's clock until `done` holds, giving the
/// network real time between frames; false when `wallSeconds` of real time went by first.
inline bool PumpUntil(Platform::Engine& engine, const std::function<bool()>& done,
                      double wallSeconds = 15.0, float step = 1.f / 60.f) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine.Step(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
