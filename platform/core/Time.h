#pragma once

#include <cstdint>

namespace Platform {

/// Frame time as the engine sees it. Scaled values stop when TimeScale is 0; unscaled and
/// realtime values never do. Inside FixedUpdate, DeltaTime is the fixed step.
struct Time {
    float DeltaTime = 0.f;                ///< seconds of scaled time since the last frame
    float UnscaledDeltaTime = 0.f;        ///< seconds of real time since the last frame
    float TimeScale = 1.f;                ///< 0 pauses scaled time; 1 is normal speed
    float FixedDeltaTime = 0.02f;         ///< seconds per physics step
    double TimeSinceStart = 0.0;          ///< seconds of scaled time since the engine started
    double UnscaledTimeSinceStart = 0.0;  ///< seconds of real time since the engine started
    double Realtime = 0.0;                ///< the clock's own reading in seconds
    std::int64_t FrameCount = 0;          ///< frames begun so far
    /// Seconds of scaled time that the physics steps have simulated: the time of the bodies'
    /// current pose, also inside FixedUpdate (before its step) and contact handlers (after it).
    /// Stamp states sent over the network with it.
    double FixedTime = 0.0;
    /// How far the frame lies past the last physics step, in steps (0 to 1): what is drawn is
    /// this far from the bodies' previous pose to their current one.
    float FixedFraction = 0.f;
    bool InFixedStep = false;
};

}  // namespace Platform
