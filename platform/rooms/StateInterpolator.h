#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/core/Math.h"
#include "platform/rooms/NetworkObjectInfo.h"

namespace Platform::Rooms {

/// Where the copy of a network object is shown.
struct NetworkPose {
    Vec3 Position;         // world units
    float Rotation = 0.f;  // degrees about the screen axis, counter-clockwise
    Vec2 Velocity;         // world units per second
};

/// The turn from `from` to `to` in degrees, in (-180, 180].
float DeltaDegrees(float from, float to);

/// How a copy follows its owner's states. The delay covers two intervals of 25 states a second
/// (one state may be lost without running past the newest) and 40 ms of spread in arrival.
struct InterpolationSettings {
    double Delay = 0.12;             // seconds the copy is shown behind the owner's states
    double MaxExtrapolation = 0.25;  // seconds it runs on past the newest state when one is late
    double CorrectionTime = 0.15;    // seconds in which a small error fades to 1/e of itself
    float SnapDistance = 3.f;  // world units: an error at least this large (a respawn) is shown
                               // at once instead of fading
};

/// Turns the timed states of one remote object into a smooth pose: the owner's path shown
/// `Delay` behind the newest state, extrapolated briefly when states are late. A correction (a
/// late state that disagrees with the extrapolation, a clock adjustment) fades out over
/// `CorrectionTime`; only a jump of `SnapDistance` or more is shown at once. The owner's clock
/// is mapped onto the local one by the least delayed state seen, following slow drift.
/// Local times are seconds of a clock that never goes back (the engine's unscaled time).
class StateInterpolator {
public:
    explicit StateInterpolator(InterpolationSettings settings = {});

    /// Adds a state of the owner received at local time `now`; a state not newer than the
    /// last one added (by the owner's clock) is dropped.
    void Add(const ObjectState& state, double now);
    /// The pose to show at `now`: the target plus what is left of earlier corrections. Before
    /// any state, the pose given to SetShown (nullopt when none).
    std::optional<NetworkPose> Update(double now);
    /// Where the states alone put the object at `now`; nullopt before any state.
    std::optional<NetworkPose> Target(double now) const;
    /// The pose shown at `now` before any state (where the copy was made): the first state
    /// fades in from there, or snaps when it is far.
    void SetShown(const NetworkPose& pose, double now);

    /// The owner's time (seconds of its clock, as its stamps count them) shown at local time
    /// `now`: `now` less the least delay seen and Settings().Delay.
    double RenderTime(double now) const { return now - _offset - _settings.Delay; }
    const InterpolationSettings& Settings() const { return _settings; }
    /// Corrections shown at once because they were too large to fade.
    int Snaps() const { return _snaps; }
    std::size_t Buffered() const { return _samples.size(); }

private:
    struct Sample {
        double Time;  // owner's clock, seconds
        NetworkPose Pose;
    };

    void DecayTo(double now);

    InterpolationSettings _settings;
    std::deque<Sample> _samples;  // increasing Time
    bool _hasTime = false;
    std::int32_t _lastRaw = 0;
    std::int64_t _ownerMs = 0;  // the owner's clock unwrapped
    double _offset = 0;         // local clock minus owner's clock, seconds
    Vec3 _positionError;        // shown minus target
    float _rotationError = 0.f;
    double _errorTime = 0;
    std::optional<NetworkPose> _shown;
    int _snaps = 0;
};

}  // namespace Platform::Rooms
