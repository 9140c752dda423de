/*
 * Routes three signals from the bus to the banners: Start subscribes with handlers made by one
 * lambda, and a signal then runs AnimationIn on its banner. Inject has to run before Start, which
 * uses the bus.
 */
#include "game/gameplay/GameMessagesController.h"

#include "game/app/signals/GameSignal.h"
#include "game/app/signals/GameplaySignals.h"
#include "game/gameplay/GameMessageAnimation.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace Game::Scripts {

void GameMessagesController::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void GameMessagesController::Start() {
    auto show = [](Platform::Ref<GameMessageAnimation>& banner) {
        // Captures the field by reference, so the banner is looked up at each signal and may be
        // set after Start; an unset one does nothing.
        return [&banner] {
            if (banner)
                banner->AnimationIn();
        };
    };
    _onWin = _signalBus->Subscribe<GameplaySignals::WinRace>(show(win));
    _onLose = _signalBus->Subscribe<GameplaySignals::LoseRace>(show(lose));
    _onLevelUp =
        _signalBus->Subscribe<CoreEngine::Scripts::Signals::GameSignal::LevelUp>(show(levelUp));
}

void GameMessagesController::OnDestroy() {
    _onWin.Reset();
    _onLose.Reset();
    _onLevelUp.Reset();
}

}  // namespace Game::Scripts
