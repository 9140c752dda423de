/*
 * A click gets the social popup from the popup factory and hands it to the window manager.
 */
#include "game/menu/ShowSocialButtonController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void ShowSocialButtonController::OnClick() {
    _windowManager->Show(_popupFactory->GetSocial(), false);
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
