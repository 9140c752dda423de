/*
 * Swaps the waiting popup for a shortage popup. The derived class chooses which one by passing a
 * PopupFactory member function to the constructor; Execute calls it on the injected factory.
 */
#include "game/player/commands/NeedMoreCommand.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Commands::InGamePayments {

void NeedMoreCommand::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
}

void NeedMoreCommand::Execute(int value) {
    _windowManager->HideTop();  // the payment's waiting popup
    _windowManager->Show(((*_popupFactory).*_makePopup)(value), false);
}

}  // namespace CoreEngine::Scripts::Commands::InGamePayments
