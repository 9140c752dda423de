/*
 * Connects the button on its own object to WindowManager::HideTop.
 */
#include "game/ui/ButtonClickCloseTopWindow.h"

#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::HelperControllers {

void ButtonClickCloseTopWindow::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
}

void ButtonClickCloseTopWindow::Construct() {
    auto* button = GetComponent<Platform::Button>();
    // Inject has to run before Construct: without a window manager no click handler is added, and
    // later clicks close nothing.
    if (!button || !_windowManager)
        return;
    _onClick = button->OnClick.Add([this] { _windowManager->HideTop(); });
}

}  // namespace CoreEngine::Scripts::HelperControllers
