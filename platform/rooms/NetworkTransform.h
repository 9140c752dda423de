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

/// Keeps a network object's copies where its owner has it. On the owner's client it sends
/// position, rotation and velocity (from the object's Rigidbody2D when it has one, otherwise
/// from its motion) at SendRate while the object moves, and every RestInterval while it is
/// still. On the other clients it moves the copy along the owner's states (StateInterpolator);
/// a copy with a Rigidbody2D becomes kinematic, with the states' velocity, so that it pushes
/// and reports contacts but is never simulated away from the owner's path. Needs a
/// NetworkView on its object.
class NetworkTransform final : public Component {
public:
    float SendRate = 20.f;     // states per second while the object moves
    float RestInterval = 1.f;  // seconds between states while it is still
    bool KinematicCopies = true;
    InterpolationSettings Interpolation;  // how copies follow; read on a copy's first frame

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    /// A state of the owner, received now. Ignored on the owner's own object.
    void Receive(const ObjectState& state);
    /// The copy's interpolator; null on the owner's object and before any state or Update.
    const StateInterpolator* Interpolator() const {
        return _interpolator ? &*_interpolator : nullptr;
    }

private:
    bool IsCopy() const;
    double Now() const;
    NetworkPose CurrentPose() const;
    StateInterpolator& EnsureInterpolator();

    Ref<NetworkView> _view;
    Ref<Rigidbody2D> _body;
    std::optional<StateInterpolator> _interpolator;
    std::optional<NetworkPose> _lastSent;
    double _lastSendTime = 0;
};

}  // namespace Platform::Rooms
