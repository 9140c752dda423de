/*
 * Resolves the two services that open windows and ties the button's click to the virtual OnClick,
 * so a derived controller supplies only the action. An object without a Button gets no
 * subscription.
 */
#include "game/menu/ShowWindowButtonController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void ShowWindowButtonController::Inject(Platform::DiContainer& container) {
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
}

void ShowWindowButtonController::Construct() {
    if (auto* button = GetComponent<Platform::Button>())
        _onClick = button->OnClick.Add([this] { OnClick(); });
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
