/*
 * Drives a car in two steps: Update turns InputModel into a pedal and a steering value that build
 * up over time, and FixedUpdate turns these into force and torque on the rigid body. Start scales
 * the limits by the player's attributes and looks up the camera, body and wheels; a part that is
 * not found is skipped later. The pedal's sign is the direction of drive: invesion follows it at
 * the end of Update, and speed and torque take their sign from invesion.
 */
#include "game/gameplay/CarBehavior.h"

#include <cmath>

#include "base/Log.h"
#include "game/gameplay/CarFigures.h"
#include "game/gameplay/InputModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/physics/Rigidbody2D.h"

using Game::Scripts::CarFigures;
using Game::Scripts::InputModel;

void CarBehavior::Inject(Platform::DiContainer& container) {
    _playerGamestate =
        container.Resolve<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>();
    _staticData = container.Resolve<CoreEngine::Scripts::Configs::StaticDataHolder>();
}

void CarBehavior::Start() {
    _playerConfig = _staticData->GetConfig<CoreEngine::Scripts::Configs::PlayerConfig>();
    if (_playerConfig) {
        // Attack scales the steering limit and Speed the forward limit; min_power, the reverse
        // limit, is not scaled here. The factors multiply the fields in place, so a second run
        // would apply them twice.
        maxsteer *= CarFigures::At(_playerConfig->Attack, _playerGamestate.get(),
                                   CarFigures::Attack, 1.f, "Attack");
        max_power *= CarFigures::At(_playerConfig->Speed, _playerGamestate.get(), CarFigures::Speed,
                                    1.f, "Speed");
    } else {
        Platform::Log::Error(
            "CarBehavior: StaticDataHolder has no PlayerConfig; the car drives "
            "without its attribute figures");
    }
    invesion = false;
    Camera = GetEngine().FindWithTag("MainCamera");
    Car_Body = GetComponent<Platform::Rigidbody2D>();
    wheel_L = GetTransform().Find("wheels1");
    wheel_R = GetTransform().Find("wheels2");
}

float CarBehavior::Dt() const {
    return GetEngine().GetTime().DeltaTime;
}

void CarBehavior::Update() {
    if (wheel_L && wheel_R && maxsteer > 0.f) {
        const float angle = cursteer / maxsteer * 30.f;
        wheel_L->SetLocalRotation(angle);
        wheel_R->SetLocalRotation(angle);
    }
    if (moveCamera && Camera) {
        // Where the car is drawn, so the car stays still on screen between physics steps.
        const Platform::Vec3 car = GetTransform().DrawnPosition();
        // More pedal in either direction moves the camera further from z -2: at 50 it stands at
        // -0.02 * 50 - 2 = -3.
        Camera->GetTransform().SetPosition({car.x, car.y, -0.02f * std::abs(gas_pedal) - 2.f});
    }

    const bool up = !CarFigures::IsNothing(InputModel::Up);
    const bool down = !CarFigures::IsNothing(InputModel::Down);
    // With both pedals held and no Block, Gas and Tormoz run one after the other and their changes
    // add up.
    if (up && !InputModel::Block)
        Gas();
    else if (!down)
        Neytralka();
    if (down && !InputModel::Block)
        Tormoz();

    const bool left = !CarFigures::IsNothing(InputModel::Left);
    const bool right = !CarFigures::IsNothing(InputModel::Right);
    if (left && !right)
        Left();
    else if (right)
        Right();
    else
        Straight();

    invesion = gas_pedal < 0.f;
}

// v is the length of the velocity, so without tankControl a standing car gets no torque. The last
// factor damps steering as speed grows: at v 10 the torque peaks at cursteer * 10 * 0.5, and at 20
// it is down to zero.
float CarBehavior::TorqueAt(float v) const {
    const float signedSpeed = invesion ? -v : v;
    if (tankControl)
        return invesion ? -cursteer : cursteer;
    return cursteer * signedSpeed * (1.f - 0.05f * v);
}

void CarBehavior::FixedUpdate() {
    if (!Car_Body)
        return;
    const float v = Car_Body->Velocity().Length();
    speed = invesion ? -v : v;
    Car_Body->AddTorque(TorqueAt(v));
    Car_Body->AddRelativeForce({0.f, gas_pedal});
}

// A reversing car is first braked at 100 a second, then gains at 40. The limit is checked before
// the step, so the pedal can pass max_power by one step and is set back on the next call.
void CarBehavior::Gas() {
    if (gas_pedal < 0.f)
        Tormozhenie();
    else if (gas_pedal < max_power)
        Razgon();
    else
        gas_pedal = max_power;
}

void CarBehavior::Razgon() {
    gas_pedal += Dt() * 40.f * InputModel::Up;
}

void CarBehavior::Tormozhenie() {
    gas_pedal += Dt() * 100.f * InputModel::Up;
}

void CarBehavior::Maksimalka() {
    gas_pedal = max_power;
}

// Mirrors Gas downwards: 120 a second while the pedal is still positive, then 30 until min_power.
void CarBehavior::Tormoz() {
    if (gas_pedal > 0.f)
        Tormozhenie_Nazad();
    else if (gas_pedal > min_power)
        Razgon_Nazad();
    else
        gas_pedal = min_power;
}

void CarBehavior::Razgon_Nazad() {
    gas_pedal -= Dt() * 30.f * InputModel::Down;
}

void CarBehavior::Tormozhenie_Nazad() {
    gas_pedal -= Dt() * 120.f * InputModel::Down;
}

void CarBehavior::Maksimalka_Nazad() {
    gas_pedal = min_power;
}

// Within 3 of zero the pedal snaps to 0, so that it does not swing about zero with the frame
// steps.
void CarBehavior::Neytralka() {
    if (gas_pedal > 3.f)
        gas_pedal -= Dt() * 20.f;
    else if (gas_pedal < -3.f)
        gas_pedal += Dt() * 30.f;
    else
        gas_pedal = 0.f;
}

void CarBehavior::Left() {
    if (cursteer < maxsteer)
        cursteer += Dt() * 10.f * InputModel::Left;
    else
        cursteer = maxsteer;
}

void CarBehavior::Right() {
    if (cursteer > -maxsteer)
        cursteer -= Dt() * 10.f * InputModel::Right;
    else
        cursteer = -maxsteer;
}

// Released steering is centred at once, while Left and Right build it up by 10 a second at full
// input.
void CarBehavior::Straight() {
    cursteer = 0.f;
}
