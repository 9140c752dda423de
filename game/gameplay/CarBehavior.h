#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
class Rigidbody2D;
class Transform;
}  // namespace Platform

namespace CoreEngine::Scripts::Configs {
class PlayerConfig;
class StaticDataHolder;
}  // namespace CoreEngine::Scripts::Configs
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}

/// Drives a car from InputModel: once per frame the pedal and steering values (and the front
/// wheels and the follow camera), once per physics step the forward force and the turning
/// torque. Switched off on cars that another client drives.
class CarBehavior final : public Platform::Component {
public:
    /// The main camera follows this car, farther back the harder it is driven.
    bool moveCamera = true;
    /// The turning torque is the raw steering value, whatever the speed.
    bool tankControl = false;
    /// Highest pedal value (forward force, kg × units / s²); scaled by the speed level at start.
    float max_power = 35.f;
    /// Lowest pedal value (reverse force); negative.
    float min_power = -15.f;
    /// Highest steering value either way; positive; scaled by the attack level at start.
    float maxsteer = 1.3f;

    float gas_pedal = 0.f;
    /// Positive to the left.
    float cursteer = 0.f;
    /// Driving backwards (gas_pedal < 0).
    bool invesion = false;
    /// Signed speed of the last physics step (units / s), negative while driving backwards.
    float speed = 0.f;

    Platform::Ref<Platform::Transform> wheel_L, wheel_R;
    Platform::Ref<Platform::Rigidbody2D> Car_Body;
    Platform::Ref<Platform::GameObject> Camera;

    void Inject(Platform::DiContainer& container) override;  // _playerGamestate, _staticData
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void Gas();
    void Razgon();
    void Tormozhenie();
    void Maksimalka();
    void Tormoz();
    void Razgon_Nazad();
    void Tormozhenie_Nazad();
    void Maksimalka_Nazad();
    void Neytralka();
    void Left();
    void Right();
    void Straight();

    /// The torque of the force step for a body speed `v` (units / s), with the current
    /// steering and direction.
    float TorqueAt(float v) const;

private:
    float Dt() const;

    std::shared_ptr<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>
        _playerGamestate;
    std::shared_ptr<CoreEngine::Scripts::Configs::StaticDataHolder> _staticData;
    std::shared_ptr<CoreEngine::Scripts::Configs::PlayerConfig> _playerConfig;
};
