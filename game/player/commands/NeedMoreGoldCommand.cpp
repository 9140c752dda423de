/*
 * Swaps the waiting popup for the gold shortage popup, using the window manager and factory that
 * Inject resolves. The old popup must go before the new one becomes the top window.
 */
#include "game/player/commands/NeedMoreGoldCommand.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

void NeedMoreGoldCommand::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
}

void NeedMoreGoldCommand::Execute(int value) {
    _windowManager->HideTop();  // the payment's waiting popup
    _windowManager->Show(_popupFactory->NeedMoreGold(value), false);
}

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
