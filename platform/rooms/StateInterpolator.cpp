#include "platform/rooms/StateInterpolator.h"

#include <algorithm>
#include <cmath>

namespace Platform::Rooms {
namespace {

// How much of the gap to a more delayed state the clock mapping takes per state: enough to
// follow drift and a slower route within a second or two at 20 states a second, little
// enough that jitter hardly moves it.
constexpr double OffsetFollow = 0.05;
constexpr std::size_t MaxSamples = 64;

NetworkPose PoseOf(const ObjectState& state) {
    NetworkPose pose;
    pose.Position = {state.Position.X, state.Position.Y, state.Position.Z};
    pose.Rotation = state.Rotation.Z;
    pose.Velocity = {state.Velocity.X, state.Velocity.Y};
    return pose;
}

}  // namespace

float DeltaDegrees(float from, float to) {
    float delta = std::fmod(to - from, 360.f);
    if (delta > 180.f)
        delta -= 360.f;
    if (delta <= -180.f)
        delta += 360.f;
    return delta;
}

StateInterpolator::StateInterpolator(InterpolationSettings settings) : _settings(settings) {}

void StateInterpolator::SetShown(const NetworkPose& pose, double now) {
    _shown = pose;
    _errorTime = now;
}

void StateInterpolator::DecayTo(double now) {
    const double elapsed = now - _errorTime;
    if (elapsed <= 0)
        return;
    _errorTime = now;
    const float keep = _settings.CorrectionTime > 0
                           ? static_cast<float>(std::exp(-elapsed / _settings.CorrectionTime))
                           : 0.f;
    _positionError = _positionError * keep;
    _rotationError *= keep;
}

void StateInterpolator::Add(const ObjectState& state, double now) {
    if (_hasTime) {
        // The owner's clock wraps at 2^31 ms; a step back (or none) is a stale state.
        std::int64_t step = (static_cast<std::int64_t>(state.Time) - _lastRaw) & 0x7FFFFFFF;
        if (step >= (1ll << 30))
            step -= 1ll << 31;
        if (step <= 0)
            return;
        _ownerMs += step;
    } else {
        _ownerMs = state.Time;
    }
    const bool firstState = !_hasTime;
    _hasTime = true;
    _lastRaw = state.Time;

    DecayTo(now);
    const std::optional<NetworkPose> before = _samples.empty() ? _shown : Target(now);

    const Sample sample{static_cast<double>(_ownerMs) / 1000.0, PoseOf(state)};
    if (!_samples.empty()) {
        // No speed gets the object between these two states: a jump (a respawn), so the copy
        // must not sweep across the gap.
        const Sample& last = _samples.back();
        const float reach = std::max(last.Pose.Velocity.Length(), sample.Pose.Velocity.Length()) *
                            static_cast<float>(sample.Time - last.Time);
        if (Vec3::Distance(last.Pose.Position, sample.Pose.Position) >=
            reach + _settings.SnapDistance)
            _samples.clear();
    }
    _samples.push_back(sample);

    const double offset = now - sample.Time;
    if (firstState || offset < _offset) {
        _offset = offset;
    } else {
        _offset += (offset - _offset) * OffsetFollow;
    }
    // Only the segment around the render time and what follows it are needed.
    const double render = RenderTime(now);
    while (_samples.size() > MaxSamples || (_samples.size() > 2 && _samples[1].Time <= render))
        _samples.pop_front();

    const NetworkPose after = *Target(now);
    if (!before)
        return;
    _positionError += before->Position - after.Position;
    _rotationError = DeltaDegrees(after.Rotation, before->Rotation + _rotationError);
    if (_positionError.Length() >= _settings.SnapDistance) {
        _positionError = {};
        _rotationError = 0.f;
        ++_snaps;
    }
}

std::optional<NetworkPose> StateInterpolator::Target(double now) const {
    if (_samples.empty())
        return std::nullopt;
    const double render = RenderTime(now);
    const Sample& first = _samples.front();
    if (render <= first.Time)
        return first.Pose;
    for (std::size_t i = 0; i + 1 < _samples.size(); ++i) {
        const Sample& a = _samples[i];
        const Sample& b = _samples[i + 1];
        if (render >= b.Time)
            continue;
        const float t = static_cast<float>((render - a.Time) / (b.Time - a.Time));
        NetworkPose pose;
        pose.Position = Vec3::Lerp(a.Pose.Position, b.Pose.Position, t);
        pose.Rotation = a.Pose.Rotation + DeltaDegrees(a.Pose.Rotation, b.Pose.Rotation) * t;
        pose.Velocity = Vec2::Lerp(a.Pose.Velocity, b.Pose.Velocity, t);
        return pose;
    }
    // Past the newest state: run on with its velocity for a while, then wait where it stops.
    const Sample& last = _samples.back();
    const double late = render - last.Time;
    const float ahead = static_cast<float>(std::min(late, _settings.MaxExtrapolation));
    float turnRate = 0.f;  // degrees per second, from the last two states
    if (_samples.size() >= 2) {
        const Sample& previous = _samples[_samples.size() - 2];
        turnRate = DeltaDegrees(previous.Pose.Rotation, last.Pose.Rotation) /
                   static_cast<float>(last.Time - previous.Time);
    }
    NetworkPose pose = last.Pose;
    pose.Position += Vec3(last.Pose.Velocity * ahead);
    pose.Rotation += turnRate * ahead;
    if (late >= _settings.MaxExtrapolation)
        pose.Velocity = {};
    return pose;
}

std::optional<NetworkPose> StateInterpolator::Update(double now) {
    if (_samples.empty())
        return _shown;
    DecayTo(now);
    NetworkPose pose = *Target(now);
    pose.Position += _positionError;
    pose.Rotation += _rotationError;
    _shown = pose;
    return pose;
}

}  // namespace Platform::Rooms
