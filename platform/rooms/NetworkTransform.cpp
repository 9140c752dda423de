#include "platform/rooms/NetworkTransform.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/rooms/NetworkView.h"

namespace Platform::Rooms {
namespace {

// Below these the object counts as still: a state would tell the others nothing new.
constexpr float StillDistance = 1e-4f;  // world units
constexpr float StillAngle = 1e-2f;     // degrees
constexpr float StillSpeed = 1e-4f;     // world units per second

bool SamePose(const NetworkPose& a, const NetworkPose& b) {
    return Vec3::Distance(a.Position, b.Position) < StillDistance &&
           std::abs(a.Rotation - b.Rotation) < StillAngle &&
           (a.Velocity - b.Velocity).Length() < StillSpeed;
}

}  // namespace

void NetworkTransform::Awake() {
    _view = GetComponent<NetworkView>();
    _body = GetComponent<Rigidbody2D>();
    if (IsCopy() && _body)
        _body->SetGravityScale(0.f);
}

bool NetworkTransform::IsCopy() const {
    const NetworkView* view = _view.Get();
    return view && view->ViewId() != 0 && !view->IsMine();
}

double NetworkTransform::Now() const {
    const Time& time = GetEngine().GetTime();
    return _body ? time.FixedTime : time.UnscaledTimeSinceStart;
}

NetworkPose NetworkTransform::CurrentPose() const {
    NetworkPose pose;
    pose.Position = GetTransform().Position();
    pose.Rotation = GetTransform().Rotation();
    if (const Rigidbody2D* body = _body.Get()) {
        // The pose of the last step, whatever is drawn between steps.
        const Vec2 p = body->Position();
        pose.Position = {p.x, p.y, pose.Position.z};
        pose.Rotation = body->Rotation();
        pose.Velocity = body->Velocity();
    }
    return pose;
}

StateInterpolator& NetworkTransform::EnsureInterpolator() {
    if (!_interpolator) {
        _interpolator.emplace(Interpolation);
        // The copy was made where the object was created; the first state starts from there.
        _interpolator->SetShown(CurrentPose(), Now());
    }
    return *_interpolator;
}

void NetworkTransform::Receive(const ObjectState& state) {
    if (!_view) {  // a state can come before Awake; its time must be on the object's clock
        _view = GetComponent<NetworkView>();
        _body = GetComponent<Rigidbody2D>();
    }
    if (!IsCopy())
        return;
    EnsureInterpolator().Add(state, Now());
}

void NetworkTransform::FixedUpdate() {
    if (!_body)
        return;
    // Before its step, physics time is that of the current pose.
    const double poseTime = GetEngine().GetTime().FixedTime;
    if (IsCopy()) {
        SteerCopy();
        return;
    }
    const NetworkView* view = _view.Get();
    if (view && view->IsMine())
        SendIfDue(CurrentPose(), poseTime);
}

void NetworkTransform::SteerCopy() {
    Rigidbody2D& body = *_body;
    StateInterpolator& interpolator = EnsureInterpolator();
    if (interpolator.Buffered() == 0) {
        body.SetVelocity({});  // stays where it was made until its owner says otherwise
        body.SetAngularVelocity(0.f);
        return;
    }
    const float step = GetEngine().GetTime().FixedDeltaTime;
    // Steered onto where the path is once this step has run.
    const NetworkPose target = *interpolator.Update(GetEngine().GetTime().FixedTime + step);
    const NetworkPose at = CurrentPose();
    const bool snapped = interpolator.Snaps() != _snapsSeen;
    _snapsSeen = interpolator.Snaps();
    if (!_onPath || snapped || body.BodyType() == RigidbodyType2D::Static ||
        Vec3::Distance(at.Position, _onPath->Position) >= Interpolation.SnapDistance) {
        GetTransform().SetPosition({target.Position.x, target.Position.y, at.Position.z});
        GetTransform().SetRotation(target.Rotation);
        // Still for this one step: the path's own motion takes over from the next.
        body.SetVelocity({});
        body.SetAngularVelocity(0.f);
        _onPath = target;
        return;
    }
    // The path's own motion over the step, plus a share of the distance from it.
    const float close = FollowTime > 0 ? 1.f - std::exp(-step / FollowTime) : 1.f;
    const Vec2 velocity = (target.Position - _onPath->Position).XY() / step +
                          (_onPath->Position - at.Position).XY() * (close / step);
    const float turn = DeltaDegrees(_onPath->Rotation, target.Rotation) / step +
                       DeltaDegrees(at.Rotation, _onPath->Rotation) * (close / step);
    // Box2D takes drag off the velocity before it moves the body: give it back up front.
    body.SetVelocity(velocity * (1.f + step * body.LinearDrag()));
    body.SetAngularVelocity(turn * (1.f + step * body.AngularDrag()));
    _onPath = target;
}

void NetworkTransform::Update() {
    if (!IsCopy() || _body)
        return;
    StateInterpolator& interpolator = EnsureInterpolator();
    if (interpolator.Buffered() == 0)
        return;  // stays where it was made until its owner says otherwise
    const auto pose = interpolator.Update(Now());
    GetTransform().SetPosition(pose->Position);
    GetTransform().SetRotation(pose->Rotation);
}

void NetworkTransform::LateUpdate() {
    const NetworkView* view = _view.Get();
    if (_body || !view || !view->IsMine())
        return;
    const double now = Now();
    NetworkPose pose = CurrentPose();
    if (_lastSent && now > _lastSendTime) {
        pose.Velocity =
            (pose.Position - _lastSent->Position).XY() / static_cast<float>(now - _lastSendTime);
    }
    SendIfDue(pose, now);
}

void NetworkTransform::SendIfDue(const NetworkPose& pose, double time) {
    const bool still = _lastSent && SamePose(pose, *_lastSent);
    const double interval = still ? RestInterval : (SendRate > 0 ? 1.0 / SendRate : 0.0);
    // Slack for rounding, so that two steps of 0.02 s make one interval of 1/25 s.
    if (_lastSent && time - _lastSendTime + 1e-6 < interval)
        return;
    if (_view->SendState(pose, time)) {
        _lastSent = pose;
        _lastSendTime = time;
    }
}

}  // namespace Platform::Rooms
