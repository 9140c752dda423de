/*
 * Swaps the waiting popup for the coin shortage popup. Inject must run before Execute, and hiding
 * comes first because HideTop would otherwise act on the popup just shown.
 */
#include "game/player/commands/NeedMoreCoinsCommand.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

void NeedMoreCoinsCommand::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
}

void NeedMoreCoinsCommand::Execute(int value) {
    _windowManager->HideTop();  // the payment's waiting popup
    _windowManager->Show(_popupFactory->NeedMoreCoins(value), false);
}

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
