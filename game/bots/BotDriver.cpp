#include "game/bots/BotDriver.h"

#include <cmath>
#include <limits>

#include "game/app/signals/GameplaySignals.h"
#include "game/gameplay/AddXpTrigger.h"
#include "game/gameplay/BackToMenu.h"
#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/gameplay/InputModel.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace Game::Scripts::Bots {

namespace {

constexpr float Deg2Rad = 3.14159265f / 180.f;

// Degrees in (-180, 180].
float Wrap(float degrees) {
    degrees = std::fmod(degrees + 180.f, 360.f);
    if (degrees < 0.f)
        degrees += 360.f;
    return degrees - 180.f;
}

// The heading, in the car's rotation convention (0 up, counter-clockwise), that points along d.
float HeadingOf(Platform::Vec2 d) { return std::atan2(-d.x, d.y) / Deg2Rad; }

Platform::Vec2 Ahead(float heading) {
    return {-std::sin(heading * Deg2Rad), std::cos(heading * Deg2Rad)};
}

float Distance(Platform::Vec2 a, Platform::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void BotDriver::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void BotDriver::Start() {
    InputModel::Reset();
    _onWin = _signalBus->Subscribe<GameplaySignals::WinRace>([this] {
        ++_wins;
        if (LeaveAfterWins <= 0 || _wins < LeaveAfterWins)
            return;
        Platform::Log::Info("BotDriver: " + std::to_string(_wins) +
                            " wins; leaving for the next match");
        if (auto* back = GetEngine().FindObjectOfType<BackToMenu>())
            back->OnClick();
    });
}

void BotDriver::OnDestroy() {
    _onWin.Reset();
    InputModel::Reset();  // the menu gets no held pedals
}

bool BotDriver::FindCar() {
    if (!_car)
        if (Platform::GameObject* local = GetEngine().FindWithTag("Player"))
            _car = local->GetComponent<::CarBehavior>();
    if (!_end)
        _end = GetEngine().FindObjectOfType<CircleEndRaceController>();
    return _car && _end;
}

Platform::Vec2 BotDriver::ChooseTarget(Platform::Vec2 car) const {
    const Platform::Vec2 end = _end->GetTransform().Position().XY();
    const float direct = Distance(car, end);
    Platform::Vec2 best = end;
    float bestWay = direct + PickupDetour;
    for (AddXpTrigger* pickup : GetEngine().FindObjectsOfType<AddXpTrigger>()) {
        const Platform::Vec2 at = pickup->GetTransform().Position().XY();
        const float way = Distance(car, at) + Distance(at, end);
        if (way < bestWay && Distance(car, at) > 1.f) {
            bestWay = way;
            best = at;
        }
    }
    return best;
}

float BotDriver::Avoid(Platform::Vec2 car, float heading, float speed) const {
    auto* body = _car->GetComponent<Platform::Rigidbody2D>();
    const Platform::PhysicsWorld& world = Platform::PhysicsWorld::Of(_car->GetGameObject().GetScene());
    Platform::RaycastFilter2D filter;
    filter.HitTriggers = false;
    filter.IgnoreBody = body;
    auto free = [&](float turn, float length) {
        const Platform::Vec2 to = car + Ahead(heading + turn) * length;
        const Platform::RaycastHit2D hit = world.Raycast(car, to, filter);
        return hit ? hit.Distance : length;
    };
    const float ahead = FeelerAhead + std::fabs(speed) * 0.3f;
    const float front = free(0.f, ahead);
    const float left = free(35.f, FeelerSide);
    const float right = free(-35.f, FeelerSide);
    if (front < ahead)
        return left >= right ? 60.f : -60.f;  // something ahead: go round the freer side
    if (left < FeelerSide * 0.7f)
        return -30.f;
    if (right < FeelerSide * 0.7f)
        return 30.f;
    return 0.f;
}

void BotDriver::Update() {
    if (!FindCar())
        return;
    const float dt = GetEngine().GetTime().DeltaTime;
    const Platform::Vec2 car = _car->GetTransform().Position().XY();
    const float heading = _car->GetTransform().Rotation();
    const float speed = _car->speed;

    if (_backingFor > 0.f) {
        _backingFor -= dt;
        InputModel::Up = 0.f;
        InputModel::Down = 1.f;
        InputModel::Left = _backSteer > 0.f ? 1.f : 0.f;
        InputModel::Right = _backSteer < 0.f ? 1.f : 0.f;
        return;
    }

    _target = ChooseTarget(car);
    const float toTarget = Wrap(HeadingOf(_target - car) - heading);
    const float avoid = Avoid(car, heading, speed);
    const float steer = avoid != 0.f ? avoid : toTarget;
    InputModel::Down = 0.f;
    InputModel::Up = 1.f;
    InputModel::Left = steer > AimTolerance ? 1.f : 0.f;
    InputModel::Right = steer < -AimTolerance ? 1.f : 0.f;

    // Slow with the pedal down, and not because it is wrecked: stuck against something.
    _slowFor = (std::fabs(speed) < 1.f && !InputModel::Block) ? _slowFor + dt : 0.f;
    if (_slowFor > StuckSeconds) {
        _slowFor = 0.f;
        _backingFor = BackOutSeconds;
        // Backwards the turn is mirrored: steer the same way to swing the nose towards it.
        _backSteer = toTarget >= 0.f ? -1.f : 1.f;
        ++_stuckCount;
        Platform::Log::Info("BotDriver: stuck, backing out (" + std::to_string(_stuckCount) + ")");
    }
}

}  // namespace Game::Scripts::Bots
