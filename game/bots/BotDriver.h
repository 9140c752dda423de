#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace Platform {
class SignalBus;
}

class CarBehavior;

namespace Game::Scripts {
class CircleEndRaceController;
}

namespace Game::Scripts::Bots {

/// Drives the local car as a player would, through InputModel: towards the end point, by way of
/// an experience pickup that lies near that way, around walls and obstacles that three feelers
/// (ray casts ahead, left and right) find, and backing out when the car is stuck. After
/// LeaveAfterWins wins it leaves the match by the back button, to play the next one.
class BotDriver final : public Platform::Component {
public:
    int LeaveAfterWins = 3;                      // 0: stays
    static constexpr float AimTolerance = 7.f;   // degrees off the target still driven straight
    static constexpr float FeelerAhead = 9.f;    // world units, plus the speed's share
    static constexpr float FeelerSide = 6.f;     // world units, at +-35 degrees
    static constexpr float PickupDetour = 10.f;  // world units a pickup may lengthen the way
    static constexpr float StuckSeconds = 1.2f;  // slow this long with the pedal down: stuck
    static constexpr float BackOutSeconds = 1.1f;

    void Inject(Platform::DiContainer& container) override;  // the signal bus
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Times the car was found stuck and backed out, for the logs of a run.
    int StuckCount() const { return _stuckCount; }
    /// Where it steers now; (0, 0) before the car exists.
    Platform::Vec2 Target() const { return _target; }

private:
    bool FindCar();
    Platform::Vec2 ChooseTarget(Platform::Vec2 car) const;
    /// Degrees to turn left (negative: right) to avoid what the feelers touch; 0 when clear.
    float Avoid(Platform::Vec2 car, float heading, float speed) const;

    Platform::Ref<::CarBehavior> _car;
    Platform::Ref<CircleEndRaceController> _end;
    Platform::Vec2 _target;
    float _slowFor = 0.f;
    float _backingFor = 0.f;
    float _backSteer = 0.f;
    int _stuckCount = 0;
    int _wins = 0;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Subscription _onWin;
};

}  // namespace Game::Scripts::Bots
