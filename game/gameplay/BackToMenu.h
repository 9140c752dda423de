#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class SignalBus;
}  // namespace Platform
namespace Platform::Rooms {
class IRoomSession;
}
namespace CoreEngine::Scripts::Views::Popups {
class WindowManager;
}

namespace Game::Scripts {

/// The match's back button: saves the game state at once, closes the top window and leaves
/// the room; the menu follows from the room's notification that it was left.
class BackToMenu final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // WindowManager, bus, room
    void Construct() override;
    void OnDestroy() override { _onClick.Reset(); }

    void OnClick();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<CoreEngine::Scripts::Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Rooms::IRoomSession> _room;
    Platform::Ref<Platform::Button> _view;
    Platform::Subscription _onClick;
};

}  // namespace Game::Scripts
