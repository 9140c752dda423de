/*
 * A click gets the settings popup from the popup factory and hands it to the window manager.
 */
#include "game/menu/ShowSettingsButtonController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void ShowSettingsButtonController::OnClick() {
    _windowManager->Show(_popupFactory->GetSettings(), false);
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
