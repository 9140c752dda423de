#pragma once

#include <chrono>

namespace Platform {

/// The source of time the engine runs on.
class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since an arbitrary start, never decreasing.
    virtual double Now() const = 0;
};

/// The steady clock of the machine.
class RealClock final : public Clock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

/// A clock that moves only when told: tests step it.
class ManualClock final : public Clock {
public:
    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds; }

private:
    double _now = 0.0;
};

}  // namespace Platform
