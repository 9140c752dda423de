/*
 * Pairs three banner fields with three subscriptions that live from Start to OnDestroy; the
 * component works on signals alone and asks for no per-frame calls.
 */
#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class SignalBus;
}

namespace Game::Scripts {

class GameMessageAnimation;

/// Shows the match's banners: win, lose and level up.
class GameMessagesController final : public Platform::Component {
public:
    Platform::Ref<GameMessageAnimation> win;
    Platform::Ref<GameMessageAnimation> lose;
    Platform::Ref<GameMessageAnimation> levelUp;

    void Inject(Platform::DiContainer& container) override;  // the signal bus
    void Start() override;
    void OnDestroy() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    // Their handlers refer to the banner fields above, so they must be released before those
    // fields are gone.
    Platform::Subscription _onWin, _onLose, _onLevelUp;
};

}  // namespace Game::Scripts
