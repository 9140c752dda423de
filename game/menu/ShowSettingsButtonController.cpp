#include "game/menu/ShowSettingsButtonController.h"

#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void ShowSettingsButtonController::Inject(Platform::DiContainer& container) {
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
}

void ShowSettingsButtonController::Construct() {
    if (auto* button = GetComponent<Platform::Button>())
        _onClick = button->OnClick.Add([this] { OnClick(); });
}

void ShowSettingsButtonController::OnClick() {
    _windowManager->Show(_popupFactory->GetSettings(), false);
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
