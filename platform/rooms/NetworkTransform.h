#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/rooms/NetworkObjectInfo.h"
#include "platform/rooms/StateInterpolator.h"

namespace Platform {
class Rigidbody2D;
}

namespace Platform::Rooms {

class NetworkView;

/// Keeps a network object's copies where its owner has it. Needs a NetworkView on its object.
///
/// Owner: sends position, rotation and velocity at SendRate while the object moves, and every
/// RestInterval while it is still, so that a player who enters sees it where it is within one
/// interval. An object with a Rigidbody2D sends the pose of a physics step, stamped with the
/// physics time of that step (25 states a second is every second step of 0.02 s, so the
/// stamps are as even as the steps); one without a body sends its transform once per frame,
/// stamped with the frame's unscaled time.
///
/// Copy with a body: it stays a body of its own kind (a car's copy is dynamic) and is steered
/// each physics step onto the shown path (StateInterpolator, Interpolation.Delay behind the
/// owner): its velocity is the path's own motion over the step plus what closes its distance
/// from the path by a share of 1 - exp(-step / FollowTime). Local physics so sees it as the
/// moving body that the screen shows: it enters static, kinematic and dynamic triggers, a crash
/// with it is a crash between two bodies of their own masses (the local car is pushed as the
/// screen shows, the copy gives way), the relative velocity at the crash is the owner's
/// velocity shown against the local body's, and the copy comes back onto its owner's path
/// within a few FollowTime after it. Gravity of the local world does not act on it (the owner's
/// path has its own). Only a distance of Interpolation.SnapDistance or more (a respawn, a copy
/// held back by something the owner did not meet) puts it onto the path at once.
/// A kinematic copy was the other choice: it moves exactly on the path but meets no static or
/// kinematic trigger (pickups, the end point) and stops a car driven into it dead, so it would
/// need overlap tests and crash impulses of its own.
///
/// Copy without a body: its transform is put on the shown path every frame.
///
/// Measured by `bumper-load netsim` (a car 2.5 long at up to 10 units a second, drawn copy
/// against its owner's path at the time it shows; 60 s a case, Release, 2 cores): perfect link
/// p99 error 0.05, largest 0.16; 100 ms round trip with ±20 ms jitter each way p99 0.15, largest
/// 0.25; the same with 5% loss each way p99 0.15, largest 0.28; no visible correction in any,
/// about 1.6 kB/s per client.
class NetworkTransform final : public Component {
public:
    float SendRate = 25.f;     // states per second while the object moves
    float RestInterval = 1.f;  // seconds between states while it is still
    float FollowTime = 0.05f;  // seconds in which a steered copy's distance from its path
                               // falls to 1/e
    InterpolationSettings Interpolation;  // how copies follow; read on a copy's first state

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

    /// A state of the owner, received now. Ignored on the owner's own object.
    void Receive(const ObjectState& state);
    /// The copy's interpolator; null on the owner's object and before any state or Update.
    const StateInterpolator* Interpolator() const {
        return _interpolator ? &*_interpolator : nullptr;
    }
    /// The clock of this object's states: physics time for an object with a body (Time::
    /// FixedTime), else unscaled frame time.
    double Now() const;

private:
    bool IsCopy() const;
    NetworkPose CurrentPose() const;
    StateInterpolator& EnsureInterpolator();
    void SendIfDue(const NetworkPose& pose, double time);
    void SteerCopy();

    Ref<NetworkView> _view;
    Ref<Rigidbody2D> _body;
    std::optional<StateInterpolator> _interpolator;
    std::optional<NetworkPose> _lastSent;
    double _lastSendTime = 0;
    std::optional<NetworkPose> _onPath;  // where a steered copy should be now
    int _snapsSeen = 0;
};

}  // namespace Platform::Rooms
