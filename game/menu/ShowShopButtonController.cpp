/*
 * Hides the current top window before the shop popup is shown, so the shop is not the window
 * hidden.
 */
#include "game/menu/ShowShopButtonController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void ShowShopButtonController::OnClick() {
    _windowManager->HideTop();
    _windowManager->Show(_popupFactory->GetShop(), false);
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
