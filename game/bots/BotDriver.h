#pragma once

#include <memory>

#include "base/Subscription.h"
#include "game/bots/BotBrain.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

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
    int LeaveAfterWins = 3;  // 0: stays

    void Inject(Platform::DiContainer& container) override;  // the signal bus
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Times the car was found stuck and backed out, for the logs of a run.
    int StuckCount() const { return _brain.StuckCount(); }
    /// Where it steers now; (0, 0) before the car exists.
    Platform::Vec2 Target() const { return _target; }

private:
    bool FindCar();
    /// The free lengths of the three feelers, into `senses`.
    void Feel(BotSenses& senses) const;

    Platform::Ref<::CarBehavior> _car;
    Platform::Ref<CircleEndRaceController> _end;
    Platform::Vec2 _target;
    BotBrain _brain;
    int _wins = 0;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    Platform::Subscription _onWin;
};

}  // namespace Game::Scripts::Bots
