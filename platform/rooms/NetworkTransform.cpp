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
    if (IsCopy() && KinematicCopies && _body)
        _body->SetBodyType(RigidbodyType2D::Kinematic);
}

bool NetworkTransform::IsCopy() const {
    const NetworkView* view = _view.Get();
    return view && view->ViewId() != 0 && !view->IsMine();
}

double NetworkTransform::Now() const {
    return GetEngine().GetTime().UnscaledTimeSinceStart;
}

NetworkPose NetworkTransform::CurrentPose() const {
    NetworkPose pose;
    pose.Position = GetTransform().Position();
    pose.Rotation = GetTransform().Rotation();
    if (const Rigidbody2D* body = _body.Get())
        pose.Velocity = body->Velocity();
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
    if (!_view)
        _view = GetComponent<NetworkView>();  // a state can come before Awake
    if (!IsCopy())
        return;
    EnsureInterpolator().Add(state, Now());
}

void NetworkTransform::Update() {
    if (!IsCopy())
        return;
    StateInterpolator& interpolator = EnsureInterpolator();
    if (interpolator.Buffered() == 0)
        return;  // stays where it was made until its owner says otherwise
    const auto pose = interpolator.Update(Now());
    GetTransform().SetPosition(pose->Position);
    GetTransform().SetRotation(pose->Rotation);
    if (Rigidbody2D* body = _body.Get())
        body->SetVelocity(pose->Velocity);
}

void NetworkTransform::LateUpdate() {
    const NetworkView* view = _view.Get();
    if (!view || !view->IsMine())
        return;
    const double now = Now();
    NetworkPose pose = CurrentPose();
    if (!_body && _lastSent && now > _lastSendTime) {
        pose.Velocity =
            (pose.Position - _lastSent->Position).XY() / static_cast<float>(now - _lastSendTime);
    }
    const bool still = _lastSent && SamePose(pose, *_lastSent);
    const double interval = still ? RestInterval : (SendRate > 0 ? 1.0 / SendRate : 0.0);
    // Slack for rounding, so that three frames of 1/60 s make one interval of 1/20 s.
    if (_lastSent && now - _lastSendTime + 1e-6 < interval)
        return;
    if (view->SendState(pose, now)) {
        _lastSent = pose;
        _lastSendTime = now;
    }
}

}  // namespace Platform::Rooms
