/*
 * Ties the button on its own object to leaving the race, through a subscription that OnDestroy
 * drops because its handler holds a plain this.
 */
#include "game/gameplay/BackToMenu.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/ui/WindowManager.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"

namespace Game::Scripts {

void BackToMenu::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _room = container.Resolve<Platform::Rooms::IRoomSession>();
}

void BackToMenu::Construct() {
    _view = GetComponent<Platform::Button>();
    // Without a Button nothing is subscribed, and OnClick can still be called directly.
    if (_view)
        _onClick = _view->OnClick.Add([this] { OnClick(); });
}

void BackToMenu::OnClick() {
    Platform::Log::Info("BackToMenu: leaving the race");
    // The save is asked for first, before the room is told to leave.
    _signalBus->Fire(CoreEngine::Scripts::Signals::CloudSignal::SendPlayerGamestateSignal(true));
    _windowManager->HideTop();
    _room->LeaveRoom(false);
}

}  // namespace Game::Scripts
